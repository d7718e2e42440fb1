/*
 * Builds the timeline's marks as filled outlines around the origin, scaled from small design
 * grids, so callers translate them into place and fill them without a pen. The pin is the
 * exception and is fitted to a given rectangle. Strokes are converted to outlines to keep that
 * rule. The slice-mode cursor is rendered from the scissors path, and its hot spot is worked out
 * from that path's bounds. The bob offset is a pure function of clock time, with no state of its
 * own.
 */
#include "ui/editor/timeline/TimelineGlyphs.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>

#include <cmath>

namespace tavren {
namespace {

// Seconds from 1970 to 2001-01-01 UTC, the bobbing clock's start.
constexpr double referenceDateOffset = 978307200;
// Points of travel to either side of rest; the period below is in seconds.
constexpr double bobAmplitude = 1.5;
constexpr double bobPeriod = 1.2;

// The radius runs to the middle of the band: radius 3.1 with thickness 1.9 covers 2.15 to 4.05.
QPainterPath ring(QPointF centre, double radius, double thickness)
{
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    QPainterPathStroker stroker;
    stroker.setWidth(thickness);
    return stroker.createStroke(circle);
}

} // namespace

QPainterPath scissorsGlyph(double size)
{
    // Drawn on a 24 by 16 grid and scaled.
    const double s = size / 24;
    QPainterPath path;
    // Rings, blades and pivot overlap. The default odd-even rule would punch holes where they do.
    path.setFillRule(Qt::WindingFill);
    path.addPath(ring({-7.5 * s, -4.2 * s}, 3.1 * s, 1.9 * s));
    path.addPath(ring({-7.5 * s, 4.2 * s}, 3.1 * s, 1.9 * s));
    // Each blade runs from its ring across the pivot to a point on the other side.
    QPolygonF upper;
    // The blades reach x = 12 and the rings about -11.55, which makes the glyph nearly `size` wide
    // and lets the cursor find the tips at half its width.
    upper << QPointF(-5.2 * s, -2.4 * s) << QPointF(-3.6 * s, -3.6 * s) << QPointF(12 * s, 2.1 * s)
          << QPointF(11 * s, 2.6 * s);
    QPolygonF lower;
    lower << QPointF(-5.2 * s, 2.4 * s) << QPointF(-3.6 * s, 3.6 * s) << QPointF(12 * s, -2.1 * s)
          << QPointF(11 * s, -2.6 * s);
    path.addPolygon(upper);
    path.closeSubpath();
    path.addPolygon(lower);
    path.closeSubpath();
    path.addEllipse(QPointF(1 * s, 0), 1.1 * s, 1.1 * s);
    return path;
}

QPainterPath pinShape(const QRectF& rect)
{
    const double r = rect.width() * 0.5;
    const QPointF centre(rect.center().x(), rect.top() + r);
    const QPointF tip(rect.center().x(), rect.bottom());
    // The angle at the head's centre between the tip and a tangent point. A 26 by 34 pin has
    // radius 13 and its tip 21 below the centre, so theta is about 51.8 degrees. A tip nearer than
    // the radius would have no tangent and acos no result.
    const double theta = std::acos(r / (tip.y() - centre.y()));
    // From the tip to the right-hand tangent point, the long way over the head, and back.
    QPainterPath path(tip);
    const double startDegrees = -(90 - theta * 180 / M_PI); // Qt angles run counter-clockwise, y up
    // For that pin the arc starts at about -38.2 degrees and sweeps 256.5. arcTo draws the first
    // side from the tip, and closing the path draws the other.
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startDegrees, 180 + 2 * (90 - theta * 180 / M_PI));
    path.closeSubpath();
    return path;
}

QPainterPath plusGlyph(double size)
{
    const double half = size * 0.4;
    const double bar = size * 0.12;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(-half, -bar / 2, 2 * half, bar), bar / 2, bar / 2);
    path.addRoundedRect(QRectF(-bar / 2, -half, bar, 2 * half), bar / 2, bar / 2);
    return path;
}

QPainterPath pointerArrowGlyph(double size)
{
    const double s = size / 10;
    QPolygonF arrow;
    arrow << QPointF(-3 * s, -5 * s) << QPointF(4 * s, 2 * s) << QPointF(0.6 * s, 2.2 * s) << QPointF(2.4 * s, 5.6 * s)
          << QPointF(1 * s, 6.2 * s) << QPointF(-0.8 * s, 2.8 * s) << QPointF(-3 * s, 5 * s);
    QPainterPath path;
    path.addPolygon(arrow);
    path.closeSubpath();
    // The points span y from -5 to 6.2, so this shift centres the arrow vertically on the origin.
    path.translate(0, -0.6 * s);
    return path;
}

QPainterPath mutedMicrophoneGlyph(double size)
{
    const double s = size / 10;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(-1.8 * s, -5 * s, 3.6 * s, 6.4 * s), 1.8 * s, 1.8 * s);
    QPainterPath cup;
    // arcMoveTo starts the cup on the arc itself; arcTo alone would first draw a line from the
    // origin.
    cup.arcMoveTo(QRectF(-3.4 * s, -3.2 * s, 6.8 * s, 6.2 * s), 180);
    cup.arcTo(QRectF(-3.4 * s, -3.2 * s, 6.8 * s, 6.2 * s), 180, 180);
    cup.moveTo(0, 3 * s);
    cup.lineTo(0, 5 * s);
    QPainterPathStroker stroker;
    stroker.setWidth(1.1 * s);
    // The cup and the slash are open lines, so their strokes are added as outlines that a brush
    // can fill.
    path.addPath(stroker.createStroke(cup));
    QPainterPath slash;
    slash.moveTo(-4.5 * s, -5 * s);
    slash.lineTo(4.5 * s, 5 * s);
    stroker.setWidth(1.3 * s);
    path.addPath(stroker.createStroke(slash));
    return path;
}

const QCursor& scissorsCursor()
{
    static const QCursor cursor = [] {
        constexpr double points = 32;
        QPixmap pixmap(64, 64);
        if (pixmap.isNull()) {
            return QCursor(Qt::CrossCursor);
        }
        // 64 pixels at ratio 2 make 32 points. Set before the painter opens, so the drawing below
        // is in points.
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        const QPainterPath glyph = scissorsGlyph(24);
        const QRectF bounds = glyph.boundingRect();
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(points / 2, points / 2);
        painter.rotate(-90); // blades up
        painter.setPen(Qt::NoPen);
        // Eight copies shifted by a point around the glyph form the dark rim once the white one
        // covers their middle.
        for (const QPointF offset : {QPointF(-1, -1), QPointF(-1, 0), QPointF(-1, 1), QPointF(0, -1), QPointF(0, 1),
                                     QPointF(1, -1), QPointF(1, 0), QPointF(1, 1)}) {
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.8F));
            painter.drawPath(glyph.translated(offset));
        }
        painter.setBrush(Qt::white);
        painter.drawPath(glyph);
        painter.end();
        // Turned upright, the glyph is about 23.5 points tall, which puts the blade tips near y =
        // 4 in the 32-point image.
        const double hotY = std::max(points / 2 - bounds.width() / 2, 2.0);
        return QCursor(pixmap, static_cast<int>(points / 2), static_cast<int>(std::lround(hotY)));
    }();
    return cursor;
}

// A quarter period, 0.3 seconds, gives the full 1.5 points; 0.6 is back at rest.
double sliceBobOffset(double seconds) { return bobAmplitude * std::sin(2 * M_PI * seconds / bobPeriod); }

double sliceBobClockSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000 - referenceDateOffset;
}

} // namespace tavren
