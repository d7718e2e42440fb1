/*
 * Finds pointer artwork by name and rounded-down size in imageCache_, and on a miss reads the
 * file, checks that it is UTF-8 and rasterises it. Rendering first asks for a square directly. If
 * that fails, the text is rewritten with a fitted width and height and rendered at the size it
 * then states. Only successful images enter the cache.
 */
#include "rendering/SVGCursorLoader.h"

#include "platform/AppResources.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"
#include "platform/canvas/SvgRaster.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

constexpr Logger logger("SVGCursorLoader");

// Pointer artwork is a few kilobytes; anything near this is not ours.
constexpr std::uint64_t maxSvgBytes = 4 * 1024 * 1024;

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A width or height attribute standing on its own, not the end of a longer name such as
// stroke-width.
QRegularExpression attributePattern(const QString& name, const QString& value)
{
    return QRegularExpression(QStringLiteral("(?<![\\w:-])") + name + QStringLiteral("\\s*=\\s*\"") + value + QStringLiteral("\""));
}

// The document's own width and height: the viewBox's last two numbers, else its width and
// height attributes; whatever cannot be read counts as `size`.
std::pair<double, double> ownSize(const QString& text, double size)
{
    static const QRegularExpression viewBox(QStringLiteral("viewBox\\s*=\\s*\"([^\"]+)\""));
    const auto box = viewBox.match(text);
    if (box.hasMatch()) {
        // A viewBox of "0 0 32 48" yields 32 and 48; with fewer than four parts the document
        // counts as square.
        const QStringList parts = box.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (parts.size() < 4) {
            return {size, size};
        }
        const auto width = readNumber(parts[2]);
        const auto height = readNumber(parts[3]);
        if (!width || !height) {
            return {size, size};
        }
        return {*width, *height};
    }
    const auto attribute = [&](const QString& name) {
        // Only plain digits between the quotes match, so "32px" or "100%" falls back to size.
        const auto match = attributePattern(name, QStringLiteral("(\\d+)")).match(text);
        return match.hasMatch() ? readNumber(match.captured(1)).value_or(size) : size;
    };
    return {attribute(QStringLiteral("width")), attribute(QStringLiteral("height"))};
}

// Fits the longer side to size and scales the other by the aspect ratio. A 32 by 48 document at
// size 64 has an aspect of about 0.67 and becomes 42 by 64 after truncation. A zero height makes
// the aspect infinite or not a number, which ends in a zero side.
QByteArray withFittedSize(const QByteArray& svg, double size)
{
    QString text = QString::fromUtf8(svg);
    const auto [width, height] = ownSize(text, size);
    const double aspect = width / height;
    const double newWidth = aspect > 1 ? size : size * aspect;
    const double newHeight = aspect > 1 ? size / aspect : size;
    // Truncation of a value that is not a number, or beyond int, is undefined: such a
    // document gets an empty size, which renders nothing.
    const auto whole = [](double value) {
        return std::isfinite(value) ? QString::number(static_cast<long long>(std::clamp(value, 0.0, 1e9))) : QStringLiteral("0");
    };
    text.replace(attributePattern(QStringLiteral("width"), QStringLiteral("[^\"]*")), QStringLiteral("width=\"%1\"").arg(whole(newWidth)));
    text.replace(attributePattern(QStringLiteral("height"), QStringLiteral("[^\"]*")), QStringLiteral("height=\"%1\"").arg(whole(newHeight)));
    return text.toUtf8();
}

} // namespace

SVGCursorLoader::SVGCursorLoader(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SVGCursorLoader::builtInCursorFolder()
{
    return applicationResourceFolder("Cursors");
}

SVGCursorLoader& SVGCursorLoader::shared()
{
    // Built on the first call, so the resource folder is looked up once and the cache lasts until
    // the program ends.
    static SVGCursorLoader loader(builtInCursorFolder());
    return loader;
}

std::optional<QImage> SVGCursorLoader::image(const std::string& name, double size)
{
    // This must come before the clamp, which would pass NaN through to the integer conversion
    // below, where the result is undefined. An infinite size needs no such check, as the clamp
    // brings it to a bound.
    if (std::isnan(size)) {
        logger.warning("No size for " + name);
        return std::nullopt;
    }
    const double bounded = std::clamp(size, 1.0, maxCursorRasterEdge);
    // Cuts off the fraction just as renderSVG does for its edge, so the key names the edge
    // actually requested: 47.9 gives "-47", and 5000 gives "-2048".
    const std::string key = name + "-" + std::to_string(static_cast<int>(bounded));
    if (const auto cached = imageCache_.find(key); cached != imageCache_.end()) {
        return cached->second;
    }
    const auto path = folder_ / (name + ".svg");
    QByteArray svg;
    try {
        const std::string bytes = readFile(path, maxSvgBytes);
        svg = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } catch (const FileError& error) {
        logger.error("Couldn't read cursor " + name + ": " + error.what());
        return std::nullopt;
    }
    if (!isUtf8(svg)) {
        logger.error("Cursor " + name + " is not UTF-8 text");
        return std::nullopt;
    }
    auto image = renderSVG(svg, bounded);
    if (!image) {
        logger.error("Couldn't render cursor " + name);
        return std::nullopt;
    }
    // Failures return before this point, so a later request for the same name reads the file and
    // logs again.
    imageCache_.emplace(key, *image);
    return image;
}

std::optional<QImage> SVGCursorLoader::renderSVG(const QByteArray& svg, double size)
{
    // Stricter than image(), which has already bounded its size: a direct caller passing infinity
    // gets no image rather than one at the largest edge.
    if (!std::isfinite(size)) {
        return std::nullopt;
    }
    const double bounded = std::clamp(size, 1.0, maxCursorRasterEdge);
    const int edge = static_cast<int>(bounded);
    // The square request uses the text untouched; the rewrite below is reached only when it yields
    // no image.
    if (auto image = rasterizeSvg(svg, QSize(edge, edge))) {
        return image;
    }
    return rasterizeSvgAtOwnSize(withFittedSize(svg, bounded));
}

} // namespace tavren
