#include "ui/kit/HoverButton.h"
#include "ui/kit/SegmentedPicker.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace tavren {
namespace {

void click(QWidget& widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void key(QWidget& widget, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

TEST(HoverButton, FollowsHoverPressAndDisabling)
{
    HoverButton button("pause.fill", "Pause");
    button.resize(button.sizeHint());
    EXPECT_EQ(button.state(), ButtonState::normal);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.state(), ButtonState::hovered);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    click(button, button.rect().center());
    EXPECT_EQ(clicks, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.state(), ButtonState::normal);
    button.setEnabled(false);
    EXPECT_EQ(button.state(), ButtonState::disabled);
    click(button, button.rect().center());
    EXPECT_EQ(clicks, 1);
    // Icon, gap and text all fit in the hint.
    EXPECT_GT(button.sizeHint().width(), 16 + 6 + button.fontMetrics().horizontalAdvance("Pause"));
}

TEST(SegmentedPicker, ClicksAndArrowKeysChooseAndAnnounceOnlyChanges)
{
    SegmentedPicker picker({{"720p"}, {"1080p"}, {"4K"}});
    picker.resize(302, 28);
    std::vector<int> announced;
    QObject::connect(&picker, &SegmentedPicker::selectedIndexChanged, [&](int index) { announced.push_back(index); });

    click(picker, {250, 14});      // third segment
    click(picker, {250, 14});      // again: no change, no announcement
    key(picker, Qt::Key_Right);    // already last
    key(picker, Qt::Key_Left);
    click(picker, {1, 14});        // on the inset, outside every segment
    picker.setSelectedIndex(0);    // by program: silent
    key(picker, Qt::Key_Left);     // already first
    picker.setSelectedIndex(7);    // out of range: ignored

    EXPECT_EQ(announced, (std::vector<int>{2, 1}));
    EXPECT_EQ(picker.selectedIndex(), 0);
}

} // namespace
} // namespace tavren
