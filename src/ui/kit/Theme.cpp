/*
 * Builds the application's look from fixed colours. palette() assigns colours from the functions
 * here to Qt's roles, makeStyle() supplies the widget drawing, and applyToApplication() installs
 * both together with the base font. The font functions start from the running application's or
 * system's fonts, so they need the application object to exist.
 */
#include "ui/kit/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace tavren::theme {

QColor panelFill() { return QColor(28, 28, 32, 240); }
QColor panelStroke() { return QColor(255, 255, 255, 31); }
QColor panelShadow() { return QColor(0, 0, 0, 110); }
QColor windowBackground() { return QColor(30, 30, 34); }
QColor controlBackground() { return QColor(42, 42, 47); }
QColor separator() { return QColor(255, 255, 255, 26); }

QColor text() { return QColor(244, 244, 246); }
// White at part alpha rather than a fixed grey, so the tone follows the surface beneath: 153 of
// 255 is 60 percent, 97 about 38 percent.
QColor secondaryText() { return QColor(255, 255, 255, 153); }
QColor tertiaryText() { return QColor(255, 255, 255, 97); }

QColor accent() { return QColor(61, 123, 253); }
QColor recordRed() { return QColor(240, 68, 56); }
QColor success() { return QColor(50, 194, 91); }
QColor warning() { return QColor(245, 158, 11); }

// White overlays of growing strength. Over the control background's red of 42, the hover fill
// gives 42 + 213 * 26 / 255, about 64.
QColor hoverFill() { return QColor(255, 255, 255, 26); }
QColor pressedFill() { return QColor(255, 255, 255, 41); }
QColor selectedFill() { return QColor(255, 255, 255, 46); }

QFont font(int pixelSize, QFont::Weight weight)
{
    // Starting from the application font keeps its family; the pixel size replaces any point size
    // it had.
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont monospacedDigitFont(int pixelSize, QFont::Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

// Moves the red, green and blue channels linearly: amount 0 gives `color`, 1 gives `toward`. With
// 0.12, a channel of 42 toward 255 becomes 42 + 213 * 0.12 = 67.56, rounded to 68. Keep the amount
// within 0 to 1, or a channel can leave QColor's range.
QColor mixed(const QColor& color, const QColor& toward, qreal amount)
{
    const auto mix = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(mix(color.red(), toward.red()), mix(color.green(), toward.green()),
                  mix(color.blue(), toward.blue()), color.alpha());
}

namespace {

// Fusion, without its engraved look for disabled text: on a dark palette the engraving is
// a light copy of the text beside it, which makes a disabled item read bolder than an
// enabled one.
class FlatDisabledStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

QStyle* makeStyle()
{
    // The proxy takes ownership of the Fusion style, so deleting the returned object frees both.
    return new FlatDisabledStyle(QStyleFactory::create("Fusion"));
}

QPalette palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, windowBackground());
    palette.setColor(QPalette::WindowText, text());
    palette.setColor(QPalette::Base, controlBackground());
    palette.setColor(QPalette::AlternateBase, windowBackground());
    palette.setColor(QPalette::ToolTipBase, controlBackground());
    palette.setColor(QPalette::ToolTipText, text());
    palette.setColor(QPalette::PlaceholderText, tertiaryText());
    palette.setColor(QPalette::Text, text());
    palette.setColor(QPalette::Button, controlBackground());
    palette.setColor(QPalette::ButtonText, text());
    palette.setColor(QPalette::BrightText, recordRed());
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent());
    palette.setColor(QPalette::Mid, separator());
    // The bevels of frames, splitters and item views: shades of the dark window, not the
    // light defaults that would draw pale frames around dark lists (the file dialogs).
    palette.setColor(QPalette::Light, mixed(controlBackground(), Qt::white, 0.12));
    palette.setColor(QPalette::Midlight, mixed(controlBackground(), Qt::white, 0.06));
    palette.setColor(QPalette::Dark, mixed(windowBackground(), Qt::black, 0.35));
    palette.setColor(QPalette::Shadow, mixed(windowBackground(), Qt::black, 0.6));
    // setColor() without a group writes the active, inactive and disabled colours alike, so the
    // dimmed disabled text must come after the general roles or it would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, tertiaryText());
    }
    return palette;
}

void applyToApplication(QApplication& application)
{
    // QApplication takes ownership of the style. The palette follows it because a change of style
    // can reset the palette.
    application.setStyle(makeStyle());
    application.setPalette(palette());
    QFont base = application.font();
    base.setPixelSize(13);
    application.setFont(base);
}

} // namespace tavren::theme
