#pragma once
// The one look of every window: a dark, translucent floating style for the panels of the
// recording flow and a matching dark palette for the ordinary windows. Lengths are in
// logical pixels (one per point); painting scales them by the device pixel ratio.

#include <QColor>
#include <QFont>

class QApplication;
class QPalette;
class QStyle;

namespace tavren::theme {

// Floating panels (control bar, recording controls, overlays).
QColor panelFill();          // the body of a floating panel
QColor panelStroke();        // its hairline border
QColor panelShadow();        // the soft shadow around it
// Ordinary windows (editor, settings, permissions).
QColor windowBackground();
QColor controlBackground();  // rows and cards on the window background
QColor separator();

QColor text();               // primary labels
QColor secondaryText();      // descriptions and hints
QColor tertiaryText();       // disabled labels

QColor accent();             // the blue of prominent buttons and selections
QColor recordRed();          // recording, stop and destructive actions
QColor success();            // granted permissions, done states
QColor warning();            // warnings that are not failures

QColor hoverFill();          // behind a hovered borderless button
QColor pressedFill();        // behind a pressed one
QColor selectedFill();       // the chosen segment of a picker

// Corner radii.
constexpr qreal panelRadius = 12;
constexpr qreal controlRadius = 8;
constexpr qreal rowRadius = 10;
constexpr qreal segmentRadius = 6;

// Fade of floating panels, in milliseconds.
constexpr int fadeDurationMs = 200;

// The interface font at `pixelSize` logical pixels and `weight`.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// Tabular digits for clocks and counters that must not jitter as they change.
QFont monospacedDigitFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// A colour lighter (factor > 1) or darker by mixing toward white or black; alpha kept.
QColor mixed(const QColor& color, const QColor& toward, qreal amount);

// The style of every widget (Fusion, with disabled text drawn flat), new for the caller to own.
QStyle* makeStyle();
// The dark palette of the ordinary windows, menus and standard dialogs (file dialogs): every
// role a style draws fills, frames or bevels with is a shade of the dark look.
QPalette palette();

// Gives the application the dark palette, the style and the interface font.
void applyToApplication(QApplication& application);

} // namespace tavren::theme
