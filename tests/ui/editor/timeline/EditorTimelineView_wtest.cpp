// The painted timeline: what shows where, and that the view model's changes redraw it.

#include "TimelineFixtures.h"
#include "support/SpinUntil.h"
#include "ui/editor/timeline/EditorTimelineView.h"
#include "ui/kit/Theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavren::test {
namespace {

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// 20 s over 1000 points: slices 0-8 s (selected) and 8-20 s at 2x (6 s of output) make
// 14 s of output; a zoom frame over kept 2-4 s; a waveform of rising levels.
struct PaintedTimeline : Editor {
    VideoSegment first = slice(0, 8);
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
            levels[i] = static_cast<float>(i % 40) / 40;
        }
        model.setAudioWaveformSamples(levels);
        model.selectSegment(first.id);
        model.undoRedoManager().setCurrentState(model.makeSnapshot());
        view = std::make_unique<EditorTimelineView>(model);
        view->resize(1000 + 2 * EditorTimelineView::horizontalPadding, view->sizeHint().height());
    }

    QImage image()
    {
        QImage picture = view->grab().toImage();
        if (const char* folder = std::getenv("TAVREN_SCREENSHOT_DIR")) {
            picture.save(QString(folder) + "/timeline.png");
        }
        return picture;
    }
    QColor at(const QImage& picture, double x, double y) const
    {
        const QPointF point = view->widgetPoint({x, y});
        return picture.pixelColor(static_cast<int>(point.x()), static_cast<int>(point.y()));
    }
};

bool amber(const QColor& c) { return c.red() > c.blue() + 60 && c.green() > c.blue() + 40; }
bool blue(const QColor& c) { return c.blue() > c.red() + 60; }
bool black(const QColor& c) { return c.red() < 10 && c.green() < 10 && c.blue() < 10; }

TEST(EditorTimelineViewPaint, LanesMarkersAndPlayheadStandOnTheAxis)
{
    PaintedTimeline t;
    const QImage picture = t.image();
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
        const int before = counter.paints;
        change();
        return spinUntil([&] { return counter.paints > before; }, std::chrono::seconds(20));
    };
    EXPECT_TRUE(redraws([&] { t.model.setCurrentTime(3); })) << "the playback tick";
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

} // namespace
} // namespace tavren::test
