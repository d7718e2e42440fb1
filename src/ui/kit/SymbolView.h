#pragma once
// One of the application's icons at a fixed size in a colour, centred in a frame at least
// as wide as the icon; sharp at any scale.

#include <QColor>
#include <QWidget>

#include <string>

namespace tavren {

class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string name, int side, QColor color, int frameWidth, QWidget* parent = nullptr);

    void setSymbol(std::string name, QColor color);
    const std::string& symbol() const { return name_; }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    int side_;
    QColor color_;
};

} // namespace tavren
