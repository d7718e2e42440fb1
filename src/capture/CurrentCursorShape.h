#pragma once
// Which standard shape the session's cursor shows now. A named cursor is known by its name
// (the freedesktop cursor names and those of the older X cursor font); an
// unnamed one by its picture, compared with the desktop theme's standard cursors.

#include "models/CursorType.h"
#include "models/CursorTypeDetector.h"
#include "platform/input/CursorShapeSource.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tavren {

class CurrentCursorShape {
public:

    CurrentCursorShape(CursorShapeSource& source, std::shared_ptr<const CursorTypeDetector> detector);

    // `unknown` when the display reports no cursor or the shape matches none.
    CursorType detect();

    static std::optional<CursorType> typeForCursorName(std::string_view name);

private:
    CursorShapeSource& source_;
    std::shared_ptr<const CursorTypeDetector> detector_;
};

} // namespace tavren
