/*
 * Paints the timeline content in two separate passes, the lanes and the playheads, so that a
 * moving playhead need not involve the lanes. The lane pass reads the controller and its view
 * model once into a short-lived painter object, then layers the ruler, the bobbing slice and zoom
 * bars, and the still markers and handles on top. The playhead pass and the bounds function share
 * one list of marks and one cached label font, which keeps the reported rectangles in step with
 * what is drawn. Both passes restore the caller's painter state.
 */
#include "ui/editor/timeline/TimelinePainter.h"

#include "rendering/TimeAxes.h"
#include "ui/editor/timeline/TimeRuler.h"
#include "ui/editor/timeline/TimelineGeometry.h"
#include "ui/editor/timeline/TimelineGlyphs.h"
#include "ui/kit/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <optional>

namespace tavren {
namespace {

using Kind = TimelineHitTarget::Kind;

constexpr double rulerHeight = TimelineController::rulerHeight;
constexpr double laneHeight = TimelineController::timelineHeight;
// The zoom lane starts where the slice lane ends; the controller's zoom bar offsets are added to
// this.
constexpr double zoomLaneTop = TimelineController::rulerHeight + TimelineController::timelineHeight;
constexpr double zoomBarHeight = TimelineController::zoomBarBottom - TimelineController::zoomBarTop;
constexpr double sliceCornerRadius = 10;
constexpr double zoomCornerRadius = 8;
constexpr double minLabelWidth = 60;

// The context string is part of the lookup key, so changing it would detach these texts from their
// translations.
QString tr(const char* text) { return QCoreApplication::translate("EditorTimelineView", text); }

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
QColor srgb(double r, double g, double b, double opacity = 1)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(opacity));
}
// The platform's standard blue of the zoom lane's highlights and preview.
QColor standardBlue(double opacity) { return srgb(0.0, 0.48, 1.0, opacity); }
const QColor& cutMarkerColour()
{
    static const QColor colour = srgb(0.95, 0.66, 0.23);
    return colour;
}

QFont textFont(int pixelSize, QFont::Weight weight) { return theme::font(pixelSize, weight); }
QFont digitsFont(int pixelSize, QFont::Weight weight) { return theme::monospacedDigitFont(pixelSize, weight); }

// Text of a known width in the painter's font, measured by `metrics`, centred on a point.
void drawTextCentredOn(QPainter& painter, QPointF centre, const QString& text, const QFontMetricsF& metrics, double width)
{
    // drawText takes the baseline, not the middle. With ascent 10 and descent 2 the baseline goes
    // 4 below the centre, leaving 6 points of text height on either side.
    painter.drawText(QPointF(centre.x() - width / 2, centre.y() + (metrics.ascent() - metrics.descent()) / 2), text);
}

void drawCentredText(QPainter& painter, QPointF centre, const QString& text)
{
    // Measures with whatever font the painter holds, so the font has to be set before the call.
    const QFontMetricsF metrics(painter.font());
    drawTextCentredOn(painter, centre, text, metrics, metrics.horizontalAdvance(text));
}

// A bar's body: a top-down gradient with its gloss.
void paintBar(QPainter& painter, const QRectF& rect, double radius, const QColor& upper, const QColor& lower)
{
    QLinearGradient body(rect.topLeft(), rect.bottomLeft());
    body.setColorAt(0, upper);
    body.setColorAt(1, lower);
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(rect, radius, radius);
    // A second pass over the same shape: a tenth of white at the top edge, fading to nothing at
    // half height.
    QLinearGradient gloss(rect.topLeft(), rect.bottomLeft());
    gloss.setColorAt(0, white(0.1));
    gloss.setColorAt(0.5, white(0));
    gloss.setColorAt(1, white(0));
    painter.setBrush(gloss);
    painter.drawRoundedRect(rect, radius, radius);
}

// How far a rounded rectangle's bottom edge rises `fromEnd` points from its nearer end.
double cornerRise(double fromEnd, double radius)
{
    // Past the corner the bottom edge is flat.
    if (fromEnd >= radius) {
        return 0;
    }
    // At radius 10, a point 4 from the end gives dx = 6 and a rise of 10 - 8 = 2; at the very end
    // the rise is 10. Negative distances count as 0, which keeps the square root's argument from
    // going below zero.
    const double dx = radius - std::max(fromEnd, 0.0);
    return radius - std::sqrt(radius * radius - dx * dx);
}

// One cut marker, drawn once per device pixel ratio and reused.
const QPixmap& cutMarkerSprite(double devicePixelRatio)
{
    static std::map<double, QPixmap> sprites;
    // A ratio met for the first time inserts a null pixmap here, which the test below takes as the
    // sign to draw it. The reference stays valid because map entries do not move.
    QPixmap& sprite = sprites[devicePixelRatio];
    if (sprite.isNull()) {
        // Room around the 26 by 34 pin for its shadow.
        sprite = QPixmap(QSize(30, 38) * devicePixelRatio);
        sprite.setDevicePixelRatio(devicePixelRatio);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The pin's middle inside the sprite. It spans 2 to 28 across and 1 to 35 down, and the
        // lower shadow ends at 36.5 of the 38 points. paintCutMarkers places the sprite by the
        // same 15 and 18, so they have to change together.
        const QPointF centre(15, 18);
        const QPainterPath pin = pinShape(QRectF(-13, -17, 26, 34));
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.2F));
        painter.drawPath(pin.translated(centre + QPointF(0, 1.5)));
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.15F));
        painter.drawPath(pin.translated(centre + QPointF(0, 0.75)));
        painter.setBrush(cutMarkerColour());
        painter.drawPath(pin.translated(centre));
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.85F));
        // The round head's centre lies 4 points above the pin's middle (-17 + 13), and the
        // scissors sit there.
        painter.drawPath(scissorsGlyph(13).translated(centre + QPointF(0, -4)));
    }
    return sprite;
}

void paintPill(QPainter& painter, double centreX, double centreY, double width, double height, double shadowDy)
{
    const QRectF rect(centreX - width / 2, centreY - height / 2, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.3F));
    // The shadow is half a point larger on every side and moved down by shadowDy; with 0 it is an
    // even rim.
    painter.drawRoundedRect(rect.adjusted(-0.5, -0.5 + shadowDy, 0.5, 0.5 + shadowDy), width / 2 + 0.5, width / 2 + 0.5);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect, width / 2, width / 2);
}


// A playhead as drawn: its line and knob at `x`, the time label above the ruler when shown.
struct PlayheadMark {
    double x = 0;
    QColor colour;
    std::optional<QString> label;
};

// The hover playhead (paused and hovering only) under the main one.
std::vector<PlayheadMark> playheadMarks(const TimelineController& controller, const TimelinePaintOptions& options)
{
    const EditorViewModel& model = controller.viewModel();
    const TimelineInteractionState& state = controller.interaction();
    const TimeRuler ruler = controller.playheadRuler();
    auto mark = [&](double keptTime, const QColor& colour, bool label) {
        // Kept time becomes output time first, because both the ruler position and the label are
        // in output seconds.
        const double time = model.sliceTimeline().outputTime(keptTime);
        return PlayheadMark{ruler.x(time), colour,
                            label ? std::optional(QString::fromStdString(ruler.playheadLabel(time))) : std::nullopt};
    };
    const bool playing = model.isPlaying();
    std::vector<PlayheadMark> marks;
    if (!playing && state.isHovering && state.hoverTime) {
        marks.push_back(mark(*state.hoverTime, white(0.5), true));
    }
    // The main playhead gives up its label while the paused timeline is hovered, so at most one
    // mark in the list carries a label.
    marks.push_back(mark(controller.playheadKeptTime(), options.accent, !state.isHovering || playing));
    return marks;
}

// The playheads' time label is measured on every playhead step, for the strip it needs:
// its font is looked up once, and its width again only when its text changes (each second).
// Main thread only; kept for the life of the process.
class PlayheadLabelFont {
public:
    static PlayheadLabelFont& shared()
    {
        // Allocated and not deleted, so the font objects are not torn down among the static
        // destructors at exit.
        static auto* label = new PlayheadLabelFont;
        return *label;
    }
    const QFont& font() const { return font_; }
    const QFontMetricsF& metrics() const { return metrics_; }
    double width(const QString& text)
    {
        // One remembered text is enough because a list of marks has at most one label. The
        // starting state is consistent too: an empty text measures 0.
        if (text != measured_) {
            measured_ = text;
            width_ = metrics_.horizontalAdvance(text);
        }
        return width_;
    }

private:
    PlayheadLabelFont() : font_(digitsFont(10, QFont::DemiBold)), metrics_(font_) {}

    // Must stay declared before metrics_, which is constructed from it.
    QFont font_;
    QFontMetricsF metrics_;
    QString measured_;
    double width_ = 0;
};

// Negative, so the label lies above the content's top edge and the caller has to leave room there.
constexpr double playheadLabelCentreY = -8;
constexpr double playheadRadius = TimelineController::playheadCircleSize / 2;

// Lives for one paint call. It keeps references to the painter, the options and the editor's own
// lists, so these must outlive it and stay unchanged until paint() returns.
class ContentPainter {
public:
    ContentPainter(QPainter& painter, const TimelineController& controller, const TimelinePaintOptions& options)
        : painter_(painter), model_(controller.viewModel()), options_(options),
          state_(controller.interaction()), width_(controller.contentWidth()),
          duration_(controller.effectiveOutputDuration()), timeline_(model_.sliceTimeline()),
          sorted_(timeline_.sorted()), frames_(model_.zoomKeyframes()),
          frameRanges_(zoomFrameRanges(sorted_, frames_, width_, duration_))
    {
    }

    void paint()
    {
        paintRuler();
        painter_.save();
        // Only the two lanes move with the bob; the restore below brings the cut markers and
        // handles back to their fixed places.
        painter_.translate(0, options_.bobOffset);
        paintSliceLane();
        paintZoomLane();
        painter_.restore();
        paintCutMarkers();
        paintSliceMarks();
        paintZoomMarks();
    }

private:
    bool visible(double left, double right) const
    {
        // Twenty points of slack on both sides keep items just outside the strip: with a strip
        // from 100 to 500, one ending at 85 is painted and one ending at 75 is not.
        return right >= options_.visibleLeft - 20 && left <= options_.visibleRight + 20;
    }

    void paintRuler()
    {
        TimeRuler ruler{duration_, width_, std::pair{options_.visibleLeft, options_.visibleRight}};
        const std::vector<TimeMarker> ticks = ruler.tickMarks();
        // Decided from the whole set of ticks, so the labels share one format.
        const bool tenths = rulerShowsTenths(ticks);
        painter_.setFont(digitsFont(10, QFont::Medium));
        for (const TimeMarker& tick : ticks) {
            // A tick on the output's end, or within a hundredth of a second of it, is left out: at
            // duration 10 a tick at 9.5 shows and one at 10 does not.
            if (!(tick.time < duration_ - 0.01)) {
                continue;
            }
            const double x = ruler.x(tick.time);
            painter_.setPen(white(0.5));
            drawCentredText(painter_, {x, 10}, QString::fromStdString(formatRulerTime(tenths, tick.time)));
            painter_.fillRect(QRectF(x - 0.5, 22, 1, 8), white(0.3));
        }
    }

    void paintSliceLane()
    {
        const std::vector<SliceBar> bars = sliceBarRanges(sorted_, width_, duration_);
        // While an edge is dragged, the samples stay matched to the length at the drag's start.
        // With 1,000 samples over 10 seconds, a single slice cut to 8 shows 800 of them; using the
        // new length would squeeze all 1,000 into the shorter bar.
        const double keptTotal = state_.isDraggingHandle() ? state_.dragStartDisplayDuration
                                 : sorted_.empty()         ? model_.project().sourceDuration()
                                                           : model_.displayDuration();
        const std::vector<float>& samples = model_.audioWaveformSamples();
        const std::vector<SampleSpan> spans = waveformSpans(sorted_, samples.size(), keptTotal);
        const std::optional<Uuid> selected = model_.selectedSegmentId();
        for (std::size_t i = 0; i < sorted_.size(); ++i) {
            // The bar is 3 points narrower than its range in the usual case, so starting 1.5 in
            // centres the gap on the cut.
            const QRectF rect(bars[i].left + 1.5, rulerHeight, bars[i].width, laneHeight);
            if (!visible(rect.left(), rect.right())) {
                continue;
            }
            const VideoSegment& slice = sorted_[i];
            paintBar(painter_, rect, sliceCornerRadius, srgb(0.65, 0.5, 0.2), srgb(0.55, 0.4, 0.15));
            // The project's mute, the slice's mute and a volume of zero each hide the waveform.
            if (!model_.document().value().isMicrophoneMuted && !slice.microphoneMuted && slice.microphoneVolume > 0) {
                paintWaveform(rect, slice, spans[i]);
            }
            // With nothing selected the empty optional equals no id. The outline is also held back
            // in slice mode.
            if (selected == slice.id && !model_.isSliceModeEnabled()) {
                painter_.setPen(QPen(options_.accent, 2));
                painter_.setBrush(Qt::NoBrush);
                // A 2-point line is centred on its path, so moving it in by 1 keeps the outline
                // inside the bar.
                painter_.drawRoundedRect(rect.adjusted(1, 1, -1, -1), sliceCornerRadius - 1, sliceCornerRadius - 1);
            }
            if (rect.width() >= minLabelWidth) {
                paintSliceLabels(rect, slice);
            }
        }
    }

    // The slice's share of the microphone levels standing in the lower part of its bar,
    // scaled and faded by its volume, kept inside the bar's rounded corners.
    void paintWaveform(const QRectF& bar, const VideoSegment& slice, SampleSpan span)
    {
        if (span.last <= span.first) {
            return;
        }
        const std::vector<float>& all = model_.audioWaveformSamples();
        // A copy, because the volume scaling below must not reach the model's samples.
        std::vector<float> samples(all.begin() + static_cast<std::ptrdiff_t>(span.first),
                                   all.begin() + static_cast<std::ptrdiff_t>(span.last));
        for (float& sample : samples) {
            sample *= slice.microphoneVolume;
        }
        const double height = bar.height() * 0.45;
        // Levels are measured after scaling, so a quieter slice has shorter bars as well as
        // fainter ones.
        const std::vector<WaveformBar> levels = waveformBars(samples, bar.width(), height);
        if (levels.empty()) {
            return;
        }
        painter_.save();
        // Intersecting keeps any clip the caller had set, where replacing it would let the
        // waveform draw outside.
        painter_.setClipRect(bar, Qt::IntersectClip);
        // Multiplies with the brush's own 0.4, so full volume paints at 0.32 and half volume at
        // 0.16.
        painter_.setOpacity(static_cast<double>(slice.microphoneVolume) * 0.8);
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(white(0.4));
        // Matches a short or narrow bar, whose corners cannot be rounder than half its smaller
        // side.
        const double radius = std::min(sliceCornerRadius, std::min(bar.width(), bar.height()) / 2);
        const double top = bar.bottom() - height;
        for (const WaveformBar& level : levels) {
            // Bars past the slice's end are clipped away anyway.
            if (level.x > bar.width()) {
                break;
            }
            const double left = bar.left() + level.x;
            if (!visible(left, left + level.width)) {
                continue;
            }
            // Measured from the level bar's outer edge to the nearer end. It goes negative for a
            // bar hanging over the right end, which cornerRise treats as the end itself.
            const double fromEnd = std::min(level.x, bar.width() - level.x - level.width);
            const double bottom = top + level.y + level.height - cornerRise(fromEnd, radius);
            const QRectF box(left, top + level.y, level.width, bottom - (top + level.y));
            // Close to a corner the rise can exceed a low bar's height: a 2-point bar under a rise
            // of 6 has nothing left to draw.
            if (box.height() <= 0) {
                continue;
            }
            if (level.width >= 3) {
                painter_.drawRoundedRect(box, level.width / 3, level.width / 3);
            } else {
                painter_.drawRect(box);
            }
        }
        painter_.restore();
    }

    void paintSliceLabels(const QRectF& rect, const VideoSegment& slice)
    {
        painter_.save();
        painter_.setClipRect(rect, Qt::IntersectClip);
        const QFont title = textFont(11, QFont::Medium);
        const QFont detail = textFont(10, QFont::Normal);
        const QFontMetricsF titleMetrics(title);
        const QFontMetricsF detailMetrics(detail);
        const double spacing = 2;
        const double block = titleMetrics.height() + spacing + detailMetrics.height();
        // Title and detail row are centred in the bar as one block.
        const double top = rect.center().y() - block / 2;

        painter_.setFont(title);
        painter_.setPen(white(0.8));
        drawCentredText(painter_, {rect.center().x(), top + titleMetrics.height() / 2}, tr("Clip"));

        // One row: length, speed, then the pointer and microphone marks.
        const QString length = QString::fromStdString(slice.durationLabel());
        const QString speed = QString::fromStdString(speedLabel(slice.speed));
        const QString hide = tr("Hide");
        const double gap = 4;
        const double glyph = 9;
        // This sum has to list the same pieces and gaps as the drawing calls further down, or the
        // row will no longer be centred. The cursor mark, for example, adds 4 + 9 + 4 points plus
        // its word.
        double rowWidth = detailMetrics.horizontalAdvance(length) + gap + detailMetrics.horizontalAdvance(speed);
        if (slice.hideCursor) {
            rowWidth += gap + glyph + gap + detailMetrics.horizontalAdvance(hide);
        }
        if (slice.microphoneMuted) {
            rowWidth += gap + glyph;
        }
        const double rowY = top + titleMetrics.height() + spacing + detailMetrics.height() / 2;
        double x = rect.center().x() - rowWidth / 2;
        painter_.setFont(detail);
        painter_.setPen(white(0.6));
        // Draws at x and moves x past the text; the gaps are added between calls.
        auto text = [&](const QString& value) {
            const double w = detailMetrics.horizontalAdvance(value);
            drawCentredText(painter_, {x + w / 2, rowY}, value);
            x += w;
        };
        auto mark = [&](const QPainterPath& path) {
            // The saved state brings back the text pen, which the next word needs.
            painter_.save();
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(white(0.6));
            // Glyph paths are centred on the origin, hence the half width added to x.
            painter_.drawPath(path.translated(x + glyph / 2, rowY));
            painter_.restore();
            x += glyph;
        };
        text(length);
        x += gap;
        text(speed);
        if (slice.hideCursor) {
            x += gap;
            mark(pointerArrowGlyph(glyph));
            x += gap;
            text(hide);
        }
        if (slice.microphoneMuted) {
            x += gap;
            mark(mutedMicrophoneGlyph(glyph));
        }
        painter_.restore();
    }

    void paintZoomLane()
    {
        const double top = zoomLaneTop + TimelineController::zoomBarTop;
        // Bars are painted first and labels in a second loop. A bar is at least 20 points wide
        // even on a shorter range, so it may reach over its neighbour and would cover a label
        // drawn earlier.
        std::vector<std::size_t> shown;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const QRectF rect = zoomBarRect(i, top);
            if (visible(rect.left(), rect.right())) {
                paintBar(painter_, rect, zoomCornerRadius, srgb(0.2, 0.35, 0.6), srgb(0.15, 0.25, 0.5));
                shown.push_back(i);
            }
        }

        const QFont word = textFont(10, QFont::Medium);
        const QFont level = digitsFont(10, QFont::Medium);
        const QFontMetricsF wordMetrics(word);
        const QFontMetricsF levelMetrics(level);
        const QString zoomWord = tr("Zoom");
        const double wordWidth = wordMetrics.horizontalAdvance(zoomWord);
        for (const std::size_t i : shown) {
            const ZoomKeyframe& frame = frames_[i];
            const QRectF rect = zoomBarRect(i, top);
            const QString levelText = QString::fromStdString(frame.zoomLabel());
            // Eight points of padding at either end.
            const double room = rect.width() - 16;
            const double levelWidth = levelMetrics.horizontalAdvance(levelText);
            const double y = rect.center().y();
            QFont struck = level;
            struck.setStrikeOut(frame.isDisabled);
            // Both texts when they fit with a 4-point gap, else the level alone, else neither. A
            // 100-point bar has room for 84, so a word of 28 and a level of 25 fit at 57; a
            // 45-point bar has 29 and shows just the level.
            if (wordWidth + 4 + levelWidth <= room) {
                painter_.setFont(word);
                painter_.setPen(white(0.9));
                drawCentredText(painter_, {rect.left() + 8 + wordWidth / 2, y}, zoomWord);
                painter_.setFont(struck);
                painter_.setPen(white(frame.isDisabled ? 0.3 : 0.9));
                drawCentredText(painter_, {rect.right() - 8 - levelWidth / 2, y}, levelText);
            } else if (levelWidth <= room) {
                painter_.setFont(struck);
                painter_.setPen(white(frame.isDisabled ? 0.3 : 0.9));
                drawCentredText(painter_, {rect.center().x(), y}, levelText);
            }
        }
    }

    QRectF zoomBarRect(std::size_t i, double top) const
    {
        // Both loops of paintZoomLane take the rectangle from here, which keeps labels on their
        // bars.
        return {frameRanges_[i].left + 1.5, top, zoomBarWidth(frameRanges_[i], duration_), zoomBarHeight};
    }

    void paintCutMarkers()
    {
        const QPixmap& sprite = cutMarkerSprite(painter_.device()->devicePixelRatioF());
        for (const double x : cutPositions(sorted_, width_, duration_)) {
            if (visible(x - 15, x + 15)) {
                // The pin's middle goes 17 points above the slice lane's top edge, and since the
                // pin is 34 tall, its tip touches that edge exactly at the cut.
                painter_.drawPixmap(QPointF(x - 15, rulerHeight - 17 - 18), sprite);
            }
        }
    }

    void paintSliceMarks()
    {
        if (model_.isSliceModeEnabled()) {
            return;
        }
        const double centreY = rulerHeight + laneHeight / 2;
        const double pillHeight = laneHeight - 16;
        const TimelineHitTarget& hovered = state_.hoveredTarget;
        const TimelineHitTarget& dragged = state_.draggedTarget;
        // Two or more slices have handles of their own; with one or none the handles stand at the
        // ends of the whole output.
        if (sorted_.size() >= 2) {
            const std::vector<HorizontalExtent> ranges = segmentDisplayRanges(sorted_, width_, duration_);
            for (std::size_t i = 0; i < sorted_.size(); ++i) {
                const Uuid& id = sorted_[i].id;
                const bool isHovered = hovered.is(Kind::segmentBody, id) || hovered.is(Kind::segmentStartHandle, id) ||
                                       hovered.is(Kind::segmentEndHandle, id);
                // A dragged slice body does not count here, just its two edges.
                const bool isDragged = dragged.is(Kind::segmentStartHandle, id) || dragged.is(Kind::segmentEndHandle, id);
                // At 24 points the insets leave 16 for the two pills; narrower slices get none.
                if ((isHovered || isDragged) && ranges[i].right - ranges[i].left >= 24) {
                    const PillCentres pills = pillCentres(ranges[i].left, ranges[i].right, 4, TimelineController::handleWidth);
                    paintPill(painter_, pills.left, centreY, TimelineController::handleWidth, pillHeight, 1);
                    paintPill(painter_, pills.right, centreY, TimelineController::handleWidth, pillHeight, 1);
                }
            }
            return;
        }
        // Hovering anywhere on the timeline shows the trim handles, not just hovering over an
        // edge.
        const bool isHovered = hovered.isTrimEdge() || state_.isHovering;
        if (isHovered || dragged.isTrimEdge()) {
            // The axis may be held at an earlier duration during a drag, so the output can end
            // short of the content's width: 8 seconds on a 10-second, 500-point axis end at 400.
            const double end = duration_ > 0 ? width_ * model_.outputDuration() / duration_ : 0;
            const PillCentres pills = pillCentres(0, end, 6, TimelineController::handleWidth);
            paintPill(painter_, pills.left, centreY, TimelineController::handleWidth, pillHeight, 1);
            paintPill(painter_, pills.right, centreY, TimelineController::handleWidth, pillHeight, 1);
        }
    }

    void paintZoomMarks()
    {
        const double top = zoomLaneTop + TimelineController::zoomBarTop;
        const double centreY = top + zoomBarHeight / 2;
        constexpr double pillWidth = 6;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const ZoomKeyframe& frame = frames_[i];
            const HorizontalExtent& range = frameRanges_[i];
            if (!zoomFrameShowsMarks(range, duration_) || !visible(range.left, range.right)) {
                continue;
            }
            // The kind is tested as well as the id, because a sliceZoom target may carry a frame's
            // id too.
            const bool isHovered = state_.hoveredTarget.isZoomFrame() && state_.hoveredTarget.id == frame.id;
            const bool isDragged = state_.draggedTarget.isZoomFrame() && state_.draggedTarget.id == frame.id;
            const bool isSelected = model_.selectedZoomKeyframeId() == frame.id;
            if (isSelected || isHovered || isDragged) {
                const double border = isSelected ? 2 : 1;
                // The highlight's minimum is 30 points against the bar's 20, so around a short
                // frame it extends past the bar: a range of 25 has a bar of 22.
                const QRectF rect(range.left + 1.5, top, zoomHighlightWidth(range, duration_), zoomBarHeight);
                painter_.setPen(Qt::NoPen);
                painter_.setBrush(standardBlue(isSelected ? 0.3 : 0.15));
                painter_.drawRoundedRect(rect, zoomCornerRadius, zoomCornerRadius);
                painter_.setPen(QPen(standardBlue(isSelected ? 1 : 0.5), border));
                painter_.setBrush(Qt::NoBrush);
                // Half the line's width, which keeps the border inside the highlight for both
                // thicknesses.
                const double inset = border / 2;
                painter_.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), zoomCornerRadius - inset,
                                         zoomCornerRadius - inset);
            }
            // Selection alone gives the highlight but no handles.
            if (isHovered || isDragged) {
                const PillCentres pills = pillCentres(range.left, range.right, 5.5, pillWidth);
                paintPill(painter_, pills.left, centreY, pillWidth, zoomBarHeight - 8, 0);
                paintPill(painter_, pills.right, centreY, pillWidth, zoomBarHeight - 8, 0);
            }
        }
        if (state_.hoveredTarget.kind == Kind::zoomEmptySpace && state_.hoverTime) {
            paintZoomPreview(*state_.hoverTime, top);
        }
    }

    void paintZoomPreview(double keptTime, double top)
    {
        // The duration test protects the divisions below.
        if (!model_.canAddZoom(keptTime) || !(duration_ > 0)) {
            return;
        }
        const std::optional<double> length = minimumZoomBarDuration(
            sorted_, keptTime, model_.availableZoomDuration(keptTime), width_, duration_);
        if (!length) {
            return;
        }
        // The two ends are converted separately, since kept seconds do not have a fixed width: 2
        // kept seconds within a slice at double speed take 1 output second.
        const double startX = timeline_.outputTime(keptTime) / duration_ * width_;
        const double endX = timeline_.outputTime(keptTime + *length) / duration_ * width_;
        const QRectF rect(startX, top, endX - startX, zoomBarHeight);
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(standardBlue(0.3));
        painter_.drawRoundedRect(rect, zoomCornerRadius, zoomCornerRadius);
        painter_.setPen(QPen(standardBlue(0.5), 1));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), zoomCornerRadius - 0.5, zoomCornerRadius - 0.5);
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::white);
        painter_.drawPath(plusGlyph(16).translated(rect.center()));
    }

    QPainter& painter_;
    const EditorViewModel& model_;
    const TimelinePaintOptions& options_;
    const TimelineInteractionState& state_;
    double width_;
    // The duration the axis shows, which paintSliceMarks keeps apart from the model's own output
    // duration.
    double duration_;
    // Read while painting: nothing changes the editor then.
    const SliceTimeline& timeline_;
    const std::vector<VideoSegment>& sorted_;
    const SharedList<ZoomKeyframe>& frames_;
    // Computed in the constructor from the width, duration, slices and frames, so it must be
    // declared after them: members are initialised in declaration order.
    std::vector<HorizontalExtent> frameRanges_;
};

} // namespace

void paintTimelineLanes(QPainter& painter, const TimelineController& controller, const TimelinePaintOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The temporary lasts until the end of this statement, within the lifetime of the arguments it
    // refers to.
    ContentPainter(painter, controller, options).paint();
    painter.restore();
}

void paintTimelinePlayheads(QPainter& painter, const TimelineController& controller, const TimelinePaintOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PlayheadLabelFont& label = PlayheadLabelFont::shared();
    // The same font the cached metrics were made from; with another one the labels would be off
    // centre and timelinePlayheadBounds would be wrong.
    painter.setFont(label.font());
    for (const PlayheadMark& mark : playheadMarks(controller, options)) {
        // Cleared for each mark because drawing a label leaves a coloured pen behind.
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark.colour);
        // The line begins at the knob's centre, so the knob covers its upper end.
        painter.drawRect(QRectF(mark.x - 1, playheadRadius, 2, TimelineController::totalHeight - playheadRadius));
        painter.drawEllipse(QPointF(mark.x, playheadRadius), playheadRadius, playheadRadius);
        if (mark.label) {
            painter.setPen(mark.colour);
            drawTextCentredOn(painter, {mark.x, playheadLabelCentreY}, *mark.label, label.metrics(), label.width(*mark.label));
        }
    }
    painter.restore();
}

std::vector<QRectF> timelinePlayheadBounds(const TimelineController& controller, const TimelinePaintOptions& options)
{
    PlayheadLabelFont& label = PlayheadLabelFont::shared();
    const QFontMetricsF& metrics = label.metrics();
    // Where drawTextCentredOn puts the label's ink.
    const double labelTop = playheadLabelCentreY + (metrics.ascent() - metrics.descent()) / 2 - metrics.ascent();
    std::vector<QRectF> bounds;
    for (const PlayheadMark& mark : playheadMarks(controller, options)) {
        double half = playheadRadius;
        double top = 0;
        if (mark.label) {
            // The wider of knob and label decides. The 2-point line fits inside either.
            half = std::max(half, label.width(*mark.label) / 2);
            top = labelTop;
        }
        // One rectangle per mark, in drawing order, from the label's top or the content's top down
        // to the bottom of the lanes.
        bounds.emplace_back(QPointF(mark.x - half, top), QPointF(mark.x + half, TimelineController::totalHeight));
    }
    return bounds;
}

} // namespace tavren
