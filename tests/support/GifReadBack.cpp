/*
 * Decodes a GIF with giflib and replays it as a viewer would, so that tests can compare whole
 * pictures instead of the partial rectangles stored in the file. readGif() draws each frame over a
 * canvas carried from the one before, keeps a copy, then applies the frame's disposal.
 * meanColourError() measures how far such a picture is from the expected one.
 */
#include "support/GifReadBack.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tavren::test {

namespace {

// The application block only names the extension; the count sits in the block after it, hence the
// bound i + 1. It is stored low byte first: bytes 1, 44, 1 give 44 + 256 = 300. No value means no
// such extension, which differs from a stored 0, the usual sign for endless looping.
std::optional<int> loopCountIn(const ExtensionBlock* blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
            && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = blocks[i + 1];
            if (data.ByteCount >= 3 && data.Bytes[0] == 1) {
                return data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
    }
    return std::nullopt;
}

} // namespace

DecodedGif readGif(const std::filesystem::path& path)
{
    DecodedGif result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The error is read before closing, which frees `gif`.
        ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    if (gif->ImageCount > 0) {
        // Extensions that precede the first image are attached to that image by giflib.
        result.loopCount = loopCountIn(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    }
    QImage screen(result.width, result.height, QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        GraphicsControlBlock control{};
        // A zeroed block would declare palette index 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        // A frame's own palette takes precedence over the global one.
        const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& desc = saved.ImageDesc;
        GifFrame frame;
        frame.delayCentiseconds = control.DelayTime;
        frame.disposalMode = control.DisposalMode;
        // Needed for DISPOSE_PREVIOUS, which brings back the canvas as it was before this frame
        // was drawn.
        const QImage before = screen.copy();
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = saved.RasterBits[y * desc.Width + x];
                // A skipped pixel keeps what earlier frames left there and is not counted: a 10 by
                // 10 frame with 60 transparent pixels has drawnPixels 40.
                if (index == control.TransparentColor || !map || index >= map->ColorCount) {
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                ++frame.drawnPixels;
                screen.setPixel(desc.Left + x, desc.Top + y, qRgba(c.Red, c.Green, c.Blue, 255));
            }
        }
        // Taken before disposal, which affects only what the next frame is drawn on.
        frame.image = screen.copy();
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = desc.Top; y < desc.Top + desc.Height; ++y) {
                for (int x = desc.Left; x < desc.Left + desc.Width; ++x) {
                    screen.setPixel(x, y, qRgba(0, 0, 0, 0));
                }
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            screen = before;
        }
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
}

// The mean absolute difference per colour channel, from 0 to 255. Two opaque pixels, one equal and
// one off by (3, 0, 6), give 9 / 6 = 1.5.
double meanColourError(const QImage& expected, const QImage& actual)
{
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        ADD_FAILURE() << "sizes differ";
        return 255;
    }
    double sum = 0;
    long samples = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Colour counts only where both pictures are fully opaque.
            if (qAlpha(rowA[x]) < 255 || qAlpha(rowB[x]) < 255) {
                continue;
            }
            sum += std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x]))
                 + std::abs(qBlue(rowA[x]) - qBlue(rowB[x]));
            samples += 3;
        }
    }
    // With nothing to compare the result is the worst value, so an all-transparent picture cannot
    // pass as a perfect match.
    return samples ? sum / static_cast<double>(samples) : 255;
}

} // namespace tavren::test
