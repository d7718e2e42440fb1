// The control bar and the recording panel as a user meets them: presses reach the owner,
// the menus list what the state says, and a discard happens only once confirmed.
#include "ui/recording/ConfirmationPopover.h"
#include "ui/recording/ControlBarView.h"
#include "ui/recording/CountdownView.h"
#include "ui/recording/RecordingControlsView.h"

#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "ui/kit/Theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace tavren;

namespace {

QPoint centreOf(const Rect& r)
{
    return QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
}

// A press and a release at `at` (in `root`'s coordinates) on whatever widget lies there.
void click(QWidget* root, QPoint at)
{
    QWidget* target = root->childAt(at);
    if (!target) {
        target = root;
    }
    const QPointF local = target->mapFrom(root, at);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

QStringList titlesOf(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        titles << (action->isSeparator() ? QStringLiteral("---")
                                         : action->text() + (action->isChecked() ? QStringLiteral(" *") : QString()));
    }
    return titles;
}

} // namespace

TEST(ControlBarView, PressesAndMenusFollowTheState)
{
    InMemoryPreferencesStore preferences;
    AppState state(preferences);
    state.setHasMicrophonePermission(true);
    std::vector<AppState::RecordingSource> sources;
    int closes = 0;
    std::vector<std::pair<DeviceMenuAction, std::optional<std::string>>> chosen;
    ControlBarView::Actions actions;
    actions.onSource = [&](AppState::RecordingSource source) { sources.push_back(source); };
    actions.onClose = [&] { ++closes; };
    actions.onMenuAction = [&](DeviceMenuAction action, std::optional<std::string> object) {
        chosen.emplace_back(action, object);
    };
    actions.cameras = [] { return DeviceChoices{}; };
    actions.microphones = [&] {
        return DeviceChoices{{{"m1", "Headset"}, {"m2", "Built-in"}}, "m2", state.selectedMicrophoneID(),
                             state.isMicrophoneEnabled(), state.hasMicrophonePermission()};
    };
    ControlBarView bar(state, actions);
    bar.resize(QSize(static_cast<int>(bar.layout().panel.width), static_cast<int>(bar.layout().panel.height)));
    bar.show();

    // Each device's text is read in full where the bar has the room: "No camera", not "No cam…".
    const QFontMetricsF metrics(theme::font(13));
    for (const Rect& device : {bar.layout().camera, bar.layout().microphone, bar.layout().systemAudio}) {
        const QAbstractButton* button = nullptr;
        for (const QAbstractButton* child : bar.findChildren<QAbstractButton*>()) {
            if (child->geometry() == QRectF(device.x, device.y, device.width, device.height).toAlignedRect()) {
                button = child;
            }
        }
        ASSERT_NE(button, nullptr);
        // Its text starts after a 10-point inset, the 16-point icon and a 6-point gap, and
        // ends 10 points before the button's edge.
        EXPECT_LE(metrics.horizontalAdvance(button->accessibleName()), device.width - 42)
            << button->accessibleName().toStdString();
    }

    click(&bar, centreOf(bar.layout().sources[0]));
    click(&bar, centreOf(bar.layout().sources[2]));
    click(&bar, centreOf(bar.layout().close));
    EXPECT_EQ(sources, (std::vector{AppState::RecordingSource::display, AppState::RecordingSource::area}));
    EXPECT_EQ(closes, 1);
    // Between the buttons nothing is pressed (the press goes on to the panel, which drags).
    click(&bar, QPointF(bar.layout().dividers[0].x, 5).toPoint());
    EXPECT_EQ(sources.size(), 2u);

    state.setSelectedMicrophoneID(std::string("m1"));
    click(&bar, centreOf(bar.layout().microphone));
    ASSERT_NE(bar.openMenu(), nullptr);
    EXPECT_EQ(titlesOf(*bar.openMenu()),
              (QStringList{"Built-in (default)", "Headset *", "---", "Don't record microphone"}));
    bar.openMenu()->actions().at(0)->trigger();
    EXPECT_EQ(chosen, (std::vector<std::pair<DeviceMenuAction, std::optional<std::string>>>{
                          {DeviceMenuAction::selectMicrophone, "m2"}}));
    bar.openMenu()->close();

    // Switching system audio off changes the button's text and so the bar's width.
    const double before = bar.layout().bar.width;
    state.setSystemAudioMode(AppState::SystemAudioMode::none);
    EXPECT_GT(bar.layout().bar.width, before);
}

TEST(RecordingControlsView, DiscardOnlyOnceConfirmed)
{
    InMemoryPreferencesStore preferences;
    AppState state(preferences);
    RecordingActivity activity{false, false, true, false};
    int stops = 0;
    int pauses = 0;
    int resets = 0;
    int deletes = 0;
    bool popoverOpenAtReset = true;
    RecordingControlsView* view = nullptr;
    RecordingControlsView::Actions actions;
    actions.onStop = [&] { ++stops; };
    actions.onPauseOrResume = [&] { ++pauses; };
    actions.onReset = [&] {
        ++resets;
        popoverOpenAtReset = view->confirmation() != nullptr;
    };
    actions.onDelete = [&] { ++deletes; };
    actions.activity = [&] { return activity; };
    RecordingControlsView panel(state, actions);
    view = &panel;
    panel.resize(310, 44);
    panel.show();

    // The stop button takes clicks inside its circle only.
    const Rect& stop = panel.layout().stop;
    click(&panel, QPointF(stop.x + 1, stop.y + 1).toPoint());
    EXPECT_EQ(stops, 0);
    click(&panel, centreOf(stop));
    EXPECT_EQ(stops, 1);
    click(&panel, centreOf(panel.layout().pause));
    EXPECT_EQ(pauses, 1);

    for (bool confirm : {false, true}) {
        click(&panel, centreOf(panel.layout().restart));
        ConfirmationPopover* popover = panel.confirmation();
        ASSERT_NE(popover, nullptr);
        click(popover, (confirm ? popover->confirmGeometry() : popover->cancelGeometry()).center());
        QApplication::processEvents();
        EXPECT_EQ(panel.confirmation(), nullptr);
    }
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(popoverOpenAtReset);

    // A click elsewhere closes the delete question without deleting.
    click(&panel, centreOf(panel.layout().remove));
    ASSERT_NE(panel.confirmation(), nullptr);
    panel.confirmation()->close();
    QApplication::processEvents();
    EXPECT_EQ(deletes, 0);

    // While a restart's new recording starts, pause, restart and delete do nothing.
    activity = {false, true, false, false};
    panel.refresh();
    click(&panel, centreOf(panel.layout().pause));
    click(&panel, centreOf(panel.layout().remove));
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(panel.confirmation(), nullptr);

    // A warning makes room above the controls.
    state.setRecordingWarning(std::string("Microphone \"USB\" stopped."));
    EXPECT_DOUBLE_EQ(panel.layout().panel.height, 130);
    EXPECT_EQ(panel.toolTip(), QStringLiteral("Microphone \"USB\" stopped."));
}

TEST(CountdownView, IsARoundedBoxLikeThePanels)
{
    CountdownView view;
    view.resize(220, 220);
    view.setValue(3);
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    view.render(&picture);
    // The corners stay clear; just inside the rounding, along the edges, the box is filled.
    for (const QPoint corner : {QPoint(0, 0), QPoint(219, 0), QPoint(0, 219), QPoint(219, 219), QPoint(2, 2)}) {
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    for (const QPoint edge : {QPoint(110, 0), QPoint(0, 110), QPoint(219, 110), QPoint(110, 219)}) {
        EXPECT_GT(qAlpha(picture.pixel(edge)), 150) << edge.x() << "," << edge.y();
    }
}
