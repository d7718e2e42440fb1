#pragma once
// Pictures that FFmpeg's converters and encoders may write into or read from. Their vector
// code works on whole vector widths: libswscale stores up to a vector past the last pixel of
// a row, and readers load as far past the last row. Buffers FFmpeg allocates itself leave
// room for that (rows 64-byte aligned, a padded tail); a QImage of Qt's own has neither, and
// a conversion into one wrote past its end and corrupted the heap. Every picture handed to
// libswscale or libavcodec, or to our own vector loops, is made here.
//
// QImage shares pixels on copy and copies them on the first write to a shared image: such a
// copy is Qt's own, unpadded. hasPaddedPixels() tells the two apart, so that a picture kept
// for reuse is reused only while it still has its padded buffer.

#include <QImage>
#include <QSize>

#include <cstddef>

namespace tavren::media {

// Rows start 64 bytes apart at least (the widest vectors), as FFmpeg lays out its frames.
inline constexpr std::size_t kPaddedRowAlignment = 64;
// Room after the last row: what libavcodec asks of its input buffers, and as much again
// for a store that ends a vector past the row's aligned end.
inline constexpr std::size_t kPaddedTailBytes = 128;

// Bytes between rows of a padded picture `width` pixels wide, 4 bytes a pixel.
qsizetype paddedBytesPerLine(int width);
// Bytes a buffer must hold for a padded picture of `size`, its tail included.
std::size_t paddedPictureBytes(QSize size);

// A 32-bit picture of `size` on fresh padded pixels (content undefined); null when the size
// is empty or memory runs out.
QImage makePaddedImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// A padded picture over the caller's `pixels` (64-byte aligned, at least
// paddedPictureBytes(size) of them in `capacity`): `cleanup(info)` runs when the last image
// sharing them goes, as for QImage's own constructor. Null when the buffer is too small.
QImage paddedImageOver(uchar* pixels, std::size_t capacity, QSize size, QImage::Format format,
                       QImageCleanupFunction cleanup, void* info);

// Whether `image` still uses the padded buffer it was made on (not a copy Qt made of it).
bool hasPaddedPixels(const QImage& image);

// Makes `image` a padded picture of `size` and `format` that no other image shares: kept as
// it is when it already is one, replaced by a fresh one otherwise. False when memory runs out.
bool preparePaddedImage(QImage& image, QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

} // namespace tavren::media
