// What the preview asks its player for while a zoom eases in and out: every new size of
// picture costs the player a converter and images of its own, so the sizes asked for must
// stay few, and each must still hold all of the recording the frame shows.

#include "rendering/RenderingFixtures.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/PreviewRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace tavren::test {
namespace {

TEST(PreviewPictureRequests, AnEasingZoomAsksForFewSizesEachHoldingAllTheFrameShows)
{
    OpenedProject project;
    EditorViewModel& model = *project.viewModel;
    ZoomSettings zoom = model.zoomSettings();
    zoom.isEnabled = true;
    model.setZoomSettings(zoom);
    model.setZoomKeyframes({testing::zoomFrame(0.5, 1.5, 2.0)});
    const QSizeF canvas(640, 360);
    QImage frame(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    const QSize whole(OpenedProject::width, OpenedProject::height);

    struct Phase {
        double time;
        const char* name;
    };
    struct Style {
        ScreenAnimationStyle style;
        const char* name;
    };
    for (const Style& style : {Style{ScreenAnimationStyle::focused, "focused"}, Style{ScreenAnimationStyle::smooth, "smooth"}}) {
        AnimationSettings animation = model.animationSettings();
        animation.screenAnimationStyle = style.style;
        model.setAnimationSettings(animation);
        double clock = 0;
        PreviewRenderer renderer(model, [&clock] { return clock; });
        // In order: the frame at rest before the zoom, the zoom easing in, and easing out of it.
        for (const Phase& phase : {Phase{0.2, "at rest"}, Phase{1.0, "easing in"}, Phase{1.9, "easing out"}}) {
            SCOPED_TRACE(std::string(phase.name) + ", " + style.name);
            model.seek(phase.time);
            ASSERT_TRUE(spinUntil([&] { return std::abs(model.currentTime() - phase.time) < 1e-6; }));
            std::set<std::pair<int, int>> sizes;
            int frames = 0;
            bool moving = true;
            while (moving && frames < 1000) {
                clock += 1.0 / 60;
                moving = renderer.tick(canvas);
                renderer.render(frame, canvas);
                const std::optional<PreviewRenderer::NeededPicture> needed = renderer.neededPicture(canvas);
                ASSERT_TRUE(needed);
                const QSize area = needed->area.isEmpty() ? whole : needed->area.size();
                // A zoomed frame shows 1 / level of the recording each way.
                const double level = renderer.zoom().level;
                EXPECT_GE(area.width(), std::floor(whole.width() / level)) << "at level " << level;
                EXPECT_GE(area.height(), std::floor(whole.height() / level)) << "at level " << level;
                sizes.insert({area.width(), area.height()});
                ++frames;
            }
            EXPECT_FALSE(moving) << "the zoom never came to rest";
            std::printf("%s, %s: %zu sizes over %d frames\n", phase.name, style.name,
                        sizes.size(), frames);
            EXPECT_LE(sizes.size(), 4U) << "over " << frames << " frames";
        }
    }
}

} // namespace
} // namespace tavren::test
