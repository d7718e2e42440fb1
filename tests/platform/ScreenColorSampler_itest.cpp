#include "platform/ScreenColorSampler.h"

#include "support/TestWindow.h"
#include "support/XdoTool.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

using test::TestWindow;
using test::waitUntil;
using test::xdotool;

struct Pick {
    bool ended = false;
    std::optional<std::uint32_t> colour;
};

TEST(ScreenColorSampler, PicksTheClickedPixelOrNothingOnEscape)
{
    TestWindow window({.x = 300, .y = 200, .width = 100, .height = 100, .rgb = 0x12ab34, .title = "Sampled"});
    window.sync();
    auto sampler = ScreenColorSampler::make();

    Pick pick;
    // The grab is in place when sample returns: input from here on goes to the pick.
    sampler->sample([&](std::optional<std::uint32_t> colour) {
        pick = {true, colour};
    });
    ASSERT_TRUE(xdotool({"mousemove", "350", "250"}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return pick.ended; }, 10000));
    EXPECT_EQ(pick.colour, 0x12ab34U);

    Pick cancelled;
    sampler->sample([&](std::optional<std::uint32_t> colour) { cancelled = {true, colour}; });
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return cancelled.ended; }, 10000));
    EXPECT_EQ(cancelled.colour, std::nullopt);

    // The right button cancels too, and the pointer is free again afterwards.
    Pick right;
    sampler->sample([&](std::optional<std::uint32_t> colour) { right = {true, colour}; });
    ASSERT_TRUE(xdotool({"click", "3"}));
    ASSERT_TRUE(waitUntil([&] { return right.ended; }, 10000));
    EXPECT_EQ(right.colour, std::nullopt);
}

} // namespace
} // namespace tavren
