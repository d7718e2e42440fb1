/*
 * Turns SVG files into tinted or full-colour pixmaps. pixmap() is the centre of the tinted path:
 * it looks for a finished image in its cache, else takes a parsed renderer, draws the shape and
 * recolours it; paint() and icon() both build on it. The parsed renderers and the finished images
 * sit in two static caches that fill on demand and are never emptied. colouredIcon() goes past
 * both caches and keeps the file's own colours.
 */
#include "ui/kit/Icons.h"

#include "platform/AppResources.h"
#include "platform/DebugLog.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace tavren::icons {

namespace {

// The size is in device pixels, so 16 at 2x and 32 at 1x share an entry. Opaque white "mic.fill"
// at that size gives "mic.fill|32x32|ffffffff".
QString cacheKey(std::string_view name, QSize pixels, const QColor& color)
{
    return QStringLiteral("%1|%2x%3|%4")
        .arg(QString::fromUtf8(name.data(), qsizetype(name.size())))
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(color.rgba(), 8, 16);
}

// Renderers are parsed once per name; a missing file is remembered as null.
QSvgRenderer* renderer(std::string_view name)
{
    // std::less<> lets find take the string_view without building a string.
    static std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> renderers;
    if (const auto found = renderers.find(name); found != renderers.end()) {
        return found->second.get();
    }
    std::unique_ptr<QSvgRenderer> loaded;
    if (const auto file = iconFile(name)) {
        loaded = std::make_unique<QSvgRenderer>(QString::fromStdString(file->string()));
        // A file that does not parse is treated like a missing one.
        if (!loaded->isValid()) {
            loaded.reset();
        }
    }
    // The null stored below answers later lookups, so a name is logged here only once.
    if (!loaded) {
        debugLog("[Icons] No icon named " + std::string(name));
    }
    return renderers.emplace(std::string(name), std::move(loaded)).first->second.get();
}

} // namespace

std::optional<std::filesystem::path> iconFile(std::string_view name)
{
    const auto file = applicationResourceFolder("Icons") / (std::string(name) + ".svg");
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // icon.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

QPixmap pixmap(std::string_view name, QSize logicalSize, const QColor& color, qreal devicePixelRatio)
{
    // Rounding up keeps fractional scales from losing a pixel: 15 at 1.25 is 18.75, so 19 pixels
    // are drawn.
    const QSize pixels(int(std::ceil(logicalSize.width() * devicePixelRatio)),
                       int(std::ceil(logicalSize.height() * devicePixelRatio)));
    if (pixels.isEmpty()) {
        return {};
    }
    // Images, not pixmaps: the cache outlives the application object at exit.
    static QHash<QString, QImage> cache;
    const QString key = cacheKey(name, pixels, color);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        QPixmap cached = QPixmap::fromImage(found.value());
        // The ratio is not part of the key, so it is set on each pixmap handed out and not on the
        // cached image.
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }
    QSvgRenderer* svg = renderer(name);
    if (!svg) {
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is cached and moved from.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keep the drawing's proportions inside the requested box.
        QSizeF drawn = svg->defaultSize().toSizeF().scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        // A drawing of 10x20 in a box of 32x32 scales to 16x32 and starts at x = 8.
        const QRectF target(QPointF((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2),
                            drawn);
        svg->render(&painter, target);
        // The files are drawn in black; the tint replaces the colour and keeps the coverage.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    // The cached copy shares the pixel data, so moving `image` away below leaves the entry intact.
    cache.insert(key, image);
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize logical(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    const QPixmap image = pixmap(name, logical, color, ratio);
    if (image.isNull()) {
        return;
    }
    // Rounding up can make the image slightly larger than `rect`, so its real size is used for
    // centring: 19 pixels at 1.25 are 15.2 wide and start 0.1 before a rect of 15.
    const QSizeF size = image.deviceIndependentSize();
    painter.drawPixmap(QPointF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2), image);
}

QIcon icon(std::string_view name, const QColor& color)
{
    QIcon result;
    for (const int side : {16, 24, 32}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap image = pixmap(name, QSize(side, side), color, ratio);
            if (!image.isNull()) {
                result.addPixmap(image);
            }
        }
    }
    return result;
}

namespace {

// `name` drawn in its own colours at each of `sides` (logical pixels) at 1x and 2x.
QIcon colouredIcon(std::string_view name, std::initializer_list<int> sides)
{
    QIcon result;
    const auto file = iconFile(name);
    if (!file) {
        debugLog("[Icons] No icon named " + std::string(name));
        return result;
    }
    // Each call parses the file and draws every size anew.
    QSvgRenderer svg(QString::fromStdString(file->string()));
    for (const int side : sides) {
        for (const qreal ratio : {1.0, 2.0}) {
            const int pixels = int(std::ceil(side * ratio));
            QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The drawing is stretched to the square whatever its proportions, unlike in pixmap(),
            // so these files need to be square to keep their shape.
            svg.render(&painter, QRectF(0, 0, pixels, pixels));
            // The painter must let go of the image before it is moved into the pixmap.
            painter.end();
            QPixmap made = QPixmap::fromImage(std::move(image));
            made.setDevicePixelRatio(ratio);
            result.addPixmap(made);
        }
    }
    return result;
}

} // namespace

QIcon trayIcon()
{
    return colouredIcon("MenuBarIcon", {16, 22, 24, 32, 48});
}

QIcon applicationIcon()
{
    return colouredIcon("AppIcon", {16, 32, 48, 64, 128, 256});
}

} // namespace tavren::icons
