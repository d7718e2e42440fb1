#pragma once
// The control bar's content: the close button, the Display, Window and Area buttons, and
// the camera, microphone and system-audio buttons with the microphone's live level. It
// shows what the application state says and hands every press to its owner, which opens
// the pickers and applies the device menus' choices.

#include "models/AppState.h"
#include "ui/recording/ControlBarLayout.h"
#include "ui/recording/DeviceMenuModel.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace tavren {

class PaintedButton;

class ControlBarView final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(AppState::RecordingSource)> onSource;
        std::function<void()> onClose;
        std::function<void(DeviceMenuAction, std::optional<std::string>)> onMenuAction;
        // The devices as the recording manager lists them now.
        std::function<DeviceChoices()> cameras;
        std::function<DeviceChoices()> microphones;
    };

    ControlBarView(AppState& state, Actions actions, QWidget* parent = nullptr);

    // The layout for the fonts in use; the owner sizes the panel to `layout().panel`.
    const ControlBarLayout& layout() const { return layout_; }
    // The menu a device button popped up last, while it is open (for tests).
    QMenu* openMenu() const { return openMenu_; }

signals:
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Device { camera, microphone, systemAudio };

    void relayout();
    void popUpMenu(Device device);
    DeviceStatusLabel statusOf(Device device) const;
    void paintSource(QPainter& painter, const QRectF& rect, int index, bool hovered) const;
    void paintDevice(QPainter& painter, const QRectF& rect, Device device, bool hovered) const;

    AppState& state_;
    Actions actions_;
    ControlBarLayout layout_;
    PaintedButton* close_ = nullptr;
    std::array<PaintedButton*, 3> sources_{};
    std::array<PaintedButton*, 3> devices_{};
    QPointer<QMenu> openMenu_;
};

} // namespace tavren
