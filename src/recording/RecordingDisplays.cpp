/*
 * Takes snapshots of the desktop's screens, looks screens up in them and finds a window's current
 * bounds. The layout's lookups return pointers into its own screen list, so they hold only while
 * that layout lives and its list is unchanged. The desktop implementation builds a new layout on
 * each call but keeps its X connection between window queries.
 */
#include "recording/RecordingDisplays.h"

#include "models/ScreenLookup.h"
#include "platform/x11/X11ShareableContent.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tavren {

ScreenLayout RecordingDisplayLayout::screenLayout() const
{
    ScreenLayout layout;
    layout.mainDisplayID = mainDisplayID;
    for (const RecordingScreen& entry : screens) {
        layout.screens.push_back(entry.screen);
    }
    return layout;
}

const RecordingScreen* RecordingDisplayLayout::screenOf(std::uint32_t displayID) const
{
    for (const RecordingScreen& entry : screens) {
        // A screen without a display number stands for the main display: if that is 7, such a
        // screen answers to 7. The first match wins.
        if (entry.screen.displayNumber.value_or(mainDisplayID) == displayID) {
            return &entry;
        }
    }
    return nullptr;
}

Rect RecordingDisplayLayout::displayBounds(std::uint32_t displayID) const
{
    const RecordingScreen* entry = screenOf(displayID);
    if (!entry || screens.empty()) {
        return Rect{};
    }
    // The vertical flip uses the primary screen's height for every display, since both global
    // coordinate systems are anchored to that screen.
    return bottomLeftToTopLeft(entry->screen.frame, screens.front().screen.frame.height);
}

const RecordingScreen* RecordingDisplayLayout::mainScreen() const
{
    return screens.empty() ? nullptr : &screens.front();
}

const RecordingScreen* RecordingDisplayLayout::screenForRect(const Rect& rect) const
{
    // The qualified name is needed because this method hides the free function. The result is a
    // copy, so the loop finds the equal entry in this layout to point to.
    const std::optional<Screen> found = tavren::screenForRect(screenLayout(), rect);
    for (const RecordingScreen& entry : screens) {
        if (found && entry.screen == *found) {
            return &entry;
        }
    }
    return nullptr;
}

namespace {

class DesktopDisplays final : public RecordingDisplays {
public:
    RecordingDisplayLayout layout() override
    {
        const ScreenLayout current = currentScreenLayout();
        RecordingDisplayLayout result;
        result.mainDisplayID = current.mainDisplayID;
        const QList<QScreen*> qtScreens = QGuiApplication::screens();
        for (const Screen& screen : current.screens) {
            // The scale of 1.0 and the missing mode remain when no Qt screen has this name.
            RecordingScreen entry{screen, 1.0, std::nullopt};
            for (QScreen* qtScreen : qtScreens) {
                if (qtScreen->name().toStdString() == screen.name) {
                    const double ratio = qtScreen->devicePixelRatio();
                    const QSize size = qtScreen->geometry().size();
                    entry.backingScaleFactor = ratio;
                    // Qt gives sizes in points, and the scale turns them into pixels: 1280 by 800
                    // at 1.5 is 1920 by 1200. Fractional products are rounded to the nearest
                    // pixel.
                    entry.mode = DisplayMode{static_cast<int>(std::lround(size.width() * ratio)),
                                             static_cast<int>(std::lround(size.height() * ratio)),
                                             double(size.width()), double(size.height())};
                }
            }
            result.screens.push_back(std::move(entry));
        }
        return result;
    }

    std::optional<Rect> windowBounds(std::uint32_t windowID) override
    {
        try {
            // Opened at the first query and reused after that.
            if (!connection_) {
                connection_ = std::make_unique<XConnection>();
            }
            // False includes windows that are not viewable, so an unmapped window that is still
            // listed keeps its bounds.
            for (const ShareableWindow& window : listWindows(*connection_, false)) {
                if (window.windowID == windowID) {
                    const PixelRect& f = window.frame;
                    return Rect{double(f.x), double(f.y), double(f.width), double(f.height)};
                }
            }
        } catch (const XError&) {
            // Dropping the connection makes the next call open a new one, so one failure does not
            // end all later queries.
            connection_.reset();
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<XConnection> connection_;
};

} // namespace

std::unique_ptr<RecordingDisplays> makeDesktopDisplays()
{
    return std::make_unique<DesktopDisplays>();
}

} // namespace tavren
