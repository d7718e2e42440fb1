#pragma once
// The editor's live preview of one output frame, filling exactly the rectangle the preview
// area fitted to the output's proportions. It steps its glides every 1/60 s (also while
// paused, so a zoom eases in after a seek) and repaints only when something on it moved.

#include "ui/editor/PreviewRenderer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace tavren {

class EditorViewModel;

class PreviewCanvas final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewCanvas(EditorViewModel& viewModel, QWidget* parent = nullptr);

    PreviewRenderer& renderer() { return renderer_; }
    // Frames drawn since creation, and how many of them showed a screen picture that the
    // frame before did not: the benchmark's and the tests' counts.
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    std::uint64_t picturesShown() const { return picturesShown_; }

    // One step of the 1/60 s timer, by hand (tests).
    void step();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorViewModel& viewModel_;
    PreviewRenderer renderer_;
    QTimer ticks_;
    QImage frame_;
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t picturesShown_ = 0;
    double lastPictureTime_ = -1;
};

} // namespace tavren
