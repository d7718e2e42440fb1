/*
 * Counts the pixels in a rectangle that stray from one flat colour, comparing each channel on its
 * own.
 */
#include "support/PixelCount.h"

#include <cstdlib>

namespace tavren::test {

int pixelsUnlike(const QImage& image, const QRect& rect, unsigned rgb, int tolerance)
{
    // A rectangle wholly outside the image leaves an empty area, and the count is 0.
    const QRect area = rect.intersected(image.rect());
    const int red = static_cast<int>((rgb >> 16) & 0xff);
    const int green = static_cast<int>((rgb >> 8) & 0xff);
    const int blue = static_cast<int>(rgb & 0xff);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // With tolerance 12 and red 255 wanted, 243 still matches and 242 counts.
            count += std::abs(qRed(pixel) - red) > tolerance || std::abs(qGreen(pixel) - green) > tolerance
                             || std::abs(qBlue(pixel) - blue) > tolerance
                         ? 1
                         : 0;
        }
    }
    return count;
}

} // namespace tavren::test
