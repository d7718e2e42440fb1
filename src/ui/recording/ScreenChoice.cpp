/*
 * Pairs the toolkit's screens with those of the platform layout by comparing names, the link used
 * in both directions. The layout is fetched anew on each call, so the answers follow the screens
 * present at that moment and no pointer is kept here.
 */
#include "ui/recording/ScreenChoice.h"

#include "models/ScreenLookup.h"
#include "platform/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

namespace tavren {

namespace {

QScreen* qscreenNamed(const std::string& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name().toStdString() == name) {
            return screen;
        }
    }
    return nullptr;
}

} // namespace

std::uint32_t displayIDForQScreen(const QScreen& screen)
{
    const ScreenLayout layout = currentScreenLayout();
    for (const Screen& candidate : layout.screens) {
        if (candidate.name == screen.name().toStdString()) {
            return displayIDForScreen(candidate, layout.mainDisplayID);
        }
    }
    return layout.mainDisplayID;
}

QScreen* qscreenForDisplayID(std::uint32_t displayID)
{
    const auto screen = screenForDisplayID(currentScreenLayout(), displayID);
    // Null also results when the layout knows the number but the toolkit lists no screen of that
    // name, so callers must check.
    return screen ? qscreenNamed(screen->name) : nullptr;
}

QScreen* qscreenForRect(const Rect& rect)
{
    const auto screen = screenForRect(currentScreenLayout(), rect);
    return screen ? qscreenNamed(screen->name) : nullptr;
}

Rect toRect(const QRect& rect)
{
    return {static_cast<double>(rect.x()), static_cast<double>(rect.y()), static_cast<double>(rect.width()),
            static_cast<double>(rect.height())};
}

} // namespace tavren
