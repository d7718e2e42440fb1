#include "platform/canvas/ImageFile.h"

#include "platform/canvas/Canvas.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace tavren {

QImage readImageFile(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    const std::string bytes = readFile(path, maxBytes);
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const int longest = std::max(size.width(), size.height());
    if (longest > maxDecodedImageEdge) {
        const double scale = static_cast<double>(maxDecodedImageEdge) / longest;
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                                   std::max(1, static_cast<int>(std::lround(size.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError("Couldn't decode \"" + path.string() + "\": " + reader.errorString().toStdString());
    }
    image.convertTo(canvasFormat);
    return image;
}

} // namespace tavren
