#pragma once
// Turns the pointer artwork (SVG files) into images of a requested pixel size. Every
// rendered size is kept for as long as the loader lives, so each file is rasterised once per
// whole-number size. Used from the main thread only.

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavren {

// Largest edge of a rasterised pointer. Sizes come from settings that are never clamped;
// anything larger is rasterised at this edge (and may still be drawn larger).
inline constexpr double maxCursorRasterEdge = 2048;

class SVGCursorLoader {
public:
    // Loads "<name>.svg" from `folder`.
    explicit SVGCursorLoader(std::filesystem::path folder);

    // The "Cursors" folder of the application's resources.
    static std::filesystem::path builtInCursorFolder();
    // The application's instance, reading that folder; main thread only.
    static SVGCursorLoader& shared();

    // The artwork `name` rendered at size x size pixels. Requests share one entry per whole
    // number (47.2 and 47.9 both use the entry of 47; the first request decides the image).
    // No image, and a log line, for a missing or unreadable file or a size that is not a
    // number; sizes below 1 or above maxCursorRasterEdge are brought within those bounds.
    std::optional<QImage> image(const std::string& name, double size);

    // SVG text rendered into a square of size x size pixels. Text that cannot be read is read
    // once more with its width and height attributes replaced by the size fitted to the
    // document's own proportions; that reading, at its own size, is then the answer.
    static std::optional<QImage> renderSVG(const QByteArray& svg, double size);

private:
    std::filesystem::path folder_;
    std::unordered_map<std::string, QImage> imageCache_;
};

} // namespace tavren
