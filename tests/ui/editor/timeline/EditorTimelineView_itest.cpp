// The timeline driven by real pointer and key input on an X server, over a generated
// project opened with the real players: every edit reaches the edit document on disk at
// once, and undo walks it back step by step.

#include "../../../editor/ProjectFixtures.h"
#include "editor/FFmpegEditorMedia.h"
#include "models/EditorProjectData.h"
#include "platform/FileIO.h"
#include "support/XdoTool.h"
#include "ui/editor/timeline/EditorTimelineView.h"

#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

constexpr int waitMs = 30000;

EditorServices realPlayers()
{
    EditorServices services;
    services.media = std::make_shared<FFmpegEditorMedia>();
    return services;
}

// A window holding the timeline the way the editor does, with the editor's undo key.
struct TimelineWindow {
    FixtureProject project;
    EditorViewModel model{realPlayers()};
    QWidget window;
    EditorTimelineView* view = nullptr;

    TimelineWindow()
    {
        project.writeScreen(20);
        bool loaded = false;
        model.loadProject(project.path(), [&] { loaded = true; });
        EXPECT_TRUE(waitUntil([&] { return loaded; }, waitMs));
        EXPECT_TRUE(model.project().isLoaded);

        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new EditorTimelineView(model, &window);
        layout->addWidget(view);
        auto* undo = new QShortcut(QKeySequence::Undo, &window);
        QObject::connect(undo, &QShortcut::activated, &model, &EditorViewModel::undo);
        // 1000 points of content: 50 points a second over the 20 s recording.
        window.setGeometry(100, 100, 1000 + 2 * EditorTimelineView::horizontalPadding, view->sizeHint().height());
        window.show();
        window.activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow() && view->controller().viewportWidth() == 1000; }, waitMs));
    }

    QPoint screenPoint(double x, double y) const
    {
        return view->mapToGlobal(view->widgetPoint({x, y}).toPoint());
    }
    void moveTo(double x, double y)
    {
        const QPoint at = screenPoint(x, y);
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    void click(double x, double y)
    {
        moveTo(x, y);
        xdotool({"click", "1"});
    }
    void drag(double fromX, double toX, double y)
    {
        moveTo(fromX, y);
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 5; ++step) {
            moveTo(fromX + (toX - fromX) * step / 5, y);
        }
        xdotool({"mouseup", "1"});
    }

    std::optional<EditorProjectData> document() const
    {
        try {
            return EditorProjectData::decode(readFile(project / "editor-state.json", 1 << 24));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // Waits until the document on disk holds what `holds` wants.
    bool documentShows(const std::function<bool(const EditorProjectData&)>& holds) const
    {
        return waitUntil(
            [&] {
                const std::optional<EditorProjectData> data = document();
                return data && holds(*data);
            },
            waitMs);
    }
};

bool near(double a, double b) { return std::abs(a - b) < 0.02; }

bool slicesEndAt(const EditorProjectData& data, std::vector<double> ends)
{
    std::vector<double> stored;
    for (const VideoSegment& slice : sortByStartTime(data.videoSegments.toVector())) {
        stored.push_back(slice.endTime);
    }
    return stored.size() == ends.size() && std::equal(stored.begin(), stored.end(), ends.begin(), near);
}

bool oneFrameAt(const EditorProjectData& data, double start, double end)
{
    return data.zoomKeyframes.size() == 1 && near(data.zoomKeyframes[0].startTime, start) &&
           near(data.zoomKeyframes[0].endTime, end);
}

TEST(EditorTimelineView, SplitTrimMoveDeleteAndUndoReachTheDocument)
{
    TimelineWindow t;
    // A zoom frame over kept 12-15 s, saved as the state the test starts from.
    t.model.addZoomKeyframe(12, 3);
    t.model.commitEditorChange();
    ASSERT_TRUE(t.documentShows([](const auto& d) { return slicesEndAt(d, {20}) && oneFrameAt(d, 12, 15); }));

    // The playhead to 8 s on the ruler, then a cut in slice mode at the playhead.
    t.click(400, 15);
    ASSERT_TRUE(waitUntil([&] { return near(t.model.currentKeptTime(), 8); }, waitMs));
    t.model.setIsSliceModeEnabled(true);
    t.click(400, 55);
    ASSERT_TRUE(t.documentShows([](const auto& d) { return slicesEndAt(d, {8, 20}); }));

    // The first slice's end edge 50 points left: one second shorter. The zoom frame keeps
    // its content, so it moves one second earlier on the kept axis.
    t.model.setIsSliceModeEnabled(false);
    t.drag(397, 347, 55);
    ASSERT_TRUE(t.documentShows([](const auto& d) { return slicesEndAt(d, {7, 20}) && oneFrameAt(d, 11, 14); }));

    // The zoom frame's body 100 points right: 1.9 s on the 19 s axis.
    const double body = 12.5 / 19 * 1000;
    t.drag(body, body + 100, 108);
    ASSERT_TRUE(t.documentShows([](const auto& d) { return oneFrameAt(d, 12.9, 15.9); }));
    EXPECT_EQ(t.model.selectedZoomKeyframeId(), t.model.zoomKeyframes().at(0).id);

    xdotool({"key", "Delete"});
    ASSERT_TRUE(t.documentShows([](const auto& d) { return d.zoomKeyframes.empty(); }));

    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(t.documentShows([](const auto& d) { return oneFrameAt(d, 12.9, 15.9); }));
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(t.documentShows([](const auto& d) { return oneFrameAt(d, 11, 14) && slicesEndAt(d, {7, 20}); }));
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(t.documentShows([](const auto& d) { return oneFrameAt(d, 12, 15) && slicesEndAt(d, {8, 20}); }));
}

} // namespace
} // namespace tavren::test
