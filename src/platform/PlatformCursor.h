#pragma once
// Pointer cursors as shape recognition sees them: hot spot, image size and the image
// itself. The live implementation reads them from the X server and the cursor theme;
// tests supply their own.

#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

class PlatformCursor {
public:
    virtual ~PlatformCursor() = default;

    virtual QPointF hotSpot() const = 0;
    virtual QSizeF imageSize() const = 0;
    // The cursor's image encoded as PNG; none when the cursor has no bitmap. Encoding
    // costs time, so callers ask only when hot spot and size leave the shape open.
    virtual std::optional<std::string> imageData() const = 0;
};

// The standard cursors of the desktop's cursor theme, by their freedesktop cursor
// names ("default", "text", "pointer", ...).
class SystemCursors {
public:
    virtual ~SystemCursors() = default;

    // None when the theme has no cursor of that name.
    virtual std::unique_ptr<PlatformCursor> cursorNamed(std::string_view name) const = 0;
};

} // namespace tavren
