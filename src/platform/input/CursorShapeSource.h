#pragma once
// The shape of the pointer the session shows now: its name, when the program that set it
// named it (theme cursors are named, "left_ptr", "text", "pointer"...), and its picture.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct CursorImage {
    std::string name; // empty for an unnamed cursor
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<std::uint32_t> pixels; // width × height, row by row, premultiplied ARGB
    bool operator==(const CursorImage&) const = default;
};

class CursorShapeSource {
public:
    virtual ~CursorShapeSource() = default;
    // None when the display cannot be asked.
    virtual std::optional<CursorImage> currentCursor() = 0;
};

} // namespace tavren
