/*
 * Covers debug output, number formatting and change detection. A DebugLogCapture in scope collects
 * the lines that debugLog and Logger produce, and the tests compare them in order.
 */
#include "platform/ChangeValue.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

using namespace tavren;

TEST(DebugLog, CaptureCollectsLinesFromAnyThread)
{
    DebugLogCapture capture;
    debugLog("[Test] first");
    // Joining at once fixes the order of the two lines before they are compared.
    std::thread([] { debugLog("[Test] from a worker"); }).join();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[Test] first", "[Test] from a worker"}));
    EXPECT_TRUE(capture.contains("worker"));
    EXPECT_FALSE(capture.contains("absent"));
}

TEST(DebugLog, ALoggerPutsItsComponentAndTheCallsLevelInFront)
{
    DebugLogCapture capture;
    constexpr Logger log("Recorder");
    log.info("Started");
    log.warning("Camera lost");
    log.error("Writer failed: disk full");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[Recorder] Started", "[Recorder] WARNING: Camera lost",
                                                         "[Recorder] ERROR: Writer failed: disk full"}));
}

TEST(DebugLog, NumbersUseTheShortestRoundTripForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // A whole number keeps a decimal part, so 2 gives "2.0", while a third needs sixteen digits to
    // read back as the same double.
    const Case cases[] = {{2, "2.0"}, {0.1, "0.1"}, {-3.25, "-3.25"}, {1e-05, "1e-05"}, {1.0 / 3.0, "0.3333333333333333"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.text);
    }
}

TEST(ChangeValue, ReportsOnlyRealChangesAndNaNAlwaysDiffers)
{
    double d = 1.0;
    EXPECT_FALSE(changeValue(d, 1.0));
    EXPECT_TRUE(changeValue(d, 2.0));
    EXPECT_TRUE(changeValue(d, std::nan("")));
    // The call before stored NaN in `d`, and NaN is unequal even to itself, so setting it again
    // still counts as a change.
    EXPECT_TRUE(changeValue(d, std::nan("")));
    std::optional<double> o;
    EXPECT_FALSE(changeValue(o, std::nullopt));
    // An empty optional differs from one holding zero.
    EXPECT_TRUE(changeValue(o, 0.0));
    std::vector<int> list{1, 2};
    EXPECT_FALSE(changeValue(list, std::vector<int>{1, 2}));
    EXPECT_TRUE(changeValue(list, std::vector<int>{1, 2, 3}));
}
