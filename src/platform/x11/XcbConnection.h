#pragma once
// Owning handles for xcb connections and replies.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tavren {

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// A new connection to the display named by DISPLAY, or null when none answers.
XcbConnection connectToDisplay();

} // namespace tavren
