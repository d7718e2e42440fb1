#pragma once
// Counting what a grab or a decoded frame shows in a rectangle, for tests that tell one
// flat colour from anything drawn over it (coding moves a flat colour by a few steps).

#include <QImage>
#include <QRect>

namespace tavren::test {

// Pixels of `rect` (clipped to the image) that differ from `rgb` (0xRRGGBB) by more than
// `tolerance` in some channel.
int pixelsUnlike(const QImage& image, const QRect& rect, unsigned rgb, int tolerance = 12);

} // namespace tavren::test
