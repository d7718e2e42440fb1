// What the timeline paints again after each kind of change: a playhead step only the
// strips the playheads leave and enter, everything else the whole view from new lanes.

#include "ui/editor/timeline/TimelineRepaint.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

using Field = EditorViewModel::Field;
using Scope = TimelineRepaint::Scope;

constexpr QSize viewSize(1032, 168);

TEST(TimelineRepaint, EachViewModelChangeRepaintsWhatItShows)
{
    const struct {
        Field field;
        Scope scope;
    } cases[] = {
        // While playing, only these change.
        {Field::currentTime, Scope::playheads},
        {Field::isPlaying, Scope::playheads},
        // Edits, selection, modes and the axis change the lanes.
        {Field::videoSegments, Scope::everything},
        {Field::zoomKeyframes, Scope::everything},
        {Field::selectedSegmentId, Scope::everything},
        {Field::selectedZoomKeyframeId, Scope::everything},
        {Field::isSliceModeEnabled, Scope::everything},
        {Field::audioWaveformSamples, Scope::everything},
        {Field::timelineVisibleSeconds, Scope::everything},
        {Field::project, Scope::everything},
        // Fields the timeline does not draw.
        {Field::selectedSidebarPanel, Scope::nothing},
        {Field::shouldHideCursorForCurrentSegment, Scope::nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimelineRepaint::scopeFor(c.field), c.scope) << static_cast<int>(c.field);
    }
}

TEST(TimelineRepaint, EachDocumentEditRepaintsWhatItShows)
{
    const struct {
        DocumentParts parts;
        Scope scope;
    } cases[] = {
        {DocumentPart::slices, Scope::everything},
        {DocumentPart::zoom, Scope::everything},
        // The microphone switch greys the waveform; the speed comes along in its part.
        {DocumentPart::audio, Scope::everything},
        {DocumentPart::look | DocumentPart::slices, Scope::everything},
        // The look and the output's shape are the preview's.
        {DocumentPart::look, Scope::nothing},
        {DocumentPart::aspect, Scope::nothing},
        {DocumentPart::look | DocumentPart::aspect, Scope::nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimelineRepaint::scopeFor(c.parts), c.scope);
    }
}

TEST(TimelineRepaint, PlayheadStepsRepaintTheStripsLeftAndEnteredOverKeptLanes)
{
    TimelineRepaint repaint;
    const QRect at100(98, 0, 40, 168);
    const QRect at300(298, 0, 40, 168);
    const QRect at310(308, 0, 40, 168);
    EXPECT_TRUE(repaint.needsLanes(viewSize, 1)) << "nothing drawn yet";
    repaint.lanesDrawn(viewSize, 1);
    repaint.playheadsPainted(at100);

    EXPECT_EQ(repaint.change(Scope::playheads, at300, viewSize), QRegion(at100) | at300);
    // A second step before the paint: the first playhead is still on screen, the step
    // between was never shown.
    EXPECT_EQ(repaint.change(Scope::playheads, at310, viewSize), QRegion(at100) | at310);
    EXPECT_FALSE(repaint.needsLanes(viewSize, 1)) << "a step keeps the lanes";
    repaint.playheadsPainted(at310);
    EXPECT_EQ(repaint.change(Scope::playheads, at300, viewSize), QRegion(at310) | at300);

    // A strip reaching past the view is cut at its edge.
    const QRect pastEnd(1020, 0, 40, 168);
    EXPECT_EQ(repaint.change(Scope::playheads, pastEnd, viewSize), (QRegion(at310) | QRect(1020, 0, 12, 168)));

    EXPECT_TRUE(repaint.change(Scope::nothing, at100, viewSize).isEmpty());
    EXPECT_FALSE(repaint.needsLanes(viewSize, 1));
}

TEST(TimelineRepaint, LanesAreDrawnAgainForChangesSizesAndPixelRatios)
{
    const struct {
        const char* what;
        bool edited;
        QSize size;
        double ratio;
        bool needsLanes;
    } cases[] = {
        {"as drawn", false, viewSize, 1, false},
        {"an edit", true, viewSize, 1, true},
        {"wider", false, QSize(1200, 168), 1, true},
        {"on a HiDPI screen", false, viewSize, 2, true},
        {"on a fractional ratio", false, viewSize, 1.5, true},
    };
    for (const auto& c : cases) {
        TimelineRepaint repaint;
        repaint.lanesDrawn(viewSize, 1);
        if (c.edited) {
            EXPECT_EQ(repaint.change(Scope::everything, QRect(0, 0, 20, 168), viewSize), QRegion(QRect(QPoint(), viewSize)))
                << c.what;
        }
        EXPECT_EQ(repaint.needsLanes(c.size, c.ratio), c.needsLanes) << c.what;
        repaint.lanesDrawn(c.size, c.ratio);
        EXPECT_FALSE(repaint.needsLanes(c.size, c.ratio)) << c.what;
    }
}

} // namespace
} // namespace tavren::test
