#pragma once
// Image files (wallpapers, users' background pictures) read into canvas bitmaps. Paths may
// come from project files, so a file is only read when it is a regular file within a size
// cap, and its decoded size is bounded as well. Safe to call on any thread, so callers that
// must not block can decode on a worker.

#include "platform/FileIO.h"

#include <QImage>

#include <cstdint>
#include <filesystem>

namespace tavren {

// Longest edge of a decoded image; larger pictures are decoded scaled down to it, keeping
// their proportions. Backgrounds are drawn at most at output size, and this bounds the
// memory one decoded picture takes to 256 MB.
inline constexpr int maxDecodedImageEdge = 8192;

// The image in the canvas format, turned upright as its orientation tag says. Throws
// FileError when the file cannot be read (missing, not a regular file, larger than
// `maxBytes`) or holds no image that can be decoded. With `covering`, a larger picture is
// decoded at the smallest size that still covers that size with its proportions kept: a
// picture drawn to fill a canvas needs no more pixels, and a JPEG decodes a half or a
// quarter of its size for a fraction of the cost.
QImage readImageFile(const std::filesystem::path& path, std::uint64_t maxBytes, QSize covering = {});

} // namespace tavren
