/*
 * Searches an image for frontal faces with an OpenCV Haar cascade and returns their boxes as
 * fractions of the image, measured from its bottom-left corner. A caller first looks for an
 * installed cascade or brings its own path, then has a detector built around it; the cascade is
 * loaded once and reused by each search. Missing files and OpenCV exceptions come back as empty
 * results rather than as exceptions.
 */
#include "platform/vision/FaceRectangleDetector.h"

#include "platform/canvas/BottomLeftSpace.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <array>
#include <system_error>

namespace tavren {

namespace {

// Where Debian's opencv-data and a locally built OpenCV put their cascades.
constexpr std::array cascadeFolders{
    "/usr/share/opencv4/haarcascades",
    "/usr/local/share/opencv4/haarcascades",
    "/usr/share/opencv/haarcascades",
};
constexpr const char* frontalFaceCascade = "haarcascade_frontalface_default.xml";

// Faces narrower than a tenth of the picture's shorter side are too far from the camera to
// be the person recording; skipping them saves most of the search.
constexpr int smallestFaceDivisor = 10;
// Lower limit in pixels, for pictures so small that a tenth of their side would be less.
constexpr int smallestFaceSide = 24;

class HaarFaceRectangleDetector final : public FaceRectangleDetector {
public:
    explicit HaarFaceRectangleDetector(cv::CascadeClassifier cascade) : cascade_(std::move(cascade)) {}

    std::vector<QRectF> detectFaceRectangles(const QImage& image) override
    {
        // This also keeps the width and height used as divisors below from being zero.
        if (image.isNull()) {
            return {};
        }
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        // The Mat borrows the pixels of `grey` without copying, so `grey` must outlive it. QImage
        // pads its rows, hence the explicit row stride. The const_cast is only for the Mat
        // constructor: the equalised result goes to a Mat of its own.
        const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                           static_cast<size_t>(grey.bytesPerLine()));
        // A 1920x1080 picture gives 108; a 200x150 one gives 15, raised to 24.
        const int smallest = std::max(smallestFaceSide, std::min(grey.width(), grey.height()) / smallestFaceDivisor);
        std::vector<cv::Rect> faces;
        try {
            cv::Mat equalised;
            cv::equalizeHist(view, equalised);
            cascade_.detectMultiScale(equalised, faces, 1.1, 4, 0, cv::Size(smallest, smallest));
        } catch (const cv::Exception&) {
            return {}; // a failed search leaves this image without faces
        }

        // Doubles, because integer division would turn nearly every fraction below into 0.
        const double width = grey.width();
        const double height = grey.height();
        std::vector<QRectF> boxes;
        boxes.reserve(faces.size());
        for (const cv::Rect& face : faces) {
            // In a 200x100 image, a face at (50, 20) of 40x40 becomes (0.25, 0.2, 0.2, 0.4);
            // counted from the bottom it then spans 0.4 to 0.8.
            const QRectF topLeft(face.x / width, face.y / height, face.width / width, face.height / height);
            boxes.push_back(topLeftToBottomLeft(topLeft, 1.0));
        }
        return boxes;
    }

private:
    cv::CascadeClassifier cascade_;
};

} // namespace

std::optional<std::filesystem::path> findFrontalFaceCascade()
{
    for (const char* folder : cascadeFolders) {
        std::filesystem::path file = std::filesystem::path(folder) / frontalFaceCascade;
        std::error_code error;
        // The error_code overload turns an unreadable folder into a "no" instead of an exception,
        // so the next folder is still tried.
        if (std::filesystem::is_regular_file(file, error)) {
            return file;
        }
    }
    return std::nullopt;
}

std::unique_ptr<FaceRectangleDetector> makeHaarFaceRectangleDetector(const std::filesystem::path& cascadeFile)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(cascadeFile, error)) {
        return nullptr;
    }
    cv::CascadeClassifier cascade;
    try {
        // OpenCV can report a bad file by returning false or by throwing; both end in null, so a
        // detector is built only around a cascade that loaded.
        if (!cascade.load(cascadeFile.string()) || cascade.empty()) {
            return nullptr;
        }
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return std::make_unique<HaarFaceRectangleDetector>(std::move(cascade));
}

} // namespace tavren
