#include "ui/kit/HoverButton.h"
#include "ui/kit/HoverTrackingButton.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/Theme.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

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

// Pixels of `area` in `picture` that stand out from `background` (lightness differs by
// more than a quarter of the range), and the lightest of them.
struct Ink {
    int pixels = 0;
    int lightest = 0;
};

Ink inkIn(const QImage& picture, const QRect& area, const QColor& background)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int lightness = picture.pixelColor(x, y).lightness();
            if (std::abs(lightness - background.lightness()) > 64) {
                ++ink.pixels;
                ink.lightest = std::max(ink.lightest, lightness);
            }
        }
    }
    return ink;
}

TEST(Theme, ADisabledMenuItemReadsFainterThanAnEnabledOne)
{
    // The theme's own palette, and one whose bevel shades are light, as a palette that
    // keeps the defaults for them has: the style draws no light copy of disabled text
    // with either.
    QPalette lightBevels = theme::palette();
    lightBevels.setColor(QPalette::Light, Qt::white);
    lightBevels.setColor(QPalette::Midlight, QColor(227, 227, 227));
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"the theme's", theme::palette()}, {"light bevels", lightBevels}};
    const std::unique_ptr<QStyle> style(theme::makeStyle());
    for (const auto& c : palettes) {
        QMenu menu;
        menu.setStyle(style.get());
        menu.setPalette(c.palette);
        QAction* enabled = menu.addAction(QStringLiteral("Open Last Project"));
        QAction* disabled = menu.addAction(QStringLiteral("Open Last Project"));
        disabled->setEnabled(false);
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage picture = menu.grab().toImage();
        const QColor background = picture.pixelColor(menu.actionGeometry(enabled).topLeft() + QPoint(2, 2));
        const Ink bright = inkIn(picture, menu.actionGeometry(enabled), background);
        const Ink faint = inkIn(picture, menu.actionGeometry(disabled), background);
        EXPECT_GT(bright.pixels, 20) << c.name;
        // The same words take less ink and never a lighter one.
        EXPECT_LT(faint.pixels, bright.pixels) << c.name;
        EXPECT_LT(faint.lightest, bright.lightest) << c.name;
    }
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

// Every painted button takes its hover from one place: the pointer's comings and goings
// count only while the button is on, and turning it off or on again never makes it hovered
// without the pointer entering anew.
TEST(HoverTrackingButton, HoverFollowsThePointerOnlyWhileTheButtonIsOn)
{
    struct Blank final : HoverTrackingButton {
        void paintEvent(QPaintEvent*) override {}
    };
    enum class Step { enter, leave, off, on };
    struct Case {
        const char* name;
        std::vector<std::pair<Step, bool>> steps; // each step and whether the button is hovered after it
    };
    const Case cases[] = {
        {"in and out", {{Step::enter, true}, {Step::leave, false}, {Step::enter, true}}},
        {"turned off under the pointer",
         {{Step::enter, true}, {Step::off, false}, {Step::on, false}, {Step::enter, true}}},
        {"entered while off", {{Step::off, false}, {Step::enter, false}, {Step::on, false}, {Step::leave, false}}},
        {"entered twice", {{Step::enter, true}, {Step::enter, true}, {Step::leave, false}, {Step::leave, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blank button;
        button.resize(20, 20);
        EXPECT_FALSE(button.isHovered());
        for (const auto& [step, hovered] : c.steps) {
            switch (step) {
            case Step::enter: {
                QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
                QApplication::sendEvent(&button, &enter);
                break;
            }
            case Step::leave: {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(&button, &leave);
                break;
            }
            case Step::off:
                button.setEnabled(false);
                break;
            case Step::on:
                button.setEnabled(true);
                break;
            }
            EXPECT_EQ(button.isHovered(), hovered);
        }
    }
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
