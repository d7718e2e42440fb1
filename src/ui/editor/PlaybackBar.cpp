/*
 * Shows the playback controls in one row and mirrors the view model in them. Clicks and keys act
 * on the view model, whose signals lead back to refresh; that builds a new PlaybackBarState and
 * writes to the widgets when it differs from the last one. The zoom slider works in both
 * directions, with settingZoom_ keeping refresh's own writes from being taken for the user's.
 * followTimeline supplies the ruler that each refresh reads.
 */
#include "ui/editor/PlaybackBar.h"

#include "editor/EditorViewModel.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSlider>

#include <cmath>
#include <utility>

namespace tavren {
namespace {

// QSlider holds whole numbers, so a zoom level from 0 to 1 is carried in thousandths: 0.25 is
// position 250.
constexpr int zoomSteps = 1000;

// Both step buttons share this look: white at 80% (204 of 255), full white under the pointer over
// a 10% white fill.
HoverButton* stepButton(const char* icon, const char* tooltip, QWidget* parent)
{
    auto* button = new HoverButton(icon, {}, parent);
    button->setIconSize(14);
    button->setFixedSize(32, 32);
    ButtonLook look = ButtonLook::plain();
    look.content = QColor(255, 255, 255, 204);
    look.hoverContent = Qt::white;
    look.hoverFill = QColor(255, 255, 255, 26);
    look.cornerRadius = 6;
    button->setLook(look);
    button->setToolTip(QString::fromUtf8(tooltip));
    return button;
}

// Digits of equal width keep the label from changing size with each new digit, which would shift
// the centred controls during playback.
QLabel* timeLabel(int alpha, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(theme::monospacedDigitFont(12, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
    label->setPalette(palette);
    return label;
}

} // namespace

PlaybackBar::PlaybackBar(EditorViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);

    currentTime_ = timeLabel(204, this);
    back_ = stepButton("backward.frame.fill", "Step backward (\u2190)", this);
    play_ = new HoverButton("play.fill", {}, this);
    play_->setIconSize(18);
    play_->setFixedSize(44, 44);
    play_->setLook(ButtonLook::pill(theme::accent()));
    play_->setToolTip(QStringLiteral("Play/Pause (Space)"));
    forward_ = stepButton("forward.frame.fill", "Step forward (\u2192)", this);
    totalTime_ = timeLabel(153, this);

    scissors_ = new HoverButton("scissors", {}, this);
    scissors_->setIconSize(14);
    scissors_->setPadding(6, 6);
    // A click flips the checked state by itself; refresh later sets it from the view model's slice
    // mode.
    scissors_->setCheckable(true);
    ButtonLook scissorLook = ButtonLook::plain();
    scissorLook.content = QColor(255, 255, 255, 204);
    scissorLook.hoverContent = Qt::white;
    scissorLook.hoverFill = QColor(255, 255, 255, 26);
    QColor checked = theme::accent();
    checked.setAlphaF(0.2);
    scissorLook.checkedFill = checked;
    scissorLook.cornerRadius = 6;
    scissors_->setLook(scissorLook);

    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 20);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 38);"));

    speed_ = new HoverButton({}, QStringLiteral("1x"), this);
    speed_->setFont(theme::monospacedDigitFont(12, QFont::Medium));
    speed_->setPadding(8, 4);
    ButtonLook speedLook = ButtonLook::plain();
    speedLook.fill = QColor(255, 255, 255, 26);
    speedLook.hoverFill = QColor(255, 255, 255, 38);
    speedLook.content = QColor(255, 255, 255, 204);
    speedLook.hoverContent = Qt::white;
    speedLook.cornerRadius = 4;
    speed_->setLook(speedLook);
    speed_->setToolTip(QStringLiteral("Playback speed (click to cycle)"));

    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setRange(0, zoomSteps);
    zoom_->setFixedWidth(110);
    zoom_->setAccessibleName(QStringLiteral("Timeline zoom"));

    // This stretch and the one after the total time share the free room equally, so the playback
    // group is centred in the space left of the scissors, not in the whole bar.
    row->addStretch(1);
    row->addWidget(currentTime_);
    row->addWidget(back_);
    row->addWidget(play_);
    row->addWidget(forward_);
    row->addWidget(totalTime_);
    row->addStretch(1);
    row->addWidget(scissors_);
    row->addWidget(divider);
    row->addWidget(speed_);
    row->addWidget(zoom_);

    connect(back_, &QAbstractButton::clicked, this, &PlaybackBar::stepBackward);
    connect(play_, &QAbstractButton::clicked, this, &PlaybackBar::togglePlayback);
    connect(forward_, &QAbstractButton::clicked, this, &PlaybackBar::stepForward);
    // Toggles what the view model holds, not what the button shows, so the two cannot drift into
    // opposite meanings.
    connect(scissors_, &QAbstractButton::clicked, this,
            [this] { viewModel_.selection().setIsSliceModeEnabled(!viewModel_.selection().isSliceModeEnabled()); });
    connect(speed_, &QAbstractButton::clicked, this, [this] { cyclePlaybackSpeed(viewModel_); });
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) {
        // valueChanged also fires when refresh moves the slider; only a change from outside
        // refresh becomes a new zoom level.
        if (!settingZoom_) {
            const double level = static_cast<double>(value) / zoomSteps;
            viewModel_.selection().setTimelineZoomLevel(level, viewModel_.outputDuration());
        }
    });

    const auto changed = [this] { refresh(); };
    // The speed is the document's.
    connect(&viewModel_.document(), &ProjectDocument::changed, this, [this](DocumentParts parts) {
        // Other document edits are skipped here, as this connection is needed only for the speed
        // label.
        if (parts.has(DocumentPart::audio)) {
            refresh();
        }
    });
    connect(&viewModel_, &EditorViewModel::playbackChanged, this, changed);
    connect(&viewModel_, &EditorViewModel::playheadChanged, this, changed);
    connect(&viewModel_, &EditorViewModel::slicesChanged, this, changed);
    connect(&viewModel_, &EditorViewModel::projectChanged, this, changed);
    refresh();
}

void PlaybackBar::addShortcuts(QWidget* scope)
{
    // The shortcuts belong to scope and work while it or one of its children has the focus. The
    // actions capture this bar, so it must live as long as they can fire.
    const auto bind = [scope](QKeySequence key, auto action) {
        auto* shortcut = new QShortcut(key, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Holding an arrow key keeps stepping.
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, scope, action);
    };
    bind(QKeySequence(Qt::Key_Space), [this] { togglePlayback(); });
    bind(QKeySequence(Qt::Key_Left), [this] { stepBackward(); });
    bind(QKeySequence(Qt::Key_Right), [this] { stepForward(); });
}

void PlaybackBar::togglePlayback()
{
    if (viewModel_.isPlaying()) {
        viewModel_.pause();
    } else {
        viewModel_.play();
    }
}

void PlaybackBar::stepBackward()
{
    viewModel_.stepBackward(1);
}

void PlaybackBar::stepForward()
{
    viewModel_.stepForward(1);
}

// refresh calls the function at once and again on each later update without testing it, so it must
// not be empty, and whatever it reads must stay alive as long as this bar can refresh.
void PlaybackBar::followTimeline(std::function<TimeRuler()> timelineRuler)
{
    timelineRuler_ = std::move(timelineRuler);
    refresh();
}

void PlaybackBar::refresh()
{
    // The ruler is asked for anew each time, because the timeline's layout can change between
    // refreshes.
    PlaybackBarState next = playbackBarState(viewModel_, timelineRuler_());
    // Playhead signals can come often during playback, so an unchanged state costs no widget
    // updates. The empty label marks the first run, which must fill the widgets even if the new
    // state equals the initial state_.
    if (next == state_ && !currentTime_->text().isEmpty()) {
        return;
    }
    state_ = std::move(next);
    currentTime_->setText(QString::fromStdString(state_.currentTime));
    totalTime_->setText(QString::fromStdString(state_.totalTime));
    play_->setIconName(state_.isPlaying ? "pause.fill" : "play.fill");
    speed_->setText(QString::fromStdString(state_.speedLabel));
    // setChecked does not emit clicked, so this cannot toggle slice mode again.
    scissors_->setChecked(state_.sliceMode);
    scissors_->setToolTip(QString::fromStdString(state_.sliceTooltip));
    zoom_->setEnabled(state_.zoomEnabled);
    zoom_->setToolTip(QString::fromStdString(state_.zoomTooltip));
    settingZoom_ = true;
    // Rounded to the nearest step: 0.4567 gives 457. Without settingZoom_ the slider would report
    // this back and overwrite the exact level with 0.457.
    zoom_->setValue(static_cast<int>(std::lround(state_.zoomLevel * zoomSteps)));
    settingZoom_ = false;
}

void PlaybackBar::paintEvent(QPaintEvent*)
{
    // The constructor declares the widget opaque, so every pixel has to be filled here.
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace tavren
