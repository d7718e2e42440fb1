/*
 * Checks one slice of a video: reading it from JSON, writing it back, its speed and the label that
 * shows its length. Speeds form a fixed set whose multipliers are single-precision numbers, and
 * that shapes the tests: a stored number is narrowed before it is matched, and written values use
 * the shortest decimal that narrows back to the same number. Reading is strict about types and
 * required members but takes the times in any order.
 */
#include "models/VideoSegment.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Upper case matters, because the tests compare this text with toString, which gives upper case
// even for an id read in lower case.
const char* const someId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The extra members are pasted in after endTime, so the text must be empty or begin with a comma.
Json sliceWith(const char* members)
{
    return json::parse(std::string(R"({"id": ")") + someId + R"(", "startTime": 1, "endTime": 4)" + members + "}");
}

TEST(SegmentSpeed, StoredNumbersSelectASpeedOnlyAfterNarrowingToSinglePrecision)
{
    struct Case {
        const char* number;
        std::optional<SegmentSpeed> speed;
    };
    // 1.2 has no exact binary form: in single precision it becomes 1.2000000476837158, so both
    // spellings must select x1_2. The numbers are raw JSON text, which lets "2x" arrive as a
    // string and true as a boolean, and both are refused. 1.5 and 1.25 are valid numbers that
    // match no speed.
    const Case cases[] = {
        {"1.2000000476837158", SegmentSpeed::x1_2}, {"1.2", SegmentSpeed::x1_2},
        {"2.0", SegmentSpeed::x2},                  {"2", SegmentSpeed::x2},
        {"0.75", SegmentSpeed::x0_75},              {"24", SegmentSpeed::x24},
        {"1.5", std::nullopt},                      {"1.25", std::nullopt},
        {"0", std::nullopt},                        {"-1", std::nullopt},
        {"1e300", std::nullopt},                    {"\"2x\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        const Json slice = sliceWith((std::string(R"(, "speed": )") + c.number).c_str());
        if (c.speed) {
            EXPECT_EQ(VideoSegment::fromJson(slice).speed, *c.speed) << c.number;
        } else {
            EXPECT_THROW(VideoSegment::fromJson(slice), FormatError) << c.number;
        }
    }
}

TEST(SegmentSpeed, LabelsAndMultipliersFollowThePickerOrder)
{
    const char* const labels[] = {"0.5x", "0.75x", "1x", "1.2x", "1.4x", "1.6x", "1.8x",
                                  "2x",   "3x",    "4x", "8x",   "16x",  "24x"};
    // Stops the test before the loop could index past the labels. A speed added to the table needs
    // its label here, at the same position.
    ASSERT_EQ(std::size(labels), segmentSpeedCases.size());
    for (std::size_t i = 0; i < segmentSpeedCases.size(); ++i) {
        const SegmentSpeed speed = segmentSpeedCases[i].speed;
        EXPECT_EQ(speedLabel(speed), labels[i]);
        EXPECT_EQ(segmentSpeedForMultiplier(speedMultiplier(speed)), speed);
    }
    // Widening to double shows the exact single-precision value, which a comparison with 1.2 would
    // not match.
    EXPECT_EQ(static_cast<double>(speedMultiplier(SegmentSpeed::x1_2)), 1.2000000476837158);
}

TEST(VideoSegment, DurationLabelShowsTheOutputLength)
{
    // The length shown is (end - start) / speed: 10 to 12 at x4 gives 0.5, and 0 to 90 at x0_5
    // gives 180 seconds, or "3m 0s". Below one second a tenth is shown, also cut, so 1.9 / 2 =
    // 0.95 reads "0.9s". An end before the start gives a negative label.
    struct Case {
        double start, end;
        SegmentSpeed speed;
        const char* label;
    };
    // Cut, not rounded, as the playback bar cuts the total: the 5.5 s and 11.5 s slices of
    // a 17 s project read "5s" and "11s", never more than the "0:17" of the whole.
    const Case cases[] = {
        {10, 12, SegmentSpeed::x4, "0.5s"},     {0, 90, SegmentSpeed::x0_5, "3m 0s"},
        {0, 1.9, SegmentSpeed::x2, "0.9s"},     {0, 0.94, SegmentSpeed::x1, "0.9s"},
        {0, 0.99, SegmentSpeed::x1, "0.9s"},    {0, 0.3, SegmentSpeed::x1, "0.3s"},
        {0, 1, SegmentSpeed::x1, "1s"},         {0, 5.5, SegmentSpeed::x1, "5s"},
        {5.5, 17, SegmentSpeed::x1, "11s"},     {0, 59.4, SegmentSpeed::x1, "59s"},
        {0, 59.9, SegmentSpeed::x1, "59s"},     {0, 60, SegmentSpeed::x1, "1m 0s"},
        {0, 125.9, SegmentSpeed::x1, "2m 5s"},  {0, 7200, SegmentSpeed::x1, "120m 0s"},
        {5, 5, SegmentSpeed::x1, "0.0s"},       {5, 3, SegmentSpeed::x1, "-2.0s"},
        {0, 3.6, SegmentSpeed::x1_2, "3s"},     {0, 4.2, SegmentSpeed::x1_4, "3s"},
    };
    // 3.6 at x1_2 is the delicate row: divided by 1.2000000476837158 it comes to about 2.9999999,
    // which a plain cut would show as "2s", yet the label has to read "3s".
    for (const auto& c : cases) {
        const VideoSegment segment{Uuid::random(), c.start, c.end, c.speed};
        EXPECT_EQ(segment.durationLabel(), c.label) << c.start << " to " << c.end;
    }
    // Far beyond any integer type: still a label of minutes and seconds.
    const VideoSegment huge{Uuid::random(), 0, 1e20, SegmentSpeed::x1};
    // 1e20 is exact as a double and leaves 40 when divided by 60, hence the ending. The digits of
    // the minutes are not checked.
    EXPECT_TRUE(huge.durationLabel().ends_with("m 40s")) << huge.durationLabel();
}

TEST(VideoSegment, OptionalMembersTakeTheirDefaults)
{
    // An absent member and an explicit null must give the same defaults.
    for (const char* members : {"", R"(, "speed": null, "hideCursor": null, "microphoneVolume": null, "microphoneMuted": null)"}) {
        const VideoSegment segment = VideoSegment::fromJson(sliceWith(members));
        EXPECT_EQ(segment.id.toString(), someId);
        EXPECT_EQ(segment.startTime, 1.0);
        EXPECT_EQ(segment.endTime, 4.0);
        EXPECT_EQ(segment.speed, SegmentSpeed::x1);
        EXPECT_FALSE(segment.hideCursor);
        EXPECT_EQ(segment.microphoneVolume, 1.0F);
        EXPECT_FALSE(segment.microphoneMuted);
    }
}

TEST(VideoSegment, MalformedSlicesAreRejected)
{
    // Each text is well-formed JSON, so the refusal comes from reading the slice. Null is accepted
    // for optional members but not for startTime, and 1e39 is a valid double beyond the
    // single-precision maximum of about 3.4e38.
    const char* const documents[] = {
        R"({"startTime": 0, "endTime": 1})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "endTime": 1})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 0})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": null, "endTime": 1})",
        R"({"id": "not-a-uuid", "startTime": 0, "endTime": 1})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": "0", "endTime": 1})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 0, "endTime": 1, "hideCursor": 1})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 0, "endTime": 1, "microphoneVolume": "1"})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 0, "endTime": 1, "microphoneVolume": 1e39})",
        R"([])",
    };
    for (const char* document : documents) {
        EXPECT_THROW(VideoSegment::fromJson(json::parse(document)), FormatError) << document;
    }
}

TEST(VideoSegment, TimesAreTakenAsTheyStandAndLowerCaseIdsRead)
{
    // The end lies before the start and is negative, yet reading neither swaps nor clamps the
    // times. Code that uses a slice cannot assume startTime <= endTime.
    const VideoSegment segment = VideoSegment::fromJson(
        json::parse(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "startTime": 9, "endTime": -3})"));
    EXPECT_EQ(segment.id.toString(), someId);
    EXPECT_EQ(segment.startTime, 9.0);
    EXPECT_EQ(segment.endTime, -3.0);
}

TEST(VideoSegment, WritesEveryMemberAndReadsBackEqual)
{
    // The flags, volume and speed all differ from their defaults, so a member lost in writing
    // would show up as an unequal slice after reading.
    const VideoSegment segment{Uuid::random(), 1.25, 7.5, SegmentSpeed::x1_2, true, 0.35F, true};
    const Json written = segment.toJson();
    EXPECT_EQ(written.size(), 7U);
    EXPECT_EQ(written.at("id"), segment.id.toString());
    // The single-precision values are written in their shortest decimal form.
    const std::string text = json::dumpCompact(written);
    // The comma in the pattern ends the number, so 1.2000000476837158 would not match. Reading
    // narrows 1.2 to the same single-precision value, which is why the comparison below can be
    // exact.
    EXPECT_NE(text.find(R"("speed":1.2,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("microphoneVolume":0.35,)"), std::string::npos) << text;
    EXPECT_EQ(VideoSegment::fromJson(json::parse(text)), segment);
}

TEST(VideoSegment, EqualityComparesEveryField)
{
    const VideoSegment base{Uuid::random(), 0, 10, SegmentSpeed::x1, false, 1.0F, false};
    VideoSegment quieter = base;
    // A difference of 0.001 already makes two slices unequal: volumes are compared without a
    // tolerance.
    quieter.microphoneVolume = 0.999F;
    VideoSegment other = base;
    other.id = Uuid::random();
    VideoSegment faster = base;
    faster.speed = SegmentSpeed::x2;
    // A copy keeps the id and compares equal, while a slice with the same times but another id
    // does not.
    EXPECT_EQ(base, VideoSegment(base));
    EXPECT_NE(base, quieter);
    EXPECT_NE(base, other);
    EXPECT_NE(base, faster);
}

} // namespace
