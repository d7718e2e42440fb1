/*
 * Checks how recording metadata passes between its struct, a JSON document and a file on disk. The
 * valid document is the common base: it is read as it stands, altered in memory to probe what the
 * reader tolerates, or broken in one place per case to see it refused. A second recording is built
 * in code from values that are hard to write exactly. Round trips compare whole structs, so their
 * start times must be whole seconds, because the written date drops the fraction. Tests that touch
 * the disk make a new temporary directory for each value, so no result depends on an earlier file.
 */
#include "models/RecordingMetadata.h"

#include "platform/FileIO.h"
#include "support/DocumentBreaches.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;

namespace {

// The window ID is the largest value 32 unsigned bits can hold, and the pause times mix 10.0 with
// a plain 20, so both spellings of a number are read. Display and area members are left out, as a
// window recording may do.
constexpr const char* validFile = R"({
  "appBundleID": "org.example.Editor",
  "appName": "Editor",
  "cameraEnabled": false,
  "captureMode": "window",
  "duration": 42.5,
  "frameRate": 60,
  "height": 1080,
  "microphoneEnabled": true,
  "pausePeriods": [{"pauseTime": 10.0, "resumeTime": 15.0}, {"pauseTime": 20, "resumeTime": 22.25}],
  "recordingStartTime": "2024-03-05T14:07:09Z",
  "systemAudioEnabled": true,
  "version": 1,
  "width": 1920,
  "windowID": 4294967295,
  "windowTitle": "notes.txt"
})";

RecordingMetadata areaRecording()
{
    RecordingMetadata m;
    m.recordingStartTime = *parseIso8601("2024-03-05T14:07:09Z");
    // As a double this is 0.30000000000000004, and 1.0 / 3 below needs its full digits too. An
    // equal round trip therefore depends on enough digits being written to restore the same value.
    m.duration = 0.1 + 0.2;
    m.width = 640;
    m.height = 480;
    m.frameRate = 30;
    m.captureMode = CaptureMode::area;
    // Zero is a real display number here and must come back as 0, not as an absent value.
    m.displayID = 0;
    m.areaX = -1920.5;
    m.areaY = 1.0 / 3;
    m.areaWidth = 640;
    m.areaHeight = 480;
    m.cameraEnabled = true;
    // The second pause starts and ends at 3: a pause of no length is kept, neither dropped nor
    // refused.
    m.pausePeriods = {{1.5, 2.75}, {3, 3}};
    return m;
}

TEST(RecordingMetadata, ReadsEveryMember)
{
    const RecordingMetadata m = RecordingMetadata::parse(validFile);
    EXPECT_EQ(m.version, 1);
    EXPECT_EQ(formatIso8601(m.recordingStartTime), "2024-03-05T14:07:09Z");
    EXPECT_EQ(m.duration, 42.5);
    EXPECT_EQ(m.width, 1920);
    EXPECT_EQ(m.height, 1080);
    EXPECT_EQ(m.frameRate, 60);
    EXPECT_EQ(m.captureMode, CaptureMode::window);
    // A member absent from the document reads as an empty optional, not as zero.
    EXPECT_EQ(m.displayID, std::nullopt);
    EXPECT_EQ(m.windowID, 4294967295u);
    EXPECT_EQ(m.windowTitle, "notes.txt");
    EXPECT_EQ(m.appName, "Editor");
    EXPECT_EQ(m.appBundleID, "org.example.Editor");
    EXPECT_EQ(m.areaX, std::nullopt);
    EXPECT_TRUE(m.microphoneEnabled);
    EXPECT_FALSE(m.cameraEnabled);
    EXPECT_TRUE(m.systemAudioEnabled);
    EXPECT_EQ(m.pausePeriods, (std::vector<PausePeriod>{{10, 15}, {20, 22.25}}));
}

TEST(RecordingMetadata, FileRoundTrip)
{
    RecordingMetadata window = RecordingMetadata::parse(validFile);
    window.windowTitle.reset(); // a window without a title
    // Besides an area and a window recording, a struct left at its defaults must also survive the
    // trip.
    for (const RecordingMetadata& m : {areaRecording(), window, RecordingMetadata{}}) {
        test::TempDir dir;
        const auto path = dir / std::string(RecordingMetadata::fileName);
        m.write(path);
        EXPECT_EQ(RecordingMetadata::read(path), m) << readFile(path, 1 << 20);
    }
}

TEST(RecordingMetadata, WritesSortedWholeSecondDocumentWithoutAbsentMembers)
{
    RecordingMetadata m;
    // Date counts seconds from 2001-01-01T00:00:00Z: 731340429 is 8464 days and 50829 seconds,
    // which gives 14:07:09 on 5 March 2024. The .875 must be cut, since rounding would write
    // 14:07:10.
    m.recordingStartTime = Date{731340429.875}; // 2024-03-05T14:07:09.875Z
    m.windowID = 7;
    m.appName = "Editor";
    m.captureMode = CaptureMode::window;
    const std::string text = json::dumpPretty(m.toJson());
    EXPECT_NE(text.find("\"recordingStartTime\": \"2024-03-05T14:07:09Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"pausePeriods\": []"), std::string::npos) << text;
    EXPECT_NE(text.find("\"captureMode\": \"window\""), std::string::npos);
    // An unset optional is left out altogether instead of being written as null, while the empty
    // pause list above still appears as [].
    EXPECT_EQ(text.find("null"), std::string::npos);
    for (const char* absent : {"windowTitle", "appBundleID", "displayID", "areaX", "areaHeight"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    // find returns offsets, so the smaller one belongs to the member that stands earlier in the
    // sorted text.
    EXPECT_LT(text.find("\"appName\""), text.find("\"cameraEnabled\""));
    EXPECT_LT(text.find("\"width\""), text.find("\"windowID\""));
    // The version was not set above, so the 1 is the struct's default. The pattern also fixes the
    // indent at two spaces.
    EXPECT_NE(text.find("\n  \"version\": 1,\n"), std::string::npos);
}

TEST(RecordingMetadata, UnwritableValueFailsTheWriteAndLeavesNoFile)
{
    // Each copy is spoiled in one place only, so a failure points to that value. JSON has no
    // notation for NaN or infinity, and the date format has room for four digits of year.
    std::vector<RecordingMetadata> unwritable(4, areaRecording());
    unwritable[0].pausePeriods.push_back({4, std::nan("")});
    unwritable[1].areaX = std::numeric_limits<double>::infinity();
    unwritable[2].recordingStartTime = Date{std::nan("")};
    unwritable[3].recordingStartTime = Date{1e300}; // beyond the year 9999
    for (const RecordingMetadata& m : unwritable) {
        test::TempDir dir;
        EXPECT_THROW(m.write(dir / "metadata.json"), FormatError);
        EXPECT_FALSE(std::filesystem::exists(dir / "metadata.json"));
    }
    RecordingMetadata last = areaRecording();
    // The last second of the year 9999 is the upper bound and still passes unchanged.
    last.recordingStartTime = *parseIso8601("9999-12-31T23:59:59Z");
    EXPECT_EQ(RecordingMetadata::parse(json::dumpPretty(last.toJson())), last);
}

TEST(RecordingMetadata, AcceptsOffsetsNullOptionalsAnyVersionAndUnknownMembers)
{
    Json doc = json::parse(validFile);
    // 15:07:09 at +01:00 is 14:07:09 in UTC, the same instant as in the valid document.
    doc["recordingStartTime"] = "2024-03-05T15:07:09+01:00";
    doc["version"] = 9;
    doc["windowTitle"] = nullptr;
    // A whole number written with a decimal point counts as an integer, whereas a height of 1080.5
    // is refused in the next test.
    doc["displayID"] = 3.0;
    doc["futureMember"] = {1, 2, 3};
    const RecordingMetadata m = RecordingMetadata::fromJson(doc);
    EXPECT_EQ(formatIso8601(m.recordingStartTime), "2024-03-05T14:07:09Z");
    EXPECT_EQ(m.version, 9);
    EXPECT_EQ(m.windowTitle, std::nullopt);
    EXPECT_EQ(m.displayID, 3u);
}

TEST(RecordingMetadata, RejectsTheWholeFileOnAnyBreach)
{
    // Limits are probed just past their edge: 4294967296 is one more than the window ID that the
    // valid document carries. Messages number the pause periods from one, so a fault at index 1 is
    // reported as "pause period 2".
    const std::vector<test::Breach> breaches = {
        {"date as number", [](Json& d) { d["recordingStartTime"] = 731340429; }, "\"recordingStartTime\" must be a string"},
        {"fraction in date", [](Json& d) { d["recordingStartTime"] = "2024-03-05T14:07:09.5Z"; }, "2024-03-05T14:07:09.5Z"},
        {"date without zone", [](Json& d) { d["recordingStartTime"] = "2024-03-05T14:07:09"; }, "\"recordingStartTime\""},
        {"date only", [](Json& d) { d["recordingStartTime"] = "2024-03-05"; }, "\"recordingStartTime\""},
        {"capitalised mode", [](Json& d) { d["captureMode"] = "Window"; }, "unknown value \"Window\""},
        {"missing pauses", [](Json& d) { d.erase("pausePeriods"); }, "\"pausePeriods\" is missing"},
        {"missing switch", [](Json& d) { d.erase("systemAudioEnabled"); }, "\"systemAudioEnabled\" is missing"},
        {"switch as number", [](Json& d) { d["cameraEnabled"] = 0; }, "\"cameraEnabled\" must be true or false"},
        {"width as text", [](Json& d) { d["width"] = "1920"; }, "\"width\""},
        {"fractional height", [](Json& d) { d["height"] = 1080.5; }, "\"height\""},
        {"duration as text", [](Json& d) { d["duration"] = "42.5"; }, "\"duration\" must be a number"},
        {"window out of range", [](Json& d) { d["windowID"] = 4294967296; }, "\"windowID\""},
        {"negative display", [](Json& d) { d["displayID"] = -1; }, "\"displayID\""},
        {"title as number", [](Json& d) { d["windowTitle"] = 5; }, "\"windowTitle\" must be a string"},
        {"area as text", [](Json& d) { d["areaX"] = "0"; }, "\"areaX\""},
        {"missing resume", [](Json& d) { d["pausePeriods"][1].erase("resumeTime"); }, "pause period 2: the required member \"resumeTime\""},
        {"pause as text", [](Json& d) { d["pausePeriods"][0]["pauseTime"] = "10"; }, "pause period 1"},
        {"pause not an object", [](Json& d) { d["pausePeriods"][0] = 10; }, "pause period 1"},
    };
    test::expectEachBreachRejected(validFile, breaches, &RecordingMetadata::parse);
}

} // namespace
