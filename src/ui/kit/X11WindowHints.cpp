/*
 * Talks to the X server over the connection Qt already holds. connection() is the gate: off X11 it
 * gives null, and the public functions then do nothing or return a neutral value.
 * showOnAllDesktops() writes properties on the window itself, to be read when it is mapped, while
 * setShownInTaskbar() asks the window manager by message because the window is already visible.
 */
#include "ui/kit/X11WindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tavren::x11hints {

namespace {

// Borrowed from Qt, which owns it: callers must not disconnect it.
xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, so a call costs a round trip. The 0 has the atom created when the
// name is new; a failed request gives XCB_ATOM_NONE. The caller of xcb owns the reply and releases
// it with free().
xcb_atom_t atom(xcb_connection_t* c, std::string_view name)
{
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

bool hasCompositingManager()
{
    xcb_connection_t* c = connection();
    if (!c) {
        return true;
    }
    // The manager of screen 0 owns this selection while it runs.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // A failed request counts as no manager, the same as an unowned selection.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void setShownInTaskbar(QWidget& window, bool shown)
{
    xcb_connection_t* c = connection();
    if (!c || !window.isVisible()) {
        return;
    }
    // A mapped window's state is the window manager's: it is asked by a message to the root.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom(c, "_NET_WM_STATE");
    message.data.data32[0] = shown ? 0 : 1;   // _NET_WM_STATE_REMOVE, _NET_WM_STATE_ADD
    message.data.data32[1] = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    message.data.data32[2] = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    message.data.data32[3] = 1;                // from an application
    // The window manager listens for these events on the root, so the masks route the message to
    // it rather than to the window.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

void flush()
{
    if (xcb_connection_t* c = connection()) {
        xcb_flush(c);
    }
}

unsigned long x11WindowId(const QWidget& window)
{
    return connection() ? window.winId() : 0;
}

void showOnAllDesktops(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c) {
        return;
    }
    const auto id = xcb_window_t(window.winId());   // creates the native window when needed
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(c, "_NET_WM_STATE_SKIP_PAGER")};

    // Merge with what is there: Qt adds its own states (above) to the same property.
    std::vector<xcb_atom_t> atoms;
    // The length counts 32-bit units, so this reads up to 64 states.
    const auto cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The value length is in bytes and an atom takes 4, so 12 bytes give 3 atoms.
            atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    // Skips names that gave no atom and states already present, so repeated calls add no
    // duplicates.
    for (const xcb_atom_t a : wanted) {
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) {
            atoms.push_back(a);
        }
    }
    // Replaces the whole property, which is why the existing states were read first.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                        atoms.data());
    // All bits set is the window-manager convention for a window on every desktop.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

} // namespace tavren::x11hints
