/*
 * Shows the recording's state as a painted panel with four child buttons. refresh() reads the
 * state into face_ and layout_, places and enables the buttons, runs or stops the pulse and asks
 * for a repaint; paintEvent() then draws from those two, taking just the warning's text from
 * state_ itself. Clicks leave through actions_, restart and delete after a confirmation. A click
 * does not alter the face directly: the panel follows when state_ signals a change.
 */
#include "ui/recording/RecordingControlsView.h"

#include "models/AppState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/recording/ConfirmationPopover.h"
#include "ui/recording/PaintedButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tavren {

namespace {

const QColor orange{255, 149, 0};

QColor tintColour(RecordingTint tint)
{
    return tint == RecordingTint::orange ? orange : theme::recordRed();
}

QFont timeFont()
{
    return theme::monospacedDigitFont(14, QFont::Medium);
}

QFont statusFont()
{
    return theme::font(10, QFont::DemiBold);
}

QFont warningFont()
{
    return theme::font(11, QFont::Medium);
}

QRect toQRect(const Rect& r)
{
    // Rounds outwards to whole pixels, so a button never loses part of its face: x = 20.5 with
    // width 26 becomes 20 to 47, one pixel wider.
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

void paintBackground(QPainter& painter, const QRectF& rect)
{
    QPainterPath path;
    // Half a point inwards puts the one-point outline wholly inside the rectangle instead of half
    // outside it.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), theme::panelRadius, theme::panelRadius);
    painter.fillPath(path, theme::panelFill());
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.drawPath(path);
}

// The icon is a function asked at every paint, not a fixed name, so the pause button can change
// its picture without being rebuilt.
PaintedButton* iconButton(std::function<std::string()> icon, QWidget* parent)
{
    return new PaintedButton(
        [icon = std::move(icon)](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            QColor colour(255, 255, 255, face.enabled ? 230 : 80);
            if (face.focused) {
                QPainterPath ring;
                ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), 5, 5);
                painter.setPen(QPen(theme::accent(), 1.5));
                painter.drawPath(ring);
            }
            icons::paint(painter, QRectF(rect.center() - QPointF(7, 7), QSizeF(14, 14)), icon(), colour);
        },
        parent);
}

} // namespace

RecordingControlsView::RecordingControlsView(AppState& state, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    stop_ = new PaintedButton(
        [](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            const QColor red = face.enabled ? theme::recordRed() : theme::mixed(theme::recordRed(), Qt::black, 0.5);
            painter.setPen(QPen(red, 1.5));
            painter.setBrush(face.hovered ? QColor(red.red(), red.green(), red.blue(), 40) : QColor(Qt::transparent));
            // The inset is half the pen's width, which keeps the ring's outer edge within the
            // button.
            painter.drawEllipse(rect.adjusted(0.75, 0.75, -0.75, -0.75));
            QPainterPath square;
            square.addRoundedRect(QRectF(rect.center() - QPointF(5, 5), QSizeF(10, 10)), 3, 3);
            painter.fillPath(square, red);
            if (face.focused) {
                painter.setPen(QPen(theme::accent(), 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
            }
        },
        this);
    stop_->setRoundHitArea(true);
    stop_->setAccessibleName(QStringLiteral("Stop"));
    // Reads face_ at paint time; refresh() must have updated it before the repaint.
    pause_ = iconButton([this] { return face_.pauseIcon; }, this);
    restart_ = iconButton([] { return std::string("arrow.counterclockwise"); }, this);
    delete_ = iconButton([] { return std::string("trash"); }, this);
    restart_->setAccessibleName(QStringLiteral("Restart"));
    delete_->setAccessibleName(QStringLiteral("Delete"));

    // The callbacks are called unchecked, here and in confirm() and refresh(), so the host must
    // supply all of them.
    connect(stop_, &QAbstractButton::clicked, this, [this] { actions_.onStop(); });
    connect(pause_, &QAbstractButton::clicked, this, [this] { actions_.onPauseOrResume(); });
    // Both discard the recording, so the click opens a question and the action waits for its
    // answer.
    connect(restart_, &QAbstractButton::clicked, this, [this] { confirm(restart_, true); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { confirm(delete_, false); });

    // One full pulse of the status dot takes 1.8 s: 0.9 s down and 0.9 s back up.
    pulse_ = new QVariantAnimation(this);
    pulse_->setDuration(1800);
    // Repeats until stopped. The first and last key values are equal, so the dot does not jump
    // where one round meets the next.
    pulse_->setLoopCount(-1);
    pulse_->setKeyValueAt(0, 1.0);
    pulse_->setKeyValueAt(0.5, 0.35);
    pulse_->setKeyValueAt(1, 1.0);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        dotOpacity_ = value.toDouble();
        // Repaints just the dot, with a pixel around it for its smoothed edge, rather than the
        // whole panel on every animation step.
        update(toQRect(layout_.dot).adjusted(-1, -1, 1, 1));
    });

    // The activity has no signal of its own here; refresh() asks for it again whenever one of
    // these fires.
    for (auto signal : {&AppState::isPausedChanged, &AppState::recordingDurationChanged,
                        &AppState::recordingWarningChanged}) {
        connect(&state_, signal, this, &RecordingControlsView::refresh);
    }
    // Needs the buttons and the pulse, so it comes last. A panelSizeChanged sent from here finds
    // no listener yet, so the host has to read the first size itself.
    refresh();
}

namespace {

RecordingControlsLayout layoutFor(bool hasWarning, const QString& timeText)
{
    const QFontMetricsF time(timeFont());
    const QFontMetricsF status(statusFont());
    // Rounding up to whole points keeps fractions of a digit's width from cutting the text. From
    // an hour on, a text such as "1:00:00" can exceed the minimum and widen the row.
    const double timeWidth =
        std::ceil(std::max(time.horizontalAdvance(QStringLiteral("59:59")), time.horizontalAdvance(timeText)));
    const double statusWidth = std::ceil(
        std::max(status.horizontalAdvance(QStringLiteral("Paused")), status.horizontalAdvance(QStringLiteral("REC"))));
    return recordingControlsLayout(hasWarning, statusWidth, timeWidth);
}

} // namespace

RecordingControlsLayout RecordingControlsView::layoutUnderAnHour(bool hasWarning)
{
    // An empty text has no width, so "59:59" decides and the result is the same at any moment of
    // the first hour.
    return layoutFor(hasWarning, QString());
}

void RecordingControlsView::refresh()
{
    face_ = recordingControlsFace(state_.recordingDuration(), state_.isPaused(), state_.recordingWarning(),
                                  actions_.activity(), false);
    // Kept before layout_ is overwritten, to tell at the end whether the panel's size has changed.
    const Size before = layout_.panel;
    layout_ = layoutFor(face_.showsWarning, QString::fromStdString(face_.timeText));

    stop_->setGeometry(toQRect(layout_.stop));
    pause_->setGeometry(toQRect(layout_.pause));
    restart_->setGeometry(toQRect(layout_.restart));
    delete_->setGeometry(toQRect(layout_.remove));
    stop_->setEnabled(face_.stopEnabled);
    pause_->setEnabled(face_.pauseEnabled);
    restart_->setEnabled(face_.restartEnabled);
    delete_->setEnabled(face_.deleteEnabled);
    pause_->setAccessibleName(state_.isPaused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    setAccessibleDescription(QString::fromStdString(face_.accessibleStatus));
    // The tooltip carries the whole warning, since the box may be too small for a long one.
    // showsWarning was just derived from the same optional, so it holds a value here.
    setToolTip(face_.showsWarning ? QString::fromStdString(*state_.recordingWarning()) : QString());

    // refresh() also runs on every change of the duration; a pulse already running is left alone
    // so that it keeps its rhythm.
    if (face_.dotPulses && pulse_->state() != QAbstractAnimation::Running) {
        pulse_->start();
    } else if (!face_.dotPulses && pulse_->state() == QAbstractAnimation::Running) {
        pulse_->stop();
        // Stopping can leave the animation at a dim value, so the opacity is set back to full.
        dotOpacity_ = 1;
    }
    update();
    // Sent last, when face, layout and buttons agree, because a listener may resize or query the
    // panel at once. A warning coming or going changes the height; a clock tick normally changes
    // nothing.
    if (!(layout_.panel == before)) {
        emit panelSizeChanged();
    }
}

void RecordingControlsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto rectOf = [](const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); };

    if (face_.showsWarning) {
        const QRectF box = rectOf(layout_.warning);
        paintBackground(painter, box);
        painter.setPen(orange);
        painter.setFont(warningFont());
        painter.setClipRect(box.adjusted(8, 8, -8, -8));
        // Reads the text through showsWarning from the last refresh(), so that must have run since
        // the warning was last set or cleared.
        painter.drawText(box.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromStdString(*state_.recordingWarning()));
        // The control row lies below the box; with the clip still in force none of it would
        // appear.
        painter.setClipping(false);
    }

    paintBackground(painter, rectOf(layout_.bar));
    const QColor tint = tintColour(face_.tint);
    QColor dot = tint;
    dot.setAlphaF(static_cast<float>(face_.dotPulses ? dotOpacity_ : 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(rectOf(layout_.dot));
    // The dot was drawn without a pen, and text needs one, so it is set again before the status
    // and the time.
    painter.setPen(tint);
    painter.setFont(statusFont());
    painter.drawText(rectOf(layout_.status), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(face_.statusText));
    painter.setFont(timeFont());
    painter.drawText(rectOf(layout_.time), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(face_.timeText));
    painter.fillRect(rectOf(layout_.divider), QColor(255, 255, 255, 51));
}

void RecordingControlsView::confirm(PaintedButton* anchor, bool restart)
{
    // One question at a time: while it is open, further clicks on either button are ignored.
    if (confirmation_) {
        return;
    }
    const ConfirmationPopover::Texts texts =
        restart ? ConfirmationPopover::Texts{QStringLiteral("Restart Recording?"),
                                             QStringLiteral("Current recording will be discarded."),
                                             QStringLiteral("Restart"), orange}
                : ConfirmationPopover::Texts{QStringLiteral("Delete Recording?"),
                                             QStringLiteral("Current recording will be permanently deleted."),
                                             QStringLiteral("Delete"), theme::recordRed()};
    confirmation_ = new ConfirmationPopover(texts, anchor);
    // Covers a popover that goes away without an answer; otherwise the guard above would block
    // every later question.
    connect(confirmation_, &QObject::destroyed, this, [this] { confirmation_ = nullptr; });
    connect(confirmation_, &ConfirmationPopover::confirmed, this, [this, restart] {
        // Forgotten before the callback runs, so that a new question is possible even if the
        // popover itself lives a little longer. Nothing of this view is used after the callback
        // returns.
        confirmation_ = nullptr;
        if (restart) {
            actions_.onReset();
        } else {
            actions_.onDelete();
        }
    });
    connect(confirmation_, &ConfirmationPopover::cancelled, this, [this] { confirmation_ = nullptr; });
    confirmation_->popUp();
}

} // namespace tavren
