/*
 * Wraps cursor pictures for comparison and picks, from the theme's pictures of a named cursor, the
 * one nearest to the wanted size.
 */
#include "platform/x11/ThemeCursors.h"

#include <cstdlib>
#include <cstring>

namespace tavren {

QPointF ImageCursor::hotSpot() const
{
    return QPointF(image_.hotspotX, image_.hotspotY);
}

QSizeF ImageCursor::imageSize() const
{
    return QSizeF(image_.width, image_.height);
}

std::optional<std::string> ImageCursor::imageData() const
{
    if (image_.pixels.empty()) {
        return std::nullopt;
    }
    // Copies the 32-bit pixels in the machine's own byte order, so the bytes compare equal only
    // with data laid out the same way.
    std::string bytes(image_.pixels.size() * 4, '\0');
    std::memcpy(bytes.data(), image_.pixels.data(), bytes.size());
    return bytes;
}

ThemeSystemCursors::ThemeSystemCursors(XcursorTheme theme, int size)
    : theme_(std::move(theme))
    , size_(size)
{
}

ThemeSystemCursors ThemeSystemCursors::fromEnvironment()
{
    int size = 24;
    if (const char* text = std::getenv("XCURSOR_SIZE")) {
        const int asked = std::atoi(text);
        // atoi gives 0 for text that is no number, which leaves the default of 24.
        if (asked > 0 && asked <= 512) {
            size = asked;
        }
    }
    return ThemeSystemCursors(XcursorTheme::fromEnvironment(), size);
}

std::unique_ptr<PlatformCursor> ThemeSystemCursors::cursorNamed(std::string_view name) const
{
    auto images = theme_.cursorImages(name);
    if (images.empty()) {
        return nullptr;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < images.size(); ++i) {
        // Strictly nearer, so the earlier picture wins a tie: for 36, a 32 listed before a 40
        // stays.
        if (std::abs(images[i].width - size_) < std::abs(images[best].width - size_)) {
            best = i;
        }
    }
    return std::make_unique<ImageCursor>(std::move(images[best]));
}

} // namespace tavren
