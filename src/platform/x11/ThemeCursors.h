#pragma once
// Cursor pictures as shape recognition compares them: the cursor shown now (from the X
// server) and the standard cursors of the desktop's theme (from its Xcursor files), both
// as hot spot, size and the raw pixels. Both sides carry the same encoding, so equal bytes
// mean equal pictures.

#include "platform/PlatformCursor.h"
#include "platform/input/CursorShapeSource.h"
#include "platform/x11/XcursorTheme.h"

namespace tavren {

class ImageCursor final : public PlatformCursor {
public:
    explicit ImageCursor(CursorImage image) : image_(std::move(image)) {}

    QPointF hotSpot() const override;
    QSizeF imageSize() const override;
    // The premultiplied ARGB pixels, four bytes each, row by row.
    std::optional<std::string> imageData() const override;

private:
    CursorImage image_;
};

class ThemeSystemCursors final : public SystemCursors {
public:
    // `size` is the cursor size the desktop asks for: the picture of the nearest size is used.
    ThemeSystemCursors(XcursorTheme theme, int size);
    // The desktop's theme at XCURSOR_SIZE (24 when unset).
    static ThemeSystemCursors fromEnvironment();

    std::unique_ptr<PlatformCursor> cursorNamed(std::string_view name) const override;

private:
    XcursorTheme theme_;
    int size_;
};

} // namespace tavren
