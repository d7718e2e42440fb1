/*
 * Takes snapshots of the server's displays and windows through a connection the caller supplies.
 * Displays come from RandR outputs that are driven by a CRTC; windows come from the window
 * manager's stacking list or the root's children, and describeWindow() fills in each one. Windows
 * and outputs can vanish between two requests, so a missing reply drops that entry, or leaves the
 * list empty, rather than raising an error.
 */
#include "platform/x11/X11ShareableContent.h"

#include <xcb/randr.h>

#include <algorithm>

namespace tavren {
namespace {

std::optional<std::string> wmClass(XConnection& x, xcb_window_t window)
{
    // WM_CLASS holds two NUL-terminated strings: instance, then class.
    auto bytes = x.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!bytes) {
        return std::nullopt;
    }
    const auto firstEnd = bytes->find('\0');
    if (firstEnd == std::string::npos) {
        return std::nullopt;
    }
    // For "editor\0Editor\0" this keeps "Editor\0", and the cut below removes the end mark. A
    // value without the final NUL is kept whole.
    std::string className = bytes->substr(firstEnd + 1);
    if (auto end = className.find('\0'); end != std::string::npos) {
        className.resize(end);
    }
    if (className.empty()) {
        return std::nullopt;
    }
    return className;
}

std::string windowTitle(XConnection& x, xcb_window_t window)
{
    if (auto name = x.property(window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"))) {
        return *name;
    }
    // The older property may come in several text encodings, so any type is accepted and the bytes
    // are passed on unconverted. A window with neither name gets an empty title.
    return x.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY).value_or("");
}

std::optional<ShareableWindow> describeWindow(XConnection& x, xcb_window_t window)
{
    xcb_connection_t* c = x.get();
    // All three requests go out before the first reply is awaited, so they cost about one round
    // trip instead of three for each window.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    // The geometry's own position is relative to the parent, which is often a window manager's
    // frame, so the window's origin is translated to root coordinates instead.
    const auto translateCookie = xcb_translate_coordinates(c, window, x.root(), 0, 0);
    XReply attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    XReply geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XReply translated(xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    // Input-only windows have no pixels to capture.
    if (!attributes || !geometry || !translated || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        return std::nullopt;
    }
    ShareableWindow result;
    result.windowID = window;
    result.title = windowTitle(x, window);
    result.application = wmClass(x, window);
    if (auto pid = x.cardinalProperty(window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL); pid && !pid->empty()) {
        result.processID = static_cast<std::int32_t>((*pid)[0]);
    }
    result.frame = {translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    // Viewable means that the window and all its ancestors are mapped; it may still be covered by
    // others.
    result.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Left, right, top and bottom, as the window manager draws them around the window.
    result.decoratedFrame = result.frame;
    if (auto extents = x.cardinalProperty(window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        extents && extents->size() == 4) {
        const auto& e = *extents;
        // A frame at 100,130 of 800x600 with extents 4, 4, 30, 4 becomes 96,100 of 808x634.
        result.decoratedFrame = {result.frame.x - static_cast<std::int32_t>(e[0]),
                                 result.frame.y - static_cast<std::int32_t>(e[2]),
                                 result.frame.width + static_cast<std::int32_t>(e[0] + e[1]),
                                 result.frame.height + static_cast<std::int32_t>(e[2] + e[3])};
    }
    return result;
}

} // namespace

std::vector<ShareableDisplay> listDisplays(XConnection& x)
{
    xcb_connection_t* c = x.get();
    std::vector<ShareableDisplay> displays;
    // The "current" request returns what the server already knows, without probing the hardware
    // again, which can be slow.
    XReply resources(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, x.root()), nullptr));
    if (!resources) {
        return displays;
    }
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.reply);
    const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.reply);
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.reply);
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.reply);
    for (int i = 0; i < outputCount; ++i) {
        XReply output(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        // A connected output without a CRTC is switched off and shows nothing.
        if (!output || output->connection != XCB_RANDR_CONNECTION_CONNECTED || output->crtc == XCB_NONE) {
            continue;
        }
        XReply crtc(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, output->crtc, resources->config_timestamp), nullptr));
        if (!crtc || crtc->mode == XCB_NONE) {
            continue;
        }
        ShareableDisplay display;
        display.displayID = outputs[i];
        const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.reply));
        // RandR names carry a length and no terminating NUL, so the end has to be given.
        display.name.assign(name, name + xcb_randr_get_output_info_name_length(output.reply));
        display.frame = {crtc->x, crtc->y, crtc->width, crtc->height};
        for (int m = 0; m < modeCount; ++m) {
            // If no mode matches, the CRTC's size stays and the refresh rate is not set.
            if (modes[m].id == crtc->mode) {
                // The CRTC's size is rotated; the mode's is not. Pixels come from the mode.
                const bool turned = crtc->rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270);
                // A 1920x1080 mode turned by 90 degrees gives a frame of 1080x1920.
                display.frame.width = turned ? modes[m].height : modes[m].width;
                display.frame.height = turned ? modes[m].width : modes[m].height;
                const double total = static_cast<double>(modes[m].htotal) * modes[m].vtotal;
                // The dot clock divided by all pixels of a scan, blanking included: 148,500,000 /
                // (2200 x 1125) is 60 Hz. A mode without timings gets 0.
                display.refreshRate = total > 0 ? modes[m].dot_clock / total : 0;
            }
        }
        displays.push_back(std::move(display));
    }
    return displays;
}

// The server lists children from bottom to top, and listWindows() relies on that order. The ids
// are copied out because the reply is freed on return.
std::vector<xcb_window_t> topLevelWindows(XConnection& x)
{
    XReply tree(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    return {children, children + xcb_query_tree_children_length(tree.reply)};
}

// A window manager's frame often has no class of its own while the client inside it does, so the
// direct children are tried next and the first with a class wins. Deeper descendants are not
// searched.
std::optional<std::string> windowApplication(XConnection& x, xcb_window_t window)
{
    if (auto own = wmClass(x, window)) {
        return own;
    }
    XReply tree(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
        if (auto inner = wmClass(x, children[i])) {
            return inner;
        }
    }
    return std::nullopt;
}

std::vector<ShareableWindow> listWindows(XConnection& x, bool onScreenOnly)
{
    // The window manager's list names client windows; without a window manager the
    // root's children are the clients themselves.
    std::vector<xcb_window_t> stacking;
    // A list that can be read is used even when it is empty; the root's children are asked for
    // only when the property is missing.
    if (auto managed = x.cardinalProperty(x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW)) {
        stacking.assign(managed->begin(), managed->end());
    } else {
        stacking = topLevelWindows(x);
    }
    std::vector<ShareableWindow> windows;
    // Both sources run from bottom to top, so walking backwards puts the frontmost window first:
    // A, B, C comes out as C, B, A.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        auto window = describeWindow(x, *it);
        if (window && (!onScreenOnly || window->isOnScreen)) {
            windows.push_back(std::move(*window));
        }
    }
    return windows;
}

} // namespace tavren
