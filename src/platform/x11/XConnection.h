#pragma once
// One xcb connection to the X display, with its default screen and cached atoms.
// A connection belongs to one thread at a time.

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

class XError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XConnection {
public:
    // Connects to $DISPLAY. Throws XError when no X server answers.
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }

    xcb_atom_t atom(std::string_view name);
    // Whether the server offers the extension (by its protocol name, such as "Composite").
    bool hasExtension(std::string_view name);

    // Raw bytes of a property of any type; nothing when the window lacks it or is gone.
    std::optional<std::string> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    std::optional<std::vector<std::uint32_t>> cardinalProperty(xcb_window_t window, xcb_atom_t name,
                                                               xcb_atom_t type);

    // Drops errors and events that piled up from unchecked requests.
    void discardEvents();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

// Owns a reply allocated by xcb.
template <typename T>
struct XReply {
    T* reply = nullptr;
    explicit XReply(T* r) : reply(r) {}
    ~XReply() { std::free(reply); }
    XReply(const XReply&) = delete;
    XReply& operator=(const XReply&) = delete;
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace tavren
