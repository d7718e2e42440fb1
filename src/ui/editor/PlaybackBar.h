#pragma once
// The strip between the preview and the timeline: the playhead and the result's length on
// the output axis, frame steps, play and pause, slice mode, the playback speed and the
// timeline zoom. It paints what PlaybackBarModel says and follows only the view model's
// playback, playhead and slice announcements.

#include "ui/editor/PlaybackBarModel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace tavren {

class EditorViewModel;
class HoverButton;

class PlaybackBar final : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackBar(EditorViewModel& viewModel, QWidget* parent = nullptr);

    // Space, Left Arrow and Right Arrow anywhere inside `scope` act as clicks on play/pause,
    // step backward and step forward.
    void addShortcuts(QWidget* scope);
    // The timeline's axis, whose playhead label the bar's clock agrees with.
    void followTimeline(std::function<TimeRuler()> timelineRuler);

    const PlaybackBarState& state() const { return state_; }
    HoverButton* playButton() const { return play_; }
    HoverButton* speedButton() const { return speed_; }

    void togglePlayback();
    void stepBackward();
    void stepForward();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    EditorViewModel& viewModel_;
    std::function<TimeRuler()> timelineRuler_ = [] { return TimeRuler{}; };
    PlaybackBarState state_;
    QLabel* currentTime_ = nullptr;
    QLabel* totalTime_ = nullptr;
    HoverButton* back_ = nullptr;
    HoverButton* play_ = nullptr;
    HoverButton* forward_ = nullptr;
    HoverButton* scissors_ = nullptr;
    HoverButton* speed_ = nullptr;
    QSlider* zoom_ = nullptr;
    bool settingZoom_ = false;
};

} // namespace tavren
