#pragma once
// A row of mutually exclusive choices on a rounded track; the chosen one sits on a raised
// segment. Each segment shows a text, an icon or both. Clicks choose; with focus, the
// left and right arrow keys move the choice.

#include <QWidget>

#include <string>
#include <vector>

namespace tavren {

class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString text;
        std::string iconName{};
        QString toolTip{};
    };

    explicit SegmentedPicker(std::vector<Segment> segments, QWidget* parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }
    // Chooses `index` (ignored outside the segments) without announcing it.
    void setSelectedIndex(int index);
    int count() const { return int(segments_.size()); }

    QSize sizeHint() const override;

signals:
    // The user chose another segment.
    void selectedIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void choose(int index);

    std::vector<Segment> segments_;
    int selectedIndex_ = 0;
};

} // namespace tavren
