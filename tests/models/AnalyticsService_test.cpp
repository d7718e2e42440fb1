/*
 * Calls the analytics service with a client that keeps the signals in memory, then compares event
 * names and parameters exactly. Parameters are strings, so the cases concentrate on how numbers
 * are turned into text: rounding down, limits and values that are no number.
 */
#include "models/AnalyticsService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;

namespace {

struct RecordingClient final : AnalyticsClient {
    struct Signal {
        std::string event;
        SignalParameters parameters;
    };
    std::vector<Signal> sent;

    void configure(std::string) override {}
    // The name arrives as a view, so it is copied into a string that stays valid after the call.
    void signal(std::string_view eventName, SignalParameters parameters) override
    {
        sent.push_back({std::string(eventName), std::move(parameters)});
    }
};

} // namespace

TEST(AnalyticsService, RecordingStoppedTruncatesTheDuration)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double duration;
        std::int64_t pauses;
        const char* seconds;
        const char* pauseCount;
    };
    // Fractions are cut off, so 59.999 gives 59. Negative and NaN durations give 0, and 1e300, far
    // beyond a 64-bit integer, is capped at 9200000000000000000, just below that type's maximum.
    const Case cases[] = {
        {1.9, 0, "1", "0"},      {0.0, 2, "0", "2"},    {59.999, 1, "59", "1"}, {3600.0, 12, "3600", "12"},
        {-0.5, 0, "0", "0"},     {nan, 0, "0", "0"},    {1e300, 0, "9200000000000000000", "0"},
    };
    for (const auto& c : cases) {
        RecordingClient client;
        AnalyticsService(client).trackRecordingStopped(c.pauses, c.duration);
        ASSERT_EQ(client.sent.size(), 1u);
        EXPECT_EQ(client.sent[0].event, "recording_stopped");
        EXPECT_EQ(client.sent[0].parameters,
                  (SignalParameters{{"duration_seconds", c.seconds}, {"pause_count", c.pauseCount}}))
            << c.duration;
    }
}

TEST(AnalyticsService, ExportCompletedCountsWholeMegabytes)
{
    struct Case {
        std::int64_t bytes;
        const char* megabytes;
    };
    // A megabyte is 1,000,000 bytes here, rounded down: 999,999 bytes give 0, and 2^40 =
    // 1,099,511,627,776 bytes give 1099511.
    const Case cases[] = {{0, "0"},       {999'999, "0"},          {1'000'000, "1"},
                          {2'500'000, "2"}, {1'999'999'999, "1999"}, {std::int64_t{1} << 40, "1099511"}};
    for (const auto& c : cases) {
        RecordingClient client;
        AnalyticsService(client).trackExportCompleted("MP4", c.bytes);
        ASSERT_EQ(client.sent.size(), 1u);
        EXPECT_EQ(client.sent[0].event, "export_completed");
        EXPECT_EQ(client.sent[0].parameters, (SignalParameters{{"format", "MP4"}, {"file_size_mb", c.megabytes}}))
            << c.bytes;
    }
}

TEST(AnalyticsService, ExportStartedAndParameterMaps)
{
    RecordingClient client;
    AnalyticsService(client).trackExportStarted("GIF", "480p", 15);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].event, "export_started");
    EXPECT_EQ(client.sent[0].parameters,
              (SignalParameters{{"format", "GIF"}, {"resolution", "480p"}, {"frame_rate", "15"}}));

    EXPECT_TRUE(makeSignalParameters({}).empty());
    // When a key is repeated, the later value wins.
    EXPECT_EQ(makeSignalParameters({{"source", "file"}, {"source", "menu"}}), (SignalParameters{{"source", "menu"}}));
    EXPECT_EQ(signalValue(true), "true");
    EXPECT_EQ(signalValue(false), "false");
}
