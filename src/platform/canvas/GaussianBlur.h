#pragma once
// Gaussian blur of a premultiplied ARGB canvas, approximated by three box blurs per axis
// (within a few percent of the true curve, at a cost independent of the radius).
// Pixels outside the image count as transparent, so edges fade out as they do when a
// picture is blurred on its own.

#include <QImage>

namespace tavren {

// Blurs `image` in place with the standard deviation `sigma` in pixels; the image ends up
// in the canvas format. A sigma below 0.5 or not finite leaves the image unchanged.
void gaussianBlur(QImage& image, double sigma);

// Blurs a picture as if it went on beyond its edges: every pixel becomes the weighted mean
// of the picture's own pixels near it, so the edges neither darken nor fade. The result is
// opaque (meant for opaque pictures such as backgrounds).
void gaussianBlurOpaque(QImage& image, double sigma);

} // namespace tavren
