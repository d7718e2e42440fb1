/*
 * Paints a background into a QImage in layers: black, then the chosen kind, then an optional blur
 * with a dark veil. Pictures come either from a picture source, when one is set, or from files
 * decoded here and kept until the path, wallpaper or, for wallpapers, canvas size changes. A
 * picture source bypasses those caches entirely. Read failures are logged and become an empty
 * result, so a draw falls back to a gradient or leaves the canvas as it was.
 */
#include "rendering/BackgroundRenderer.h"

#include "models/BuiltInWallpaper.h"
#include "platform/AppResources.h"
#include "platform/Logger.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/GaussianBlur.h"
#include "platform/canvas/ImageFile.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr Logger logger("BackgroundRenderer");

// Our own wallpapers are a few megabytes; this only bounds a damaged resource folder.
constexpr std::uint64_t maxWallpaperBytes = 64ull * 1024 * 1024;

const Color fallbackGradientLeft{0.2, 0.4, 0.8, 1.0};
const Color fallbackGradientRight{0.5, 0.2, 0.7, 1.0};
const Color fallbackSolidColor{0.1, 0.1, 0.18, 1.0};

// Blurs are given for a picture 1280 units wide.
constexpr double referenceWidth = 1280.0;
// The blurred picture is zoomed by this much about its centre, so that the soft rim the blur
// leaves at the edges falls outside the canvas.
constexpr double blurZoom = 1.1;
constexpr double darkeningPerBlur = 0.002;

QColor qColor(const Color& colour)
{
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green), static_cast<float>(colour.blue),
                            static_cast<float>(colour.alpha));
}

// Texts that don't parse are left out, so the result can be shorter than the input; drawGradient
// checks the length for that reason.
std::vector<Color> parsedColours(const std::vector<std::string>& texts)
{
    std::vector<Color> colours;
    for (const auto& text : texts) {
        if (const auto colour = parseHexColor(text)) {
            colours.push_back(*colour);
        }
    }
    return colours;
}

void drawAspectFill(QImage& canvas, const QImage& image)
{
    QPainter painter(&canvas);
    setHighQualityHints(painter);
    painter.drawImage(aspectFillRect(image.size(), canvas.size()), image);
}

} // namespace

// Compares the proportions to find the axis that overflows. An image of 2000 by 1000 on a canvas
// of 1000 by 1000 has aspect 2 against 1, so it keeps the full height and gets the rectangle -500,
// 0, 2000, 1000, losing 500 on each side. Both heights must be above zero.
QRectF aspectFillRect(QSizeF imageSize, QSizeF canvas)
{
    const double width = canvas.width();
    const double height = canvas.height();
    const double aspect = imageSize.width() / imageSize.height();
    if (aspect > width / height) {
        return {(width - height * aspect) / 2, 0, height * aspect, height};
    }
    return {0, (height - width / aspect) / 2, width, width / aspect};
}

std::filesystem::path BackgroundRenderer::builtInWallpaperFolder()
{
    return applicationResourceFolder("Wallpapers");
}

BackgroundRenderer::BackgroundRenderer(std::filesystem::path wallpaperFolder) : wallpaperFolder_(std::move(wallpaperFolder)) {}

// The remembered canvas size can stay, because without an id the next wallpaper draw loads again
// anyway.
void BackgroundRenderer::clearCaches()
{
    cachedWallpaperImage_.reset();
    cachedWallpaperId_.reset();
    cachedCustomImage_.reset();
    cachedCustomImagePath_.reset();
}

void BackgroundRenderer::draw(QImage& canvas, const BackgroundSettings& settings)
{
    if (canvas.isNull()) {
        return;
    }
    // Needed because a custom image without a path, or a picture still pending, draws nothing; the
    // canvas would otherwise keep its former content.
    canvas.fill(Qt::black);
    switch (settings.backgroundType) {
    case BackgroundType::gradient:
        drawGradient(canvas, settings);
        break;
    case BackgroundType::color:
        drawSolidColor(canvas, settings);
        break;
    case BackgroundType::image:
        drawCustomImage(canvas, settings);
        break;
    case BackgroundType::wallpaper:
        drawWallpaper(canvas, settings);
        break;
    }
    // Comes last because the blur works on the pixels already painted.
    if (settings.blur > 0) {
        applyBlur(canvas, settings);
    }
}

void BackgroundRenderer::drawWallpaper(QImage& canvas, const BackgroundSettings& settings)
{
    if (pictureSource_) {
        const std::optional<std::filesystem::path> file = wallpaperFile(settings.selectedWallpaper);
        // An unknown id gives a picture that is neither present nor pending, so it ends in the
        // fallback gradient like a missing file. A pending one leaves the canvas alone, which
        // avoids a flash of the gradient before the picture arrives.
        const Picture picture = file ? pictureSource_(*file) : Picture{};
        if (picture.image) {
            drawAspectFill(canvas, *picture.image);
        } else if (!picture.pending) {
            drawLinearGradient({fallbackGradientLeft, fallbackGradientRight}, canvas);
        }
        return;
    }
    // The canvas size is part of the key because the wallpaper is decoded to suit it; reusing a
    // small decode on a larger canvas would look soft. A failed load leaves no image, so the next
    // draw tries again.
    if (!cachedWallpaperId_ || *cachedWallpaperId_ != settings.selectedWallpaper || !cachedWallpaperImage_ ||
        cachedWallpaperCanvas_ != canvas.size()) {
        cachedWallpaperImage_ = loadWallpaperImage(settings.selectedWallpaper, canvas.size());
        cachedWallpaperId_ = settings.selectedWallpaper;
        cachedWallpaperCanvas_ = canvas.size();
    }
    if (!cachedWallpaperImage_) {
        drawLinearGradient({fallbackGradientLeft, fallbackGradientRight}, canvas);
        return;
    }
    drawAspectFill(canvas, *cachedWallpaperImage_);
}

void BackgroundRenderer::drawCustomImage(QImage& canvas, const BackgroundSettings& settings)
{
    if (!settings.customImagePath) {
        return;
    }
    const std::string& path = *settings.customImagePath;
    if (pictureSource_) {
        if (const Picture picture = pictureSource_(path); picture.image) {
            drawAspectFill(canvas, *picture.image);
        }
        return;
    }
    // The size is not compared here, since custom pictures are decoded without regard to the
    // canvas. A picture handed to adoptCustomImage for this path is found here and spares the
    // read.
    if (!cachedCustomImagePath_ || *cachedCustomImagePath_ != path || !cachedCustomImage_) {
        cachedCustomImage_ = loadCustomImage(path);
        cachedCustomImagePath_ = path;
    }
    if (cachedCustomImage_) {
        drawAspectFill(canvas, *cachedCustomImage_);
    }
}

void BackgroundRenderer::drawGradient(QImage& canvas, const BackgroundSettings& settings)
{
    std::vector<Color> colours = parsedColours(settings.customGradientColors);
    // One usable colour makes no gradient, so the preset replaces the custom list as a whole
    // instead of filling it up.
    if (colours.size() < 2) {
        colours = parsedColours(gradientPresetColors(settings.gradientPreset));
    }
    drawLinearGradient(colours, canvas);
}

void BackgroundRenderer::drawSolidColor(QImage& canvas, const BackgroundSettings& settings)
{
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), qColor(parseHexColor(settings.solidColor).value_or(fallbackSolidColor)));
}

void BackgroundRenderer::drawLinearGradient(const std::vector<Color>& colours, QImage& canvas)
{
    if (colours.size() < 2 || canvas.isNull()) {
        return;
    }
    const double middle = canvas.height() / 2.0;
    QLinearGradient gradient(0, middle, canvas.width(), middle);
    gradient.setSpread(QGradient::PadSpread);
    // Dividing by the last index puts the outer colours exactly on the edges: three colours land
    // at 0, 0.5 and 1. The check for two colours above keeps this from being zero.
    const double last = static_cast<double>(colours.size() - 1);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        gradient.setColorAt(static_cast<double>(i) / last, qColor(colours[i]));
    }
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), gradient);
}

// Enlarges a copy, blurs it and copies its middle back at the original scale. A canvas of 1920 by
// 1080 gives a copy of 2112 by 1188, of which the part starting at 96, 54 is used.
void BackgroundRenderer::applyBlur(QImage& canvas, const BackgroundSettings& settings)
{
    const double radius = blurRadius(settings.blur, canvas.width());
    if (!(radius > 0) || canvas.isNull()) {
        return;
    }
    const QSizeF zoomed = QSizeF(canvas.size()) * blurZoom;
    const QSize workSize(static_cast<int>(std::ceil(zoomed.width())), static_cast<int>(std::ceil(zoomed.height())));
    // A size that can't be drawn leaves the canvas sharp and without the veil.
    if (!isDrawableCanvasSize(workSize)) {
        return;
    }
    QImage work = canvas.scaled(workSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    gaussianBlurOpaque(work, radius);
    const QPointF cut((workSize.width() - canvas.width()) / 2.0, (workSize.height() - canvas.height()) / 2.0);
    QPainter painter(&canvas);
    setHighQualityHints(painter);
    // Source mode replaces the sharp pixels instead of blending over them; the mode must then go
    // back to SourceOver, or the veil would replace the picture with translucent black.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(canvas.rect()), work, QRectF(cut, QSizeF(canvas.size())));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double darkening = std::clamp(blurDarkening(settings.blur), 0.0, 1.0);
    painter.fillRect(canvas.rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(darkening)));
}

// Scales with the canvas so that the blur looks alike at every size: a blur of 100 gives 50 at a
// width of 1280 and 75 at 1920.
double BackgroundRenderer::blurRadius(double blur, double canvasWidth)
{
    return canvasWidth / referenceWidth * 0.5 * blur;
}

double BackgroundRenderer::blurDarkening(double blur)
{
    return blur * darkeningPerBlur;
}

std::optional<std::filesystem::path> BackgroundRenderer::wallpaperFile(const std::string& id) const
{
    const BuiltInWallpaper* wallpaper = BuiltInWallpaper::find(id);
    if (!wallpaper) {
        return std::nullopt;
    }
    return wallpaperFolder_ / (wallpaper->fileName + ".jpg");
}

std::optional<QImage> BackgroundRenderer::loadWallpaperImage(const std::string& id, QSize canvas) const
{
    const std::optional<std::filesystem::path> file = wallpaperFile(id);
    if (!file) {
        logger.warning("No built-in wallpaper " + id);
        return std::nullopt;
    }
    try {
        return readImageFile(*file, maxWallpaperBytes, canvas);
    } catch (const FileError& error) {
        logger.error("Couldn't load wallpaper " + id + ": " + error.what());
        return std::nullopt;
    }
}

std::optional<QImage> BackgroundRenderer::loadCustomImage(const std::string& path)
{
    try {
        return readImageFile(path, maxBackgroundImageBytes);
    } catch (const FileError& error) {
        logger.error("Couldn't load background image: " + std::string(error.what()));
        return std::nullopt;
    }
}

void BackgroundRenderer::adoptCustomImage(const std::string& path, QImage image)
{
    // A null image is ignored, which keeps the picture held before.
    if (image.isNull()) {
        return;
    }
    cachedCustomImage_ = std::move(image);
    cachedCustomImagePath_ = path;
}

} // namespace tavren
