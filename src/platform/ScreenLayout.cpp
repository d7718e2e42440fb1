/*
 * Joins two views of the desktop: Qt supplies the screens and their geometry, XRandR the output
 * identifiers, and the output name links them. The XRandR query runs once per layout and gives
 * whatever it could learn, so a failure there leaves screens without display numbers instead of
 * losing the screens.
 */
#include "platform/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace tavren {
namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they are released with free.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

struct RandrOutputs {
    std::map<std::string, std::uint32_t> byName;
    // 0 means that no primary output is known.
    std::uint32_t primary = 0;
};

RandrOutputs randrOutputs()
{
    RandrOutputs result;
    // The X11 interface is null when Qt runs on another platform, such as Wayland; the result then
    // stays empty.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return result;
    }
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root) {
        return result;
    }
    // With no place given for the error, a failed request shows only as a null reply. The
    // "current" request reads the configuration the server already has, without the slow probing
    // of the hardware.
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root->root), nullptr),
        &std::free);
    if (!resources) {
        return result;
    }
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_randr_get_output_info_reply_t> info(
            xcb_randr_get_output_info_reply(
                connection,
                xcb_randr_get_output_info(connection, outputs[i], resources->config_timestamp), nullptr),
            &std::free);
        // One output that can't be described is left out; the others are still collected.
        if (!info) {
            continue;
        }
        const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        // The name in the reply has no terminating zero, so its length must come from the reply.
        const int length = xcb_randr_get_output_info_name_length(info.get());
        result.byName.emplace(std::string(name, static_cast<std::size_t>(length)), outputs[i]);
    }
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root->root), nullptr),
        &std::free);
    if (primary) {
        result.primary = primary->output;
    }
    return result;
}

} // namespace

ScreenLayout currentScreenLayout()
{
    ScreenLayout layout;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return layout;
    }
    // The primary goes first and is skipped in the loop, so it appears once.
    QList<QScreen*> ordered{primary};
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            ordered.append(screen);
        }
    }
    const RandrOutputs outputs = randrOutputs();
    // Every screen is converted with the primary's height, not its own, so that all frames share
    // one origin.
    const double primaryHeight = primary->geometry().height();
    for (QScreen* screen : ordered) {
        const QRect g = screen->geometry();
        Screen entry;
        entry.name = screen->name().toStdString();
        entry.frame = topLeftToBottomLeft(Rect{double(g.x()), double(g.y()), double(g.width()), double(g.height())},
                                          primaryHeight);
        if (const auto found = outputs.byName.find(entry.name); found != outputs.byName.end()) {
            entry.displayNumber = found->second;
        }
        layout.screens.push_back(std::move(entry));
    }
    // The list holds at least the primary screen here, so front() exists. Without a primary output
    // or a number for that screen, the ID stays 0.
    if (outputs.primary != 0) {
        layout.mainDisplayID = outputs.primary;
    } else if (layout.screens.front().displayNumber) {
        layout.mainDisplayID = *layout.screens.front().displayNumber;
    }
    return layout;
}

} // namespace tavren
