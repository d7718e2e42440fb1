#pragma once
// Writes one media file from BGRA frames and float audio with media time stamps:
// converts (BGRA to YUV directly, libswscale where frames are scaled, libswresample),
// encodes (libx264, libx265 or a graphics device's encoder through VA-API; aac) and muxes
// (libavformat). Made by makeAssetWriter(path, type).
//
// Calling order, as recorders and the export use it:
//   auto writer = makeAssetWriter(path, MediaFileType::quickTimeMovie);   // throws MediaError
//   writer->setMovieFragmentInterval(MediaTime{10, 1});                  // movies written while recording
//   VideoSettings video{...};
//   if (!writer->canAddInput(video)) ...;                                // or canApplySettings()
//   const AssetWriter::Input screen = writer->addInput(video);
//   writer->startWriting();                                              // false: see error()
//   writer->startSession(MediaTime::zero());
//   while (...) if (writer->isReadyForMoreMediaData(screen)) writer->appendVideoFrame(screen, frame, time);
//   writer->endSession(stopTime);                                        // optional
//   writer->markAsFinished(screen);
//   writer->finishWriting();                                             // blocks until the file is complete
// or writer->cancelWriting() at any point (removes the partial file).
//
// Threads: one thread appends to one writer at a time (each recorder does so on its own
// queue). Appends convert the caller's pixels or samples at once, so the caller may reuse
// its buffer when append returns; encoding and muxing run on the writer's own thread.
// isReadyForMoreMediaData() turns false while that thread is behind; real-time callers
// drop the sample then, others wait and retry.
//
// Files: QuickTime movies carry H.264 (tagged 'avc1') or HEVC (tagged 'hvc1') and AAC;
// with a fragment interval they are written as movie fragments, so a crash or power loss
// leaves a file that plays up to its last complete fragment. A write that fails half-way
// (a full disk) cuts the file back to its last whole fragment (see MovieBoxes.h). M4A files carry one AAC track.
// MPEG-4 files carry H.264 (High profile) and are laid out with the index at the front
// when finished.
//
// Encoders: a graphics device's encoder costs the processor next to nothing, so the
// devices in VideoSettings::hardwareDevices are tried first, when writing starts; the
// software encoder of the settings' codec takes over when none of them opens.
//
// Odd frame sizes: 4:2:0 video needs even sides, so an odd width or height is encoded one
// pixel larger, repeating the last column or row. Callers append frames of the size they
// asked for and never see the padding; readers see the even size.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace tavren {

enum class MediaFileType { quickTimeMovie, appleM4A, mpeg4 };
enum class VideoCodec { hevc, h264 };

struct VideoSettings {
    VideoCodec codec = VideoCodec::h264; // of the software encoder
    int width = 0;  // pixels; the size appended frames have (larger ones are scaled to it)
    int height = 0;
    // Bits per second; 0 or less: the encoder's choice. The average the encoder aims at,
    // or for a live source the ceiling it stays under.
    std::int64_t averageBitRate = 0;
    int expectedFrameRate = 30;        // frames per second the source delivers
    int maxKeyFrameInterval = 0;       // frames between key frames; 0: one per second
    bool allowFrameReordering = true;  // B-frames; off gives the lowest latency
    std::optional<std::string> profileLevel; // e.g. "high" for H.264; absent: High / Main
    AffineTransform transform;         // stored as the track's display matrix
    // Converted frames that may wait for the encoder before the input reports itself busy.
    // 0: about 64 MB worth, so that a live source loses no frame while the encoder stalls
    // briefly; a source that waits for the input needs only a few.
    int maxPendingFrames = 0;
    // A live source (a recording): encoded with settings for screen content that keep up
    // on two cores, at constant quality held under averageBitRate, so a still screen costs
    // few bits while moving content gets up to the whole rate.
    bool liveSource = false;
    // VA-API render nodes (e.g. /dev/dri/renderD128) whose encoders are tried in order
    // before the software one: on each HEVC, where the file type carries it, then H.264.
    std::vector<std::filesystem::path> hardwareDevices;
    bool operator==(const VideoSettings&) const = default;
};

struct AudioSettings {
    int sampleRate = 48000;  // of the encoded track; appended audio is resampled to it
    int channels = 2;        // 1 or 2
    std::int64_t bitRate = 0; // bits per second; 0: the encoder's choice
    bool operator==(const AudioSettings&) const = default;
};

// Interleaved 32-bit float samples as a recorder delivers them.
struct AudioSamples {
    const float* data = nullptr; // frames × channels values
    int frames = 0;
    int channels = 1;
    int sampleRate = 48000;
};

// BGRA pixels (bytes blue, green, red, alpha; Qt's ARGB32 on little-endian machines).
struct BgraFrame {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
};

class AssetWriter {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };
    using Input = int; // handle returned by addInput

    virtual ~AssetWriter() = default;

    virtual const std::filesystem::path& outputPath() const = 0;
    virtual MediaFileType fileType() const = 0;

    // Movie fragments of this length: once it has passed, the fragment is cut at the next
    // encoded sample of any track and pushed to the disk. Video in fragments also gets a
    // key frame once maxKeyFrameInterval frames' time at expectedFrameRate has passed,
    // whatever rate frames come at. Before startWriting.
    virtual void setMovieFragmentInterval(MediaTime interval) = 0;

    // Whether the file type and the encoders accept these settings.
    virtual bool canApplySettings(const VideoSettings& settings) const = 0;
    virtual bool canApplySettings(const AudioSettings& settings) const = 0;
    // canApplySettings, and the writer has not started and has no input of that kind yet.
    virtual bool canAddInput(const VideoSettings& settings) const = 0;
    virtual bool canAddInput(const AudioSettings& settings) const = 0;
    // Throws MediaError when canAddInput is false.
    virtual Input addInput(const VideoSettings& settings) = 0;
    virtual Input addInput(const AudioSettings& settings) = 0;

    // Opens the encoders and the file. False (status failed, error() set) when it cannot.
    virtual bool startWriting() = 0;
    // Samples before `time` are dropped; the file's time line starts at `time`.
    virtual void startSession(MediaTime time) = 0;
    // The file ends at `time`: the last frame lasts until then, later samples are dropped.
    virtual void endSession(MediaTime time) = 0;

    virtual bool isReadyForMoreMediaData(Input input) const = 0;
    // False when the sample is refused: not writing, no session, a time not after the
    // previous frame's, a wrong input, or a failed writer (then status() is failed).
    virtual bool appendVideoFrame(Input input, const BgraFrame& frame, MediaTime time) = 0;
    // `image` in Format_ARGB32, Format_ARGB32_Premultiplied or Format_RGB32.
    virtual bool appendVideoFrame(Input input, const QImage& image, MediaTime time) = 0;
    // Audio is laid out by time: a gap before `time` is filled with silence, samples that
    // overlap audio already written are dropped.
    virtual bool appendAudio(Input input, const AudioSamples& samples, MediaTime time) = 0;
    virtual void markAsFinished(Input input) = 0;

    // Flushes the encoders and completes the file. Blocks; true when status() is completed.
    // After a failure it returns once the file is as the failure leaves it.
    virtual bool finishWriting() = 0;
    // Stops writing and removes the partial file. Nothing when completed or failed.
    virtual void cancelWriting() = 0;

    virtual Status status() const = 0;
    // Description of the failure when status() is failed, else empty.
    virtual std::string error() const = 0;
};

// The writer for `path` and `type`. Throws MediaError when the file type has no muxer here
// or the path is not writable (the folder is missing or read-only).
std::unique_ptr<AssetWriter> makeAssetWriter(const std::filesystem::path& path, MediaFileType type);

} // namespace tavren
