#pragma once
// BGRA pictures to 8-bit 4:2:0 YUV with the BT.709 matrix in limited range, the form the
// encoders take. libswscale's general path for this costs about twice as much per picture,
// because it runs every sample through its resampling filters even when nothing is resized;
// an export or a recording converts every frame, so this one does only the arithmetic and
// one short filter. Each chroma sample is the mean of its two columns over four rows
// weighted 1 3 3 1 (its own two and one either side): the usual filter for halving the
// rows, which keeps vertical detail that the chroma cannot hold from aliasing (and from
// costing the encoder bits it then takes from luma). Edges repeat their last column or
// row. Alpha is ignored: the pictures are opaque.

#include <cstddef>
#include <cstdint>

namespace tavren::media {

struct YuvPlanes {
    std::uint8_t* y = nullptr;
    std::uint8_t* u = nullptr;
    std::uint8_t* v = nullptr;
    std::ptrdiff_t yStride = 0;
    std::ptrdiff_t uStride = 0;
    std::ptrdiff_t vStride = 0;
};

// Converts `width` x `height` pixels of `bgra` (rows `bytesPerRow` apart) into `target`,
// whose luma plane has room for them and chroma planes for half of each side, rounded up.
void bgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t bytesPerRow, int width, int height, const YuvPlanes& target);

// The same for rows [firstRow, endRow) of the picture and the chroma rows they start
// (both even, or endRow the height), reading the rows on either side as the whole picture's conversion
// does: bands of one picture converted on several threads give the same planes.
void bgraToYuv420Rows(const std::uint8_t* bgra, std::ptrdiff_t bytesPerRow, int width, int height,
                      const YuvPlanes& target, int firstRow, int endRow);

} // namespace tavren::media
