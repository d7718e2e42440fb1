#pragma once
// The current cursor's name and picture from the X fixes extension, on a connection of its own.

#include "platform/input/CursorShapeSource.h"
#include "platform/x11/XcbConnection.h"

namespace tavren {

class X11CursorShapeSource final : public CursorShapeSource {
public:
    std::optional<CursorImage> currentCursor() override;

private:
    bool connect();

    XcbConnection connection_;
};

} // namespace tavren
