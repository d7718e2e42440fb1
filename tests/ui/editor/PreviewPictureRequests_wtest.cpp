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
#include <tuple>
#include <utility>

namespace tavren::test {
namespace {

TEST(PreviewPictureRequests, AnEasingZoomAsksForFewSizesEachHoldingAllTheFrameShows)
{
    OpenedProject project;
    EditorViewModel& model = *project.viewModel;
    ZoomSettings zoom = model.document().value().zoomSettings;
    zoom.isEnabled = true;
    model.document().set(&EditorStateSnapshot::zoomSettings, zoom);
    model.setZoomKeyframes({testing::zoomFrame(0.5, 1.5, 2.0)});
    // Smaller than the recording, so that a picture for the zoomed frame is larger than one for
    // the whole frame.
    const QSizeF canvas(160, 90);
    QImage frame(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    const QSize whole(OpenedProject::width, OpenedProject::height);

    const auto bySides = [](const std::pair<QSize, QSize>& a, const std::pair<QSize, QSize>& b) {
        const auto sides = [](const std::pair<QSize, QSize>& sizes) {
            return std::make_tuple(sizes.first.width(), sizes.first.height(), sizes.second.width(), sizes.second.height());
        };
        return sides(a) < sides(b);
    };
    struct Phase {
        double time;
        const char* name;
    };
    struct Style {
        ScreenAnimationStyle style;
        const char* name;
    };
    for (const Style& style : {Style{ScreenAnimationStyle::focused, "focused"}, Style{ScreenAnimationStyle::smooth, "smooth"}}) {
        AnimationSettings animation = model.document().value().animationSettings;
        animation.screenAnimationStyle = style.style;
        model.document().set(&EditorStateSnapshot::animationSettings, animation);
        double clock = 0;
        PreviewRenderer renderer(model, [&clock] { return clock; });
        // In order: the frame at rest before the zoom, the zoom easing in, and easing out of it.
        for (const Phase& phase : {Phase{0.2, "at rest"}, Phase{1.0, "easing in"}, Phase{1.9, "easing out"}}) {
            SCOPED_TRACE(std::string(phase.name) + ", " + style.name);
            model.seek(phase.time);
            ASSERT_TRUE(spinUntil([&] { return std::abs(model.currentTime() - phase.time) < 1e-6; }));
            std::set<std::pair<QSize, QSize>, decltype(bySides)> sizes(bySides);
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
                sizes.insert({area, needed->size});
                ++frames;
            }
            EXPECT_FALSE(moving) << "the zoom never came to rest";
            std::printf("%s, %s: %zu sizes over %d frames\n", phase.name, style.name,
                        sizes.size(), frames);
            // At most the picture the zoom eases with and the one it rests with.
            EXPECT_LE(sizes.size(), 2U) << "over " << frames << " frames";
        }
    }
}

} // namespace
} // namespace tavren::test
