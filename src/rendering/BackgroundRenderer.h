#pragma once
// Paints the canvas the screen video sits on in exported frames: a built-in wallpaper, a
// picture file of the user's, a gradient or a solid colour, optionally blurred and darkened.
// One renderer per export frame compositor, which calls it only when its base layer must be
// rebuilt; the renderer keeps the decoded wallpaper and picture between calls, or takes them
// from a picture source (the editor's preview, which may not read files where it draws).
// Used from one thread at a time (the compositor's); loadCustomImage alone may run anywhere.

#include "models/BackgroundSettings.h"
#include "models/Color.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

// Largest picture file read as a background; anything larger is refused unread.
inline constexpr std::uint64_t maxBackgroundImageBytes = 200ull * 1024 * 1024;

// Where an image of `imageSize` goes so that it covers all of `canvas`, keeping its
// proportions; the overflow on one axis is cut evenly on both sides.
QRectF aspectFillRect(QSizeF imageSize, QSizeF canvas);

class BackgroundRenderer {
public:
    // The application's wallpaper folder among its resources.
    static std::filesystem::path builtInWallpaperFolder();

    // What a picture source knows of a file: its picture once read, and whether a read of
    // it is still under way (a picture not had yet is then drawn as nothing rather than as
    // the stand-in of a missing file).
    struct Picture {
        std::optional<QImage> image;
        bool pending = false;
    };
    using PictureSource = std::function<Picture(const std::filesystem::path& file)>;

    // Wallpapers are read from "<fileName>.jpg" in `wallpaperFolder`.
    explicit BackgroundRenderer(std::filesystem::path wallpaperFolder = builtInWallpaperFolder());

    // Takes the wallpaper and the user's picture from `source` instead of reading their files
    // here: for a caller on a thread that must not wait for a disk or a decoder.
    void setPictureSource(PictureSource source) { pictureSource_ = std::move(source); }
    // The file of the built-in wallpaper `id`; none for an unknown id.
    std::optional<std::filesystem::path> wallpaperFile(const std::string& id) const;

    // The whole background of one base layer: opaque black, then the kind of background the
    // settings choose (a wallpaper for any kind without its own drawing), then the blur.
    void draw(QImage& canvas, const BackgroundSettings& settings);

    // Each paints all of `canvas`, over what it holds.
    void drawWallpaper(QImage& canvas, const BackgroundSettings& settings);
    // Draws nothing when there is no path or the file cannot be had as a picture.
    void drawCustomImage(QImage& canvas, const BackgroundSettings& settings);
    static void drawGradient(QImage& canvas, const BackgroundSettings& settings);
    static void drawSolidColor(QImage& canvas, const BackgroundSettings& settings);
    // Blurs and darkens what the canvas holds; nothing for a blur that is not above 0.
    static void applyBlur(QImage& canvas, const BackgroundSettings& settings);
    // The blur's Gaussian standard deviation in pixels on a canvas `canvasWidth` wide, and
    // the opacity of the black veil laid over the blurred picture (0.2 at a blur of 100).
    static double blurRadius(double blur, double canvasWidth);
    static double blurDarkening(double blur);

    // Colours evenly spaced from the left edge to the right one; nothing for fewer than two.
    static void drawLinearGradient(const std::vector<Color>& colours, QImage& canvas);

    // The decoded image of the built-in wallpaper `id`, no larger than it takes to cover
    // `canvas`; none for an unknown id or a missing or unreadable resource.
    std::optional<QImage> loadWallpaperImage(const std::string& id, QSize canvas) const;

    // The picture at `path`, read only when it is a regular file of at most
    // maxBackgroundImageBytes; none (and one log line) otherwise. Safe on any thread: a
    // caller that may not block decodes on a worker and hands the result to adoptCustomImage.
    static std::optional<QImage> loadCustomImage(const std::string& path);
    // Keeps a picture decoded elsewhere as the one for `path`.
    void adoptCustomImage(const std::string& path, QImage image);
    // Forgets the decoded wallpaper and picture; the next draw reads them again.
    void clearCaches();

private:
    std::filesystem::path wallpaperFolder_;
    PictureSource pictureSource_;
    std::optional<QImage> cachedWallpaperImage_;
    std::optional<std::string> cachedWallpaperId_;
    QSize cachedWallpaperCanvas_; // the canvas size the wallpaper was decoded for
    std::optional<QImage> cachedCustomImage_;
    std::optional<std::string> cachedCustomImagePath_;
};

} // namespace tavren
