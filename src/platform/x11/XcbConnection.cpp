/*
 * Turns xcb's error connection into a null handle, releasing it through the deleter.
 */
#include "platform/x11/XcbConnection.h"

namespace tavren {

XcbConnection connectToDisplay()
{
    XcbConnection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        return nullptr;
    }
    return connection;
}

} // namespace tavren
