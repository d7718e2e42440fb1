/*
 * Loads a picture file under a byte cap and decodes it no larger than needed. Stored size and
 * orientation are read before any pixels, so the edge limit and the optional covering size can
 * settle the target size that the reader applies while decoding.
 */
#include "platform/canvas/ImageFile.h"

#include "platform/canvas/Canvas.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace tavren {

QImage readImageFile(const std::filesystem::path& path, std::uint64_t maxBytes, QSize covering)
{
    const std::string bytes = readFile(path, maxBytes);
    // The array borrows the string's memory, so bytes must outlive the buffer and the reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Stored sides: a picture turned upright by a quarter turn covers the other way round.
    const QSize size = reader.size();
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        covering.transpose();
    }
    const auto scaled = [&](double scale, auto round) {
        return QSize(std::max(1, static_cast<int>(round(size.width() * scale))),
                     std::max(1, static_cast<int>(round(size.height() * scale))));
    };
    QSize decoded = size;
    const int longest = std::max(size.width(), size.height());
    if (longest > maxDecodedImageEdge) {
        decoded = scaled(static_cast<double>(maxDecodedImageEdge) / longest, [](double side) { return std::lround(side); });
    }
    if (!covering.isEmpty() && !size.isEmpty()) {
        // The larger ratio makes both sides cover: 4000x3000 for 1920x1080 gives 0.48 and 0.36,
        // hence 1920x1440. Subtracting 1e-6 stops a rounding error from turning 1920 into 1921.
        const QSize fitted = scaled(std::max(static_cast<double>(covering.width()) / size.width(),
                                             static_cast<double>(covering.height()) / size.height()),
                                    [](double side) { return std::ceil(side - 1e-6); });
        // Both sizes keep the proportions, so widths decide; a covering size above the stored one
        // never enlarges.
        if (fitted.width() < decoded.width()) {
            decoded = fitted;
        }
    }
    if (decoded != size) {
        reader.setScaledSize(decoded);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError("Couldn't decode \"" + path.string() + "\": " + reader.errorString().toStdString());
    }
    image.convertTo(canvasFormat);
    return image;
}

} // namespace tavren
