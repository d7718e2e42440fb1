// The painted timeline: what shows where, and that the view model's changes redraw it.

#include "TimelineFixtures.h"
#include "support/SpinUntil.h"
#include "ui/editor/timeline/EditorTimelineView.h"
#include "ui/kit/Theme.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavren::test {
namespace {

// Counts the paint events of the widget it is installed on, so a test can wait until the count
// rises instead of sleeping.
struct PaintCounter : QObject {
    int paints = 0;
    // What the last paint covered.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted = static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false lets the event go on to the view; returning true would swallow the paint
        // that is being counted.
        return false;
    }
};

// 20 s over 1000 points: slices 0-8 s (selected) and 8-20 s at 2x (6 s of output) make
// 14 s of output; a zoom frame over kept 2-4 s; a waveform of rising levels.
struct PaintedTimeline : Editor {
    VideoSegment first = slice(0, 8);
    // The 12 s of content at 2x take 6 s of output, so kept time and output time part ways after 8
    // s.
    VideoSegment second = slice(8, 20, SegmentSpeed::x2);
    ZoomKeyframe zoom = frame(2, 4);
    std::unique_ptr<EditorTimelineView> view;

    PaintedTimeline()
    {
        setRecording(20);
        attachPlayers();
        model.setVideoSegments({first, second});
        model.setZoomKeyframes({zoom});
        std::vector<float> levels(400);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // Ten ramps of 40 samples each: sample 39 is 0.975 and sample 40 is back at 0.
            levels[i] = static_cast<float>(i % 40) / 40;
        }
        model.setAudioWaveformSamples(levels);
        model.selection().selectSegment(first.id);
        // Makes the set-up the base of the undo history, so an undo in a test walks back only what
        // that test did.
        model.document().commitWithoutStep();
        view = std::make_unique<EditorTimelineView>(model);
        // The padding is added on both sides, which leaves exactly 1000 points of content for the
        // 14 s of output.
        view->resize(1000 + 2 * EditorTimelineView::horizontalPadding, view->sizeHint().height());
    }

    QImage image()
    {
        QImage picture = view->grab().toImage();
        if (const char* folder = std::getenv("TAVREN_SCREENSHOT_DIR")) {
            // Each call writes the same file name, so the folder ends up with the last picture
            // taken.
            picture.save(QString(folder) + "/timeline.png");
        }
        return picture;
    }
    QColor at(const QImage& picture, double x, double y) const
    {
        const QPointF point = view->widgetPoint({x, y});
        // The widget point is used directly as a pixel index, which fits a picture with one pixel
        // to the point.
        return picture.pixelColor(static_cast<int>(point.x()), static_cast<int>(point.y()));
    }
};

// The shown timeline, repainted only where its changes ask, beside what a new view of
// the same model and scroll paints from nothing.
struct ShownTimeline : PaintedTimeline {
    PaintCounter counter;

    ShownTimeline()
    {
        view->installEventFilter(&counter);
        view->show();
        // The first paint must be over before a test starts counting, or it would pass for the
        // answer to the first change.
        EXPECT_TRUE(spinUntil([&] { return counter.paints > 0; }));
    }

    bool repaints(const std::function<void()>& change)
    {
        // Read before the change runs, so that a paint made during the change itself counts too.
        const int before = counter.paints;
        change();
        return spinUntil([&] { return counter.paints > before; }, std::chrono::seconds(30));
    }
    QImage onScreen() const
    {
        // Reads back the pixels that the partial repaints left on the screen. Both pictures are
        // brought to RGB32 because QImage calls pictures of different formats unequal.
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage freshPicture()
    {
        EditorTimelineView fresh(model);
        fresh.resize(view->size());
        // A hidden widget gets its resize event only later, so the viewport width is handed over
        // directly, before the scroll that relies on it.
        fresh.controller().setViewportWidth(view->controller().viewportWidth());
        // Scrolling by a negative amount moves towards later times, so the negated position brings
        // the new view to where the shown one stands.
        fresh.controller().handleScroll(-view->controller().clampedScrollX());
        return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    int widgetX(double seconds) const
    {
        // Takes seconds of output, not of content: at 1000 points wide, 7 s gives content point
        // 500. The 14 is the output length of the fixture's slices.
        return static_cast<int>(view->widgetPoint({view->controller().contentWidth() * seconds / 14, 0}).x());
    }
};

// The colour checks compare channels with each other, not with fixed values, so shades pass: (200,
// 150, 100) is amber because red leads blue by 100 and green by 50.
bool amber(const QColor& c) { return c.red() > c.blue() + 60 && c.green() > c.blue() + 40; }
bool blue(const QColor& c) { return c.blue() > c.red() + 60; }
bool black(const QColor& c) { return c.red() < 10 && c.green() < 10 && c.blue() < 10; }

TEST(EditorTimelineViewPaint, LanesMarkersAndPlayheadStandOnTheAxis)
{
    PaintedTimeline t;
    const QImage picture = t.image();
    // The cut falls at about 571 points. Of the points probed below, 300 is 4.2 s and 800 is 11.2
    // s of output, one in each slice, while the zoom bar spans about 143 to 286.
    const double cut = 8.0 / 14 * 1000;
    EXPECT_TRUE(amber(t.at(picture, 300, 40))) << "first slice bar";
    EXPECT_TRUE(amber(t.at(picture, 800, 40))) << "second slice bar";
    EXPECT_TRUE(black(t.at(picture, cut, 78))) << "the gap between the bars";
    EXPECT_TRUE(blue(t.at(picture, 150, 100))) << "zoom bar over kept 2-4 s";
    EXPECT_TRUE(black(t.at(picture, 500, 100))) << "empty zoom lane";
    const QColor marker = t.at(picture, cut, 20);
    EXPECT_GT(marker.red(), 200) << "cut marker";
    EXPECT_GT(marker.red(), marker.blue() + 100);
    // The selected slice's border in the accent colour, the playhead at the start.
    EXPECT_EQ(t.at(picture, 300, 31), theme::accent());
    EXPECT_EQ(t.at(picture, 0, 7), theme::accent());
}

TEST(EditorTimelineViewPaint, UndoAndPlaybackRedrawTheTimeline)
{
    PaintedTimeline t;
    PaintCounter counter;
    t.view->installEventFilter(&counter);
    t.view->show();
    ASSERT_TRUE(spinUntil([&] { return counter.paints > 0; }));

    auto redraws = [&](const std::function<void()>& change) {
        // Taken anew for every change, because grabbing a picture in between also sends the view a
        // paint event.
        const int before = counter.paints;
        change();
        return spinUntil([&] { return counter.paints > before; }, std::chrono::seconds(20));
    };
    EXPECT_TRUE(redraws([&] { t.model.setCurrentTime(3); })) << "the playback tick";
    // Deletion and commit belong to one change, so the single undo below brings the second slice
    // back.
    EXPECT_TRUE(redraws([&] {
        t.model.deleteSegment(t.second.id);
        t.model.commitEditorChange();
    }));
    const QImage deleted = t.image();
    EXPECT_TRUE(redraws([&] { t.model.undo(); })) << "undo";
    const QImage restored = t.image();
    EXPECT_NE(deleted, restored);
    EXPECT_TRUE(amber(t.at(restored, 800, 40)));
}

TEST(EditorTimelineViewPaint, PlayingRepaintsOnlyTheStripsThePlayheadLeavesAndEnters)
{
    ShownTimeline t;
    // The repaint for the start of playback is waited for here, so that it is not taken for the
    // first step's paint.
    ASSERT_TRUE(t.repaints([&] { t.model.setIsPlaying(true); }));
    // Each step starts where the one before ended, as the playhead is never reset between them.
    // The last one runs backwards.
    const struct {
        double from;
        double to;
    } steps[] = {{0, 1}, {1, 7}, {7, 2}}; // inside the first slice, where kept time is output time
    for (const auto& step : steps) {
        ASSERT_TRUE(t.repaints([&] { t.model.setCurrentTime(step.to); })) << step.to;
        const QRegion& painted = t.counter.painted;
        // Sixty points below the top padding is inside the slice lane, clear of the time label
        // that is checked at a height of 2.
        const int y = EditorTimelineView::topPadding + 60;
        EXPECT_TRUE(painted.contains(QPoint(t.widgetX(step.from), y))) << "the strip left at " << step.from;
        EXPECT_TRUE(painted.contains(QPoint(t.widgetX(step.to), y))) << "the strip entered at " << step.to;
        EXPECT_TRUE(painted.contains(QPoint(t.widgetX(step.to), 2))) << "the time label over " << step.to;
        // Halfway between the two positions: from 7 s to 2 s that is 4.5 s, far from both strips.
        // A repaint of the whole span would cover it, and a repaint of everything would also cover
        // 13.5 s.
        const int between = (t.widgetX(step.from) + t.widgetX(step.to)) / 2;
        EXPECT_FALSE(painted.contains(QPoint(between, y)) || painted.contains(QPoint(t.widgetX(13.5), y)))
            << "lanes away from the playhead stay as painted, step to " << step.to;
    }
}

TEST(EditorTimelineViewPaint, TheScreenMatchesANewPaintAfterEveryChange)
{
    ShownTimeline t;
    // The changes build on each other: the scroll needs the zoomed timeline before it, and the
    // resize happens with the view scrolled and playing.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"playing, several steps to one paint",
         [&] {
             t.model.setIsPlaying(true);
             // No events are handled between these steps, so one paint must clear the playhead
             // from where it was last painted, not from 2.3 s, the last position set.
             t.model.setCurrentTime(2);
             t.model.setCurrentTime(2.3);
             t.model.setCurrentTime(5);
         }},
        {"a step of a few pixels", [&] { t.model.setCurrentTime(5.05); }},
        {"paused", [&] { t.model.setIsPlaying(false); }},
        {"the other slice selected", [&] { t.model.selection().selectSegment(t.second.id); }},
        {"the microphone muted", [&] { t.model.document().set(&EditorStateSnapshot::isMicrophoneMuted, true); }},
        {"a zoom frame removed", [&] { t.model.setZoomKeyframes({}); }},
        {"the hover playhead shown and gone",
         [&] {
             // The hover comes and goes before a paint, so the result must equal a view that was
             // never hovered.
             t.view->controller().handleHover(TimelinePoint{700, 55}, t.view->controller().contentWidth());
             t.view->controller().handleHover(std::nullopt, t.view->controller().contentWidth());
         }},
        {"zoomed in on the timeline", [&] { t.model.selection().setTimelineVisibleSeconds(4); }},
        {"scrolled", [&] { t.view->controller().handleScroll(-150); }},
        {"playing on past the view's end",
         [&] {
             t.model.setIsPlaying(true);
             t.model.setCurrentTime(9);
         }},
        {"resized", [&] { t.view->resize(t.view->width() - 200, t.view->height()); }},
    };
    for (const auto& c : changes) {
        ASSERT_TRUE(t.repaints(c.change)) << c.what;
        EXPECT_EQ(t.onScreen(), t.freshPicture()) << c.what;
    }
}

TEST(EditorTimelineViewPaint, RenderedAtTwiceTheRatioItPaintsEveryPixel)
{
    PaintedTimeline t;
    // Painting once at the single ratio first gives the view a chance to keep lanes that the
    // doubled rendering must not reuse.
    const QImage single = t.image();
    auto rendered = [](EditorTimelineView& view) {
        QImage picture(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        // Set before rendering, so the view still paints in its own points, with two pixels to
        // each point in both directions.
        picture.setDevicePixelRatio(2);
        view.render(&picture);
        return picture;
    };
    const QImage twice = rendered(*t.view);
    EditorTimelineView fresh(t.model);
    fresh.resize(t.view->size());
    EXPECT_EQ(twice, rendered(fresh)) << "lanes painted at one ratio are not reused at another";
    // Equality with the new view alone would also hold if both enlarged a coarse picture; this
    // comparison rules that out.
    EXPECT_NE(twice.convertToFormat(QImage::Format_RGB32),
              single.scaled(single.size() * 2).convertToFormat(QImage::Format_RGB32))
        << "sharp, not the single-ratio picture enlarged";
}

} // namespace
} // namespace tavren::test
