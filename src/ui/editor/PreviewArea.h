#pragma once
// The space left of the sidebar: black, with the preview canvas fitted to the output's
// proportions in its middle once the project is loaded, and until then the loading face
// ("Loading project..." under a spinner) or the load error under a warning triangle.

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace tavren {

class EditorViewModel;
class PreviewCanvas;

enum class PreviewAreaFace { loading, error, canvas };

// Which face the area shows for the view model's load state.
PreviewAreaFace previewAreaFace(bool isLoaded, bool hasLoadError);

class PreviewArea final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewArea(EditorViewModel& viewModel, QWidget* parent = nullptr);

    PreviewAreaFace face() const;
    // The canvas, once the project is loaded.
    PreviewCanvas* canvas() const { return canvas_; }
    // Where the canvas goes for the current size and output proportions.
    QRect fittedCanvasRect() const;

    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadStateChanged();
    // Moves the canvas to its fitted place: at once, or with the 0.3 s ease when the
    // output's proportions changed.
    void placeCanvas(bool animated);

    EditorViewModel& viewModel_;
    PreviewCanvas* canvas_ = nullptr; // a child, made once loaded
    QTimer spinner_;
    int spinnerStep_ = 0;
    QVariantAnimation move_;
};

} // namespace tavren
