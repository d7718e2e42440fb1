#pragma once
// The camera bubble's face: the live camera picture filling a rounded square (cropped,
// never letterboxed), or, without a running preview, a black square with a crossed-out
// camera and "No Camera"; a faint white outline around either.

#include "platform/screen/CapturedImage.h"

#include <QWidget>

#include <memory>

namespace tavren {

class CameraPreviewLayer;

class CameraPreviewView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 200;
    static constexpr double cornerRadius = 16;

    // `preview` may be null: the placeholder shows.
    explicit CameraPreviewView(std::shared_ptr<CameraPreviewLayer> preview, QWidget* parent = nullptr);
    ~CameraPreviewView() override;

    bool showsPlaceholder() const { return !preview_; }
    // The frames painted so far, for tests.
    int framesShown() const { return framesShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present(CapturedImageRef frame);

    std::shared_ptr<CameraPreviewLayer> preview_;
    CapturedImageRef frame_;
    int framesShown_ = 0;
};

} // namespace tavren
