#pragma once
// The application's own icons: one monochrome SVG per name in the resources' Icons folder
// (the names are those the windows use, such as "mic.fill"); the logo and the tray icon
// keep colours of their own. Icons are drawn from the
// vector file at the exact device pixel size and tinted, so they stay sharp at any scale.
// Main thread only (the cache is not shared).

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <filesystem>
#include <optional>
#include <string_view>

class QPainter;

namespace tavren::icons {

// The SVG file of `name`, when the application has one.
std::optional<std::filesystem::path> iconFile(std::string_view name);

// `name` at `logicalSize` in `color`, rendered for `devicePixelRatio`; a null pixmap
// (and a log line) when the icon does not exist.
QPixmap pixmap(std::string_view name, QSize logicalSize, const QColor& color, qreal devicePixelRatio);

// Draws `name` in `color` fitted and centred in `rect`, at the painter's device pixel ratio.
void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color);

// A QIcon of `name` in `color` for menus, tray and tool buttons, sharp at 1x and 2x.
QIcon icon(std::string_view name, const QColor& color);

// The tray's icon, in its own two tones: trays may be light or dark and tell nobody which,
// so a light face inside a dark outline with a dark mark reads on both. Sharp at 1x and 2x
// in the tray sizes.
QIcon trayIcon();

// The application's logo (window icon).
QIcon applicationIcon();

} // namespace tavren::icons
