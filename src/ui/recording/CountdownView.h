#pragma once
// The countdown's face: a translucent black rounded square with the seconds left in large
// white digits.

#include <QWidget>

namespace tavren {

class CountdownView final : public QWidget {
    Q_OBJECT

public:
    explicit CountdownView(QWidget* parent = nullptr);

    void setValue(long long value);
    long long value() const { return value_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    long long value_ = 0;
};

} // namespace tavren
