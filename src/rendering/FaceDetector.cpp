/*
 * Finds the face to centre the camera on, in a single image or throughout a recording. For a
 * recording, frames are decoded at a reduced size and sampled at a fixed step, each goes through
 * detectFace, and the results are smoothed into a FaceTrack. computeFaceTrack wraps this in a
 * cancellable task. Without a detector both searches return nothing.
 */
#include "rendering/FaceDetector.h"

#include "platform/Logger.h"
#include "platform/media/MediaError.h"
#include "rendering/SequentialFrameReader.h"

#include <mutex>
#include <string>
#include <vector>

namespace tavren {

namespace {

constexpr Logger logger("FaceDetector");

constexpr double samplingStep = 0.125;
const QSizeF decodeSize(640, 360);

void logReadFailure(const std::string& description)
{
    logger.info("Couldn't read the camera recording: " + description);
}

std::unique_ptr<FaceRectangleDetector> cascadeDetector(const std::optional<std::filesystem::path>& cascadeFile)
{
    std::unique_ptr<FaceRectangleDetector> detector;
    if (cascadeFile) {
        detector = makeHaarFaceRectangleDetector(*cascadeFile);
    }
    // Covers both a missing cascade path and a file from which no detector could be made. The
    // once_flag limits the warning to one per process, however many detectors are built.
    if (!detector) {
        static std::once_flag reported;
        std::call_once(reported, [] {
            logger.warning("No usable frontal-face cascade (package opencv-data); "
                     "the camera stays centred");
        });
    }
    return detector;
}

} // namespace

FaceDetector::FaceDetector() : FaceDetector(findFrontalFaceCascade()) {}

FaceDetector::FaceDetector(const std::optional<std::filesystem::path>& cascadeFile)
    : detector_(cascadeDetector(cascadeFile))
{
}

FaceDetector::FaceDetector(std::unique_ptr<FaceRectangleDetector> detector) : detector_(std::move(detector)) {}

std::optional<QPointF> FaceDetector::detectFace(const QImage& image) const
{
    if (!detector_) {
        return std::nullopt;
    }
    const std::vector<QRectF> boxes = detector_->detectFaceRectangles(image);
    const QRectF* largest = nullptr;
    for (const QRectF& box : boxes) {
        // The strict comparison keeps the first box when two have equal areas.
        if (!largest || box.width() * box.height() > largest->width() * largest->height()) {
            largest = &box;
        }
    }
    if (!largest) {
        return std::nullopt;
    }
    // The vertical fraction is flipped: a box centred at y 0.7 gives 0.3.
    return QPointF(largest->center().x(), 1.0 - largest->center().y());
}

std::optional<FaceTrack> FaceDetector::trackFaces(const std::filesystem::path& path,
                                                  std::stop_token cancellation) const
{
    if (!detector_) {
        return std::nullopt; // nothing could be found: spare the decoding
    }
    std::vector<double> times;
    std::vector<std::optional<QPointF>> raw;
    try {
        const std::unique_ptr<SequentialFrameReader> reader = SequentialFrameReader::create(path, decodeSize);
        if (!reader) {
            return std::nullopt;
        }
        const double duration = reader->duration().seconds();
        // The negated form also turns away a NaN duration, with which the sampling could not be
        // planned.
        if (!(duration > 0)) {
            return std::nullopt;
        }
        for (double t = 0;; t += samplingStep) {
            // Checked before each decode, so a cancelled run stops within one sample and discards
            // what it has gathered.
            if (cancellation.stop_requested()) {
                return std::nullopt;
            }
            const std::optional<QImage> frame = reader->frame(MediaTime::fromSeconds(t));
            times.push_back(t);
            // A sample with no frame or no face still gets an empty entry, which keeps raw the
            // same length as times and the gap visible to the smoothing.
            raw.push_back(frame ? detectFace(*frame) : std::nullopt);
            // Time 0 is always sampled, and later samples lie strictly before the end: a duration
            // of 0.3 s gives 0, 0.125 and 0.25.
            if (!(duration > t + samplingStep)) {
                break;
            }
        }
    } catch (const MediaError& error) {
        // A read error partway through drops the samples already taken instead of returning a
        // shortened track.
        logReadFailure(error.what());
        return std::nullopt;
    }
    return FaceTrack::smoothed(times, raw);
}

std::shared_ptr<FaceTrackTask> FaceDetector::computeFaceTrack(std::filesystem::path path,
                                                              FaceTrackTask::Completion completion,
                                                              Factory makeDetector)
{
    // The task's function owns the path and the factory, so neither depends on the caller's
    // variables. The detector is built when that function runs and lives until trackFaces returns.
    return FaceTrackTask::start(
        [path = std::move(path), makeDetector = std::move(makeDetector)](std::stop_token cancellation) {
            return makeDetector().trackFaces(path, std::move(cancellation));
        },
        std::move(completion));
}

} // namespace tavren
