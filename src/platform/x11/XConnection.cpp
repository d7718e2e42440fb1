/*
 * Opens the X display and answers questions about atoms, extensions and window properties over it.
 * Each of these queries sends its request and waits for the server's reply, except an atom already
 * in the cache. Passing no error pointer makes xcb discard the error of a failed request, which
 * then shows as a null reply.
 */
#include "platform/x11/XConnection.h"

#include <cstdlib>
#include <cstring>

namespace tavren {

XConnection::XConnection()
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // xcb reports a failed connect through an error connection that must still be released. The
    // destructor does not run when a constructor throws, so this is done here.
    if (!connection_ || xcb_connection_has_error(connection_)) {
        if (connection_) {
            xcb_disconnect(connection_);
        }
        throw XError("The X display cannot be reached");
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // xcb offers no access by index, so screen 1 is reached by one step from screen 0.
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    screen_ = it.data;
    if (!screen_) {
        xcb_disconnect(connection_);
        throw XError("The X display has no screen");
    }
}

XConnection::~XConnection()
{
    xcb_disconnect(connection_);
}

xcb_atom_t XConnection::atom(std::string_view name)
{
    if (auto found = atoms_.find(name); found != atoms_.end()) {
        return found->second;
    }
    XReply reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    // A failed request is cached as XCB_ATOM_NONE too, so that name is not asked again on this
    // connection.
    const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    atoms_.emplace(std::string(name), value);
    return value;
}

bool XConnection::hasExtension(std::string_view name)
{
    XReply reply(xcb_query_extension_reply(
        connection_, xcb_query_extension(connection_, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply && reply->present;
}

std::optional<std::string> XConnection::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // 64 KiB of 32-bit units is far beyond any title or class we read.
    XReply reply(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 16384),
                                        nullptr));
    // Type NONE means the property is absent. A property of another type than the one asked for
    // comes back with no data and gives an empty string instead.
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.reply));
    const int length = xcb_get_property_value_length(reply.reply);
    return std::string(data, data + length);
}

std::optional<std::vector<std::uint32_t>> XConnection::cardinalProperty(xcb_window_t window, xcb_atom_t name,
                                                                        xcb_atom_t type)
{
    auto bytes = property(window, name, type);
    if (!bytes) {
        return std::nullopt;
    }
    // Bytes beyond the last full unit are dropped: 10 bytes give two values.
    std::vector<std::uint32_t> values(bytes->size() / 4);
    if (!values.empty()) {   // window managers leave some properties empty
        std::memcpy(values.data(), bytes->data(), values.size() * 4);
    }
    return values;
}

void XConnection::discardEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::free(event);
    }
}

} // namespace tavren
