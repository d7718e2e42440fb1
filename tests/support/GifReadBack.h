#pragma once
// An animated GIF decoded with giflib, for checking what our writer put in the file.

#include <QImage>

#include <filesystem>
#include <optional>
#include <vector>

namespace tavren::test {

struct GifFrame {
    QImage image;          // what a viewer shows: Format_ARGB32, transparent pixels alpha 0
    int drawnPixels = 0;   // the pixels the frame itself sets (not transparent in it)
    int delayCentiseconds = 0;
    int disposalMode = 0;
};

struct DecodedGif {
    int width = 0;
    int height = 0;
    std::optional<int> loopCount; // from the NETSCAPE2.0 extension; none without one
    std::vector<GifFrame> frames;
};

// Decodes every frame as a viewer shows it, drawn over what the frames before left on
// screen; fails the calling test when the file cannot be decoded.
DecodedGif readGif(const std::filesystem::path& path);

// Mean absolute difference per colour channel over the pixels that are opaque in both.
double meanColourError(const QImage& expected, const QImage& actual);

} // namespace tavren::test
