#pragma once
// The recording panel's content: stop, the pulsing status, the elapsed time, pause or
// resume, restart and delete (each of the last two asks first), and above them, while the
// recording has warnings, the warning text.

#include "ui/recording/RecordingBusyGate.h"
#include "ui/recording/RecordingControlsFace.h"
#include "ui/recording/RecordingControlsLayout.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tavren {

class AppState;
class ConfirmationPopover;
class PaintedButton;

class RecordingControlsView final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onStop;
        std::function<void()> onPauseOrResume;
        std::function<void()> onReset;
        std::function<void()> onDelete;
        // The shell's phase of the recording, for what the buttons may do now.
        std::function<RecordingActivity()> activity;
    };

    RecordingControlsView(AppState& state, Actions actions, QWidget* parent = nullptr);

    const RecordingControlsLayout& layout() const { return layout_; }
    // The layout for a duration under an hour, in the fonts the panel draws with.
    static RecordingControlsLayout layoutUnderAnHour(bool hasWarning);
    const RecordingControlsFace& face() const { return face_; }
    // The confirmation on screen, if any (for tests).
    ConfirmationPopover* confirmation() const { return confirmation_; }

    // Reads the state again (the owner calls it when the shell's phase changes).
    void refresh();

signals:
    // The panel must take the size of layout().panel (a warning came or went, or the clock
    // passed an hour).
    void panelSizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void confirm(PaintedButton* anchor, bool restart);

    AppState& state_;
    Actions actions_;
    RecordingControlsFace face_;
    RecordingControlsLayout layout_;
    PaintedButton* stop_ = nullptr;
    PaintedButton* pause_ = nullptr;
    PaintedButton* restart_ = nullptr;
    PaintedButton* delete_ = nullptr;
    QVariantAnimation* pulse_ = nullptr;
    double dotOpacity_ = 1;
    ConfirmationPopover* confirmation_ = nullptr;
};

} // namespace tavren
