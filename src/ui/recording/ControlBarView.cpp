/*
 * Shows the control bar as a row of painted buttons and passes their clicks on to the callbacks in
 * its actions. Changes of the app state come back as signals: those that can alter a device's text
 * lead to relayout(), which measures the texts, computes the layout and moves the buttons, while a
 * new source or sound level only repaints. The buttons keep no state of the bar themselves; their
 * paint functions call into this view, which reads the state at that moment. A device button opens
 * a menu whose items report through onMenuAction.
 */
#include "ui/recording/ControlBarView.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/recording/PaintedButton.h"

#include <QCursor>
#include <cmath>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tavren {

namespace {

using Source = AppState::RecordingSource;

// The position in the table is also the index into sources_ and the layout's sources, so the order
// here is the order on the bar.
struct SourceFace {
    Source source;
    const char* icon;
    const char* title;
};
constexpr std::array<SourceFace, 3> sourceFaces{{{Source::display, "display", "Display"},
                                                 {Source::window, "window", "Window"},
                                                 {Source::area, "rectangle.dashed", "Area"}}};

constexpr double deviceIconSide = 16;
// This gap and the 10 on either side in paintDevice() have to equal the insets that
// controlBarLayout() counts in, or a text that was given its full width would be cut or leave
// space.
constexpr double deviceTextGap = 6;

const QColor barFill{34, 35, 38};
const QColor levelFill{134, 137, 139};

// The product is truncated: 0.15 becomes an alpha of 38.
QColor whiteAt(double opacity)
{
    return QColor(255, 255, 255, static_cast<int>(opacity * 255));
}

QFont deviceFont()
{
    return theme::font(13);
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

// Rounds outwards to the smallest whole-pixel rectangle that contains r, so a fractional place
// never cuts a button: x = 10.5 with a width of 44 becomes 10 to 55.
QRect toQRect(const Rect& r)
{
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

// Fills a menu recursively. An item with a submenu only opens it, and any action set on that item
// is not connected.
void addItems(QMenu& menu, const std::vector<DeviceMenuItem>& items,
              const std::function<void(DeviceMenuAction, std::optional<std::string>)>& onAction)
{
    for (const DeviceMenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        if (!item.submenu.empty()) {
            addItems(*menu.addMenu(QString::fromStdString(item.title)), item.submenu, onAction);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.title));
        // Only a checked item is made checkable; the others stay plain entries.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        // An item without an action is disabled even if it is marked enabled, since choosing it
        // could report nothing.
        action->setEnabled(item.enabled && item.action != DeviceMenuAction::none);
        if (item.action != DeviceMenuAction::none) {
            // The handler holds copies of the callback, the action and its object, because the
            // item list can be gone by the time the user chooses. The connection ends with the
            // menu.
            QObject::connect(action, &QAction::triggered, &menu,
                             [onAction, what = item.action, object = item.representedObject] {
                                 onAction(what, object);
                             });
        }
    }
}

} // namespace

// The device callbacks in actions must be usable from the start: the relayout() at the end already
// calls cameras and microphones to get the texts.
ControlBarView::ControlBarView(AppState& state, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);

    close_ = new PaintedButton(
        [](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            if (face.hovered || face.focused) {
                fillRounded(painter, rect, 6, whiteAt(0.15));
            }
            // The white disc is 22 across however large the button is; the hover fill behind it
            // covers the whole button.
            const QRectF circle(rect.center() - QPointF(11, 11), QSizeF(22, 22));
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(circle);
            icons::paint(painter, QRectF(rect.center() - QPointF(5, 5), QSizeF(10, 10)), "xmark", Qt::black);
        },
        this);
    close_->setAccessibleName("Close");
    connect(close_, &QAbstractButton::clicked, this, [this] { actions_.onClose(); });

    for (int i = 0; i < 3; ++i) {
        sources_[i] = new PaintedButton(
            [this, i](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
                paintSource(painter, rect, i, face.hovered || face.focused);
            },
            this);
        sources_[i]->setAccessibleName(sourceFaces[i].title);
        connect(sources_[i], &QAbstractButton::clicked, this, [this, i] { actions_.onSource(sourceFaces[i].source); });
    }
    // The enum value serves as the index into devices_. relayout() relies on the same order, with
    // the camera at 0, the microphone at 1 and system audio at 2.
    for (Device device : {Device::camera, Device::microphone, Device::systemAudio}) {
        auto* button = new PaintedButton(
            [this, device](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
                paintDevice(painter, rect, device, face.hovered || face.focused);
            },
            this);
        connect(button, &QAbstractButton::clicked, this, [this, device] { popUpMenu(device); });
        devices_[static_cast<int>(device)] = button;
    }

    const auto repaintAll = [this] { update(); };
    // The source changes only the highlight, not a width, so a repaint is enough.
    connect(&state_, &AppState::selectedSourceChanged, this, repaintAll);
    // The level is drawn inside the microphone button alone, so only that button is repainted.
    connect(&state_, &AppState::microphoneLevelChanged, this,
            [this] { devices_[static_cast<int>(Device::microphone)]->update(); });
    // Each of these can change a status text and with it the width of a button, which moves
    // everything to its right.
    for (auto signal : {&AppState::isCameraEnabledChanged, &AppState::hasCameraPermissionChanged,
                        &AppState::selectedCameraIDChanged, &AppState::isMicrophoneEnabledChanged,
                        &AppState::hasMicrophonePermissionChanged, &AppState::selectedMicrophoneIDChanged,
                        &AppState::systemAudioModeChanged}) {
        connect(&state_, signal, this, [this] { relayout(); });
    }
    // Comes last because it places the buttons created above.
    relayout();
}

// Worked out anew on each call, device lists included, and called for measuring, for the
// accessible names and for each paint of a device button. The callbacks behind it should therefore
// be quick.
DeviceStatusLabel ControlBarView::statusOf(Device device) const
{
    switch (device) {
    case Device::camera:
        return cameraStatus(actions_.cameras());
    case Device::microphone:
        return microphoneStatus(actions_.microphones());
    case Device::systemAudio:
        break;
    }
    return systemAudioStatus(state_.systemAudioMode() == AppState::SystemAudioMode::all);
}

void ControlBarView::relayout()
{
    const QFontMetricsF metrics(deviceFont());
    const auto natural = [&](Device device) {
        // Rounded up so that the room is never a fraction too small: a text of 70.2 asks for 71.
        return std::ceil(metrics.horizontalAdvance(QString::fromStdString(statusOf(device).text)));
    };
    const ControlBarLayout layout = controlBarLayout(
        deviceIconSide, {natural(Device::camera), natural(Device::microphone), natural(Device::systemAudio)});
    // Compared before layout_ is overwritten, as the old layout is lost after that.
    const bool moved = !(layout == layout_);
    layout_ = layout;
    close_->setGeometry(toQRect(layout_.close));
    for (int i = 0; i < 3; ++i) {
        sources_[i]->setGeometry(toQRect(layout_.sources[i]));
    }
    devices_[0]->setGeometry(toQRect(layout_.camera));
    devices_[1]->setGeometry(toQRect(layout_.microphone));
    devices_[2]->setGeometry(toQRect(layout_.systemAudio));
    for (int i = 0; i < 3; ++i) {
        // Done even if nothing moved: a new text can have the same width, or be held to the same
        // limit, as the old one.
        devices_[i]->setAccessibleName(QString::fromStdString(statusOf(static_cast<Device>(i)).text));
    }
    update();
    // Emitted after the buttons are in place, so a receiver finds the new layout complete. The
    // first call comes from the constructor, before a receiver can be connected.
    if (moved) {
        emit layoutChanged();
    }
}

void ControlBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1-wide outline falls on whole pixels.
    const QRectF bar = QRectF(layout_.bar.x, layout_.bar.y, layout_.bar.width, layout_.bar.height)
                           .adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bar, theme::panelRadius, theme::panelRadius);
    painter.fillPath(path, barFill);
    painter.setPen(QPen(whiteAt(0.10), 1));
    painter.drawPath(path);
    for (const Rect& divider : layout_.dividers) {
        painter.fillRect(QRectF(divider.x, divider.y, divider.width, divider.height), whiteAt(0.20));
    }
}

void ControlBarView::paintSource(QPainter& painter, const QRectF& rect, int index, bool hovered) const
{
    const SourceFace& face = sourceFaces[index];
    // The chosen source looks the same as a hovered one.
    if (hovered || state_.selectedSource() == face.source) {
        fillRounded(painter, rect, 6, whiteAt(0.15));
    }
    // An 18-point symbol over a 10-point title, 4 apart, centred together.
    const QFont titleFont = theme::font(10, QFont::Medium);
    const double titleHeight = QFontMetricsF(titleFont).height();
    // With a title 12 high the group is 34 high, so it starts 17 above the centre; the title
    // follows at top + 22, past the icon and the gap.
    const double top = rect.center().y() - (18 + 4 + titleHeight) / 2;
    icons::paint(painter, QRectF(rect.center().x() - 9, top, 18, 18), face.icon, Qt::white);
    painter.setFont(titleFont);
    painter.setPen(whiteAt(0.6));
    painter.drawText(QRectF(rect.x(), top + 22, rect.width(), titleHeight), Qt::AlignCenter, face.title);
}

void ControlBarView::paintDevice(QPainter& painter, const QRectF& rect, Device device, bool hovered) const
{
    const DeviceStatusLabel label = statusOf(device);
    if (hovered) {
        fillRounded(painter, rect, 6, whiteAt(0.15));
    }
    const QColor colour = label.isOn ? QColor(Qt::white) : whiteAt(0.5);
    const double iconX = rect.x() + 10;
    icons::paint(painter, QRectF(iconX, rect.center().y() - deviceIconSide / 2, deviceIconSide, deviceIconSide),
                 label.icon, colour);
    const double textX = iconX + deviceIconSide + deviceTextGap;
    // Ends 10 before the right edge, the inset already used on the left.
    const QRectF textRect(textX, rect.y(), rect.right() - 10 - textX, rect.height());
    painter.setFont(deviceFont());
    painter.setPen(colour);
    // A name beyond the layout's limit gets an ellipsis here. The extra 0.5 keeps a text that just
    // fits from being cut by rounding.
    const QString text = QFontMetricsF(deviceFont())
                             .elidedText(QString::fromStdString(label.text), Qt::ElideRight, textRect.width() + 0.5);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);

    if (device == Device::microphone && label.isOn) {
        const Rect& track = layout_.levelTrack;
        // The layout gives bar coordinates but this painter starts at the button's corner, so the
        // button's origin is subtracted: a track at y = 48 in a button at 10 is drawn at 38.
        const QRectF trackRect(track.x - layout_.microphone.x, track.y - layout_.microphone.y, track.width,
                               track.height);
        fillRounded(painter, trackRect, 2, whiteAt(0.20));
        const double fill = levelFillWidth(state_.microphoneLevel(), trackRect.width(), true);
        // At zero width only the empty track shows.
        if (fill > 0) {
            fillRounded(painter, QRectF(trackRect.topLeft(), QSizeF(fill, trackRect.height())), 2, levelFill);
        }
    }
}

void ControlBarView::popUpMenu(Device device)
{
    // Built afresh for each click, so it lists the devices and settings of that moment, and
    // deleted when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    switch (device) {
    case Device::camera:
        addItems(*menu, cameraMenu(actions_.cameras(), state_.cameraResolution()), actions_.onMenuAction);
        break;
    case Device::microphone:
        addItems(*menu, microphoneMenu(actions_.microphones()), actions_.onMenuAction);
        break;
    case Device::systemAudio:
        addItems(*menu, systemAudioMenu(state_.systemAudioMode() == AppState::SystemAudioMode::all),
                 actions_.onMenuAction);
        break;
    }
    openMenu_ = menu;
    // Opens at the pointer and returns at once; a chosen item reports through its action.
    menu->popup(QCursor::pos());
}

} // namespace tavren
