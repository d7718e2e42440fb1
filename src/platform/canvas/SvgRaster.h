#pragma once
// SVG documents turned into canvas bitmaps (QtSvg).

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace tavren {

// The whole document stretched into an image of `size` (its own proportions are not kept).
// No image when the text is not a readable SVG or the size is not drawable.
std::optional<QImage> rasterizeSvg(const QByteArray& svg, QSize size);

// The document at the size it gives itself (its width and height, else its viewBox).
// No image when it cannot be read or that size is not drawable.
std::optional<QImage> rasterizeSvgAtOwnSize(const QByteArray& svg);

} // namespace tavren
