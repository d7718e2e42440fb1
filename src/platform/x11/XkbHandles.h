/*
 * One stateless deleter serves all three handles, its overload chosen by pointer type. Each handle
 * gives up one reference, so an object referenced elsewhere lives on.
 */
#pragma once
// Owning handles for xkbcommon objects.

#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace tavren {

struct XkbUnref {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using XkbContext = std::unique_ptr<xkb_context, XkbUnref>;
using XkbKeymap = std::unique_ptr<xkb_keymap, XkbUnref>;
using XkbState = std::unique_ptr<xkb_state, XkbUnref>;

} // namespace tavren
