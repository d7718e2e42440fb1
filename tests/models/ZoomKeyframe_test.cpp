/*
 * Checks a keyframe's percent label, its reading from JSON and its way back to JSON. Text goes
 * through json::parse before ZoomKeyframe::fromJson sees it, so the failures tested are those of
 * well-formed JSON with the wrong shape. The round trip relies on the type's own equality, which
 * the last test then probes one field at a time. The tests share only a fixed id and a small
 * helper that sets the zoom level.
 */
#include "models/ZoomKeyframe.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;

namespace {

const char* const someId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

ZoomKeyframe frameWithLevel(double level)
{
    ZoomKeyframe frame;
    frame.zoomLevel = level;
    return frame;
}

TEST(ZoomKeyframe, LabelTruncatesTheHundredfoldLevel)
{
    struct Case {
        double level;
        const char* label;
    };
    // In binary floating point 1.15 * 100 is 114.99999999999999 and 2.3 * 100 is
    // 229.99999999999997, so dropping the fraction gives 114 and 229 where rounding would give 115
    // and 230. A level of -0.004 becomes -0.4 and must print as 0 without a minus sign.
    const Case cases[] = {
        {1.5, "150%"},  {2.0, "200%"},   {1.15, "114%"}, {2.3, "229%"}, {1.0, "100%"},
        {-1.5, "-150%"}, {-0.004, "0%"}, {0.0, "0%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameWithLevel(c.level).zoomLabel(), c.label) << c.level;
    }
    // Hand-edited levels beyond any integer type still give a text.
    EXPECT_EQ(frameWithLevel(1e20).zoomLabel(), "1" + std::string(22, '0') + "%");
    EXPECT_EQ(frameWithLevel(std::numeric_limits<double>::infinity()).zoomLabel(), "inf%");
}

TEST(ZoomKeyframe, OptionalMembersTakeTheirDefaults)
{
    // Left without its closing brace so that each variant can append members: the first leaves the
    // optional ones out, the second sets them to null, and both must give the same defaults.
    const std::string base = std::string(R"({"id": ")") + someId + R"(", "startTime": 2, "endTime": 4)";
    for (const char* extra : {"", R"(, "zoomLevel": null, "isDisabled": null, "unknown": [1])"}) {
        const ZoomKeyframe frame = ZoomKeyframe::fromJson(json::parse(base + extra + "}"));
        EXPECT_EQ(frame.id, *Uuid::parse(someId));
        EXPECT_EQ(frame.startTime, 2.0);
        EXPECT_EQ(frame.endTime, 4.0);
        EXPECT_EQ(frame.zoomLevel, 1.5);
        EXPECT_FALSE(frame.isDisabled);
    }
}

TEST(ZoomKeyframe, MalformedObjectsFailAsAWhole)
{
    const char* const documents[] = {
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "endTime": 4})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 2})",
        R"({"startTime": 2, "endTime": 4})",
        R"({"id": "not-a-uuid", "startTime": 2, "endTime": 4})",
        R"({"id": 7, "startTime": 2, "endTime": 4})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": null, "endTime": 4})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": "2", "endTime": 4})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 2, "endTime": 4, "zoomLevel": "2"})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 2, "endTime": 4, "isDisabled": 1})",
        R"([])",
    };
    for (const char* document : documents) {
        EXPECT_THROW(ZoomKeyframe::fromJson(json::parse(document)), FormatError) << document;
    }
}

TEST(ZoomKeyframe, WritesEveryMemberAndReadsBackEqual)
{
    ZoomKeyframe frame{Uuid::random(), 1.25, 3.5, 2.3, true};
    const Json written = frame.toJson();
    EXPECT_EQ(written.size(), 5U);
    EXPECT_EQ(written["id"], frame.id.toString());
    EXPECT_EQ(ZoomKeyframe::fromJson(json::parse(json::dumpPretty(written))), frame);

    // Equality covers every field, and a level changed and changed back keeps the frame equal.
    ZoomKeyframe copy = frame;
    copy.zoomLevel = 3.0;
    EXPECT_NE(copy, frame);
    copy.zoomLevel = 2.3;
    EXPECT_EQ(copy, frame);
    // The unary plus turns each captureless lambda into a plain function pointer; without it the
    // lambdas have different types and the braced list has no common element type.
    for (auto change : {+[](ZoomKeyframe& f) { f.id = Uuid::random(); }, +[](ZoomKeyframe& f) { f.startTime += 1; },
                        +[](ZoomKeyframe& f) { f.endTime += 1; }, +[](ZoomKeyframe& f) { f.isDisabled = false; }}) {
        ZoomKeyframe other = frame;
        change(other);
        EXPECT_NE(other, frame);
    }
}

} // namespace
