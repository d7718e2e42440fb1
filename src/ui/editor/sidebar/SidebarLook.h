#pragma once
// The sidebar's colours and fonts: white at the opacities its parts are drawn with, on the
// black column and the dark card, with the accent colour for what is chosen.

#include "ui/kit/Theme.h"

#include <QColor>
#include <QFont>

namespace tavren::sidebarlook {

inline QColor white(double opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    return colour;
}

inline QColor accent(double opacity = 1.0)
{
    QColor colour = theme::accent();
    colour.setAlphaF(opacity);
    return colour;
}

inline QColor red(double opacity = 1.0)
{
    QColor colour = theme::recordRed();
    colour.setAlphaF(opacity);
    return colour;
}

inline QColor grey(double opacity = 1.0)
{
    QColor colour(142, 142, 147);
    colour.setAlphaF(opacity);
    return colour;
}

// The card behind the panels: an opaque grey of 0.08.
inline QColor cardFill()
{
    return QColor::fromRgbF(0.08F, 0.08F, 0.08F);
}

inline QFont typeface(int points, QFont::Weight weight = QFont::Normal)
{
    return theme::font(points, weight);
}

inline QFont monospaced(int points, QFont::Weight weight = QFont::Normal)
{
    QFont result = theme::font(points, weight);
    result.setFamily("monospace");
    result.setStyleHint(QFont::Monospace);
    return result;
}

constexpr int columnWidth = 52;
constexpr int sidebarWidth = 380;
constexpr int cardInset = 15;
constexpr int cardPadding = 20;

} // namespace tavren::sidebarlook
