#pragma once
// Finds face rectangles in one image. Stands in for a face-rectangle request: its boxes
// follow that request's convention (normalized to the image, origin at the bottom-left
// corner, y up), so adapters on libraries with top-left boxes flip them here and nowhere else.

#include <QImage>
#include <QRectF>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tavren {

class FaceRectangleDetector {
public:
    virtual ~FaceRectangleDetector() = default;

    // The faces in `image` in the order found; empty when there are none or the image
    // cannot be examined. One caller at a time.
    virtual std::vector<QRectF> detectFaceRectangles(const QImage& image) = 0;
};

// The frontal-face Haar cascade where the opencv-data package installs it; none when the
// package is missing.
std::optional<std::filesystem::path> findFrontalFaceCascade();

// A detector running the Haar cascade in `cascadeFile` on the equalised grey image; none
// when the file is missing or is no cascade.
std::unique_ptr<FaceRectangleDetector> makeHaarFaceRectangleDetector(const std::filesystem::path& cascadeFile);

} // namespace tavren
