#pragma once
// Recordings whose every frame is one flat colour of its own, and a check that a picture
// made of one shows that colour out to its last row and column. A conversion or a zoom that
// misses pixels at an edge shows there as a stripe of another colour: black, the
// background, or an earlier frame's (stale pixels of a reused picture).

#include <QColor>
#include <QImage>
#include <QRect>

#include <filesystem>
#include <string>

namespace tavren::test {

// Frame `index`'s colour, far from its neighbours' in every channel that counts.
QColor flatFrameColour(int index);

// Writes `frames` frames at `frameRate` as the recorder writes the screen: H.264 with the
// live settings in a QuickTime movie, an odd size padded to even with the display size kept. Fails the
// calling test on any error.
void writeFlatRecording(const std::filesystem::path& path, int width, int height, int frameRate, int frames);

// A recording of `frames` frames written as writeFlatRecording writes it, named after its
// size: the one in $TAVREN_TEST_RECORDINGS when that folder has it (made once for a run of
// many tests, and outside the memory checker, which takes minutes to encode), else written
// into `folder` now.
std::filesystem::path flatRecording(const std::filesystem::path& folder, int width, int height, int frameRate,
                                    int frames);

// The outermost rows and columns of `inside` (whole pixels of `image`), each pixel compared
// with the colour at the middle of `inside`. A description of the first pixel off by more
// than `tolerance` in a channel, or an empty string when there is none.
std::string edgeStripe(const QImage& image, QRect inside, int tolerance);

} // namespace tavren::test
