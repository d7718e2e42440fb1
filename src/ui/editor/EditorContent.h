#pragma once
// One open project's editor: a hairline on top, the preview area with the sidebar beside
// it, the playback bar, and the timeline at the bottom. It takes the undo and redo keys
// and the playback keys for everything inside it.

#include <QWidget>

namespace tavren {

class EditorViewModel;
class PlaybackBar;
class PreviewArea;

class EditorContent final : public QWidget {
    Q_OBJECT

public:
    explicit EditorContent(EditorViewModel& viewModel, QWidget* parent = nullptr);

    PreviewArea* previewArea() const { return previewArea_; }
    PlaybackBar* playbackBar() const { return playbackBar_; }
    QWidget* sidebar() const { return sidebar_; }
    QWidget* timeline() const { return timeline_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EditorViewModel& viewModel_;
    PreviewArea* previewArea_ = nullptr;
    PlaybackBar* playbackBar_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QWidget* timeline_ = nullptr;
};

} // namespace tavren
