#pragma once
// Generated media for tests: frames that carry their own index, movies written with our
// writer or with the ffmpeg command line, and ffprobe queries.

#include "platform/media/AssetWriter.h"

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace tavren::test {

// An opaque BGRA frame whose index (0...255) is drawn as eight black or white bars along
// the top, readable after lossy coding; a red square marks the top-left corner and the
// rest is a gradient that moves with the index, so that encoders see motion.
QImage indexedFrame(int width, int height, int index);
// The index drawn by indexedFrame, or -1 when the bars cannot be read.
int frameIndexOf(const QImage& image);
// True when the red corner mark sits at the top-left corner of `image`.
bool redMarkAtTopLeft(const QImage& image);

struct TestMovie {
    MediaFileType type = MediaFileType::mpeg4;
    VideoSettings video;             // codec follows the type; width 0: no video
    int frames = 0;                  // written at index / expectedFrameRate
    bool audio = false;
    AudioSettings audioSettings;
    double toneHz = 440;             // audio: a sine at half scale
    MediaTime fragmentInterval{0, 1};
};

// A QuickTime movie like the recorder's: `frames` frames at `frameRate`, showing their
// index, in H.264 with the recorder's live settings, or in HEVC as recordings were made
// before.
TestMovie recordingMovie(int width, int height, int frameRate, int frames, VideoCodec codec = VideoCodec::h264);

// Writes `movie` to `path` with makeAssetWriter; fails the calling test on any error.
void writeTestMovie(const std::filesystem::path& path, const TestMovie& movie);

// A portrait photograph with one frontal face (512 x 600, the face around the middle of
// the upper half), from Debian's python-matplotlib-data package.
std::filesystem::path portraitPhotograph();

// How many whole movie fragments ('moof' boxes) the file holds.
long movieFragmentCount(const std::filesystem::path& movie);

// Runs ffmpeg quietly with `arguments` (overwriting outputs); true on success.
bool runFfmpeg(const std::string& arguments);
// Output of ffprobe -v error with `arguments` and the file.
std::string runFfprobe(const std::string& arguments, const std::filesystem::path& file);

} // namespace tavren::test
