/*
 * Checks the functions that turn an export's phase, settings and project into what the sheet
 * shows, without opening a sheet or running an export. A phase gives a face, and the face gives
 * the width and whether the sheet may be dismissed. Settings and project give an estimate input,
 * from which the time line, the size line and the long GIF warning are made. Most checks are
 * tables of inputs with exact results, so a change of wording, rounding or limit shows up here.
 */
#include "ui/editor/export/ExportSheetModel.h"

#include "export/ExportProgress.h"
#include "support/ExportSettingsCases.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

TEST(ExportSheetModel, FaceWidthAndDismissalFollowThePhase)
{
    // A cancelled export shows the form again, just as an idle one does. The format changes the
    // width of the form alone: the other faces are 340 wide for both.
    struct Case {
        ExportPhase phase;
        ExportSheetFace face;
        int mp4Width;
        int gifWidth;
        bool dismissable;
    };
    // The GIF form has no quality column: it is narrower rather than half empty.
    const Case cases[] = {
        {ExportPhase::idle(), ExportSheetFace::form, 760, 460, true},
        {ExportPhase::cancelled(), ExportSheetFace::form, 760, 460, true},
        {ExportPhase::preparing(), ExportSheetFace::progress, 340, 340, false},
        {ExportPhase::encoding(3, 10), ExportSheetFace::progress, 340, 340, false},
        {ExportPhase::generatingGIF(3, 10), ExportSheetFace::progress, 340, 340, false},
        {ExportPhase::finalizing(), ExportSheetFace::progress, 340, 340, false},
        {ExportPhase::completed("/tmp/a.mp4"), ExportSheetFace::completion, 340, 340, true},
        {ExportPhase::failed("Encoding failed: x"), ExportSheetFace::failure, 340, 340, true},
    };
    for (const Case& c : cases) {
        // Width and dismissal are asked of the computed face, not the expected one, so one wrong
        // face can fail several lines of a row.
        const ExportSheetFace face = exportSheetFace(c.phase);
        EXPECT_EQ(face, c.face) << int(c.phase.phaseCase());
        EXPECT_EQ(exportSheetWidth(face, ExportFormat::mp4), c.mp4Width) << int(c.phase.phaseCase());
        EXPECT_EQ(exportSheetWidth(face, ExportFormat::gif), c.gifWidth) << int(c.phase.phaseCase());
        EXPECT_EQ(exportSheetDismissable(face), c.dismissable) << int(c.phase.phaseCase());
    }
}

// The sheet hangs under the editor's toolbar, centred on the window's inside.
TEST(ExportSheetModel, SheetHangsCentredUnderTheToolbar)
{
    struct Case {
        const char* name;
        QRect window;
        QSize sheet;
        QPoint position;
    };
    // For the wide window, x is 100 + (1500 - 760) / 2 = 470 and y is 50 + 44 = 94. In the narrow
    // one the centre would put x at (700 - 760) / 2 = -30; it stops at the window's left edge
    // instead, so the sheet's start stays visible.
    const Case cases[] = {
        {"wide window", {100, 50, 1500, 1000}, {760, 500}, {470, 94}},
        {"the GIF form", {100, 50, 1500, 1000}, {460, 420}, {620, 94}},
        {"window narrower than the sheet", {0, 0, 700, 600}, {760, 500}, {0, 44}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exportSheetPosition(c.window, c.sheet, 44), c.position) << c.name;
    }
}

using test::gif;
using test::mp4;

TEST(ExportSheetModel, PixelLineFollowsSizeAndAspectRatio)
{
    struct Case {
        ExportSettings settings;
        double aspect;
        QSizeF source;
        const char* line;
    };
    // The size names a box that turns with the aspect ratio. At 21:9 the height 1080 would need a
    // width of 2520, so the width stops at 1920 and the height is 1920 * 9 / 21 = 822.9, cut to
    // 822. At the source size 2940 * 9 / 16 = 1653.75 goes down to the even 1652, while the GIF's
    // 853.3 becomes 854. An empty source falls back to 1920 by 1080.
    const Case cases[] = {
        {mp4(MP4OutputSize::hd1080), 16.0 / 9, {2940, 1912}, "1920px \u00D7 1080px"},
        {mp4(MP4OutputSize::hd1080), 9.0 / 16, {2940, 1912}, "1080px \u00D7 1920px"},
        {mp4(MP4OutputSize::hd1080), 21.0 / 9, {2940, 1912}, "1920px \u00D7 822px"},
        {mp4(MP4OutputSize::hd720), 1.0, {2940, 1912}, "720px \u00D7 720px"},
        {mp4(MP4OutputSize::uhd4k), 4.0 / 3, {2940, 1912}, "2880px \u00D7 2160px"},
        {mp4(MP4OutputSize::source), 16.0 / 9, {2940, 1912}, "2940px \u00D7 1652px"},
        {mp4(MP4OutputSize::source), 16.0 / 9, {0, 0}, "1920px \u00D7 1080px"},
        {gif(GIFOutputSize::sd480), 16.0 / 9, {2940, 1912}, "854px \u00D7 480px"},
        {gif(GIFOutputSize::sd480), 9.0 / 16, {2940, 1912}, "480px \u00D7 854px"},
        {gif(GIFOutputSize::hd720), 16.0 / 9, {2940, 1912}, "1280px \u00D7 720px"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exportSheetText::pixelSize(c.settings, c.aspect, c.source), c.line) << c.aspect;
    }
}

ExportSheetProject projectOfSeconds(double seconds)
{
    // One slice at its default speed, so that the seconds passed in are also the seconds of
    // output. Fields not set here keep their defaults, and tests that need others change the
    // result.
    ExportSheetProject project;
    VideoSegment slice;
    slice.startTime = 0;
    slice.endTime = seconds;
    project.slices = {slice};
    project.videoSize = {2940, 1912};
    project.sourceBitrate = 10'000'000;
    return project;
}

TEST(ExportSheetModel, LongGIFWarningStartsPastOneMinuteOfOutput)
{
    struct Case {
        ExportFormat format;
        double seconds;
        bool warns;
    };
    // The limit itself does not warn: 60 seconds pass and 61 do not. An MP4 has no such limit,
    // even at ten minutes.
    const Case cases[] = {
        {ExportFormat::gif, 59, false},
        {ExportFormat::gif, 60, false},
        {ExportFormat::gif, 61, true},
        {ExportFormat::mp4, 61, false},
        {ExportFormat::mp4, 600, false},
    };
    for (const Case& c : cases) {
        ExportSettings settings;
        settings.format = c.format;
        const ExportEstimateInput input = exportEstimateInput(settings, projectOfSeconds(c.seconds));
        EXPECT_EQ(exportSheetText::showsLongGIFWarning(settings, input), c.warns) << c.seconds;
    }
}

TEST(ExportSheetModel, EstimateInputCountsOutputFramesAtTheRateInEffect)
{
    ExportSheetProject project = projectOfSeconds(10);
    project.slices.front().speed = SegmentSpeed::x2; // ten seconds of content play in five
    project.hasAudio = true;
    project.maxZoomLevel = 2;
    project.aspectRatio = 1;
    ExportSettings settings;
    settings.mp4FrameRate = ExportFrameRate::fps60;
    const ExportEstimateInput input = exportEstimateInput(settings, project);
    // Ten seconds at double speed are 5 seconds, or 300 frames at 60 fps. The tolerance is one
    // such frame, as a length counted in whole frames may be off by that much.
    EXPECT_NEAR(input.duration, 5.0, 1.0 / 60);
    // From here on the project's values must arrive unchanged: the source size is not cropped to
    // the square aspect ratio, nor is the bitrate scaled by the speed.
    EXPECT_EQ(input.sourceSize, QSizeF(2940, 1912));
    EXPECT_EQ(input.sourceBitrate, 10'000'000);
    EXPECT_EQ(input.aspectRatio, 1);
    EXPECT_TRUE(input.hasAudio);
    EXPECT_EQ(input.maxZoomLevel, 2);
}

TEST(ExportSheetModel, FormTexts)
{
    EXPECT_EQ(exportSheetText::frameRate(ExportFrameRate::fps30), "30 FPS");
    EXPECT_EQ(exportSheetText::frameRate(ExportFrameRate::fps10), "10 FPS");
    EXPECT_EQ(exportSheetText::qualityDescription(MP4Quality::studio),
              "Highest quality. Best for archival or further editing.");
    EXPECT_EQ(exportSheetText::qualityDescription(MP4Quality::webLow),
              "Smallest file size. Visible compression artifacts.");
    EXPECT_EQ(exportSheetText::qualityDescription(MP4Quality::web),
              "Optimized for web. Good balance of quality and file size.");
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // words and leaves the rest of the text free.
    EXPECT_EQ(exportSheetText::qualityDescription(MP4Quality::socialMedia).rfind("Good for sharing on social media", 0),
              0U);

    struct Bytes {
        std::int64_t bytes;
        const char* text;
    };
    // Units are decimal: 1'069'535 bytes are 1.07, shown as 1.1 MB. The switch to GB comes where
    // one decimal would round up to 1000.0 MB, at 999'950'000; one byte less still reads 999.9 MB.
    // Gigabytes get two decimals.
    const Bytes counts[] = {{0, "0.0 MB"},           {1'069'535, "1.1 MB"},      {34'921'067, "34.9 MB"},
                            {61'200'000, "61.2 MB"}, {999'949'999, "999.9 MB"}, {999'950'000, "1.00 GB"},
                            {2'345'678'901, "2.35 GB"}};
    for (const Bytes& count : counts) {
        EXPECT_EQ(exportSheetText::byteCount(count.bytes), count.text) << count.bytes;
    }
}

TEST(ExportSheetModel, EstimateLinesOfTheWorkedExamples)
{
    // MP4 "Social Media" at 30 fps, 1080p of a 2940 x 1912 source at 10 Mbit/s, 60 s with
    // sound and a largest zoom of 2: about 43 seconds, 34.9 MB typical, 61.2 MB at most.
    ExportSettings settings;
    // The settings are left at their defaults, which must match the example above, so changing a
    // default changes the texts expected here.
    ExportEstimateInput input;
    input.duration = 60;
    input.sourceSize = {2940, 1912};
    input.sourceBitrate = 10'000'000;
    input.hasAudio = true;
    input.maxZoomLevel = 2;
    EXPECT_EQ(exportSheetText::estimatedTime(settings, input), "Estimated export time \u2014 about 43 seconds");
    EXPECT_EQ(exportSheetText::estimatedSize(settings, input),
              "Estimated output size \u2014 about 34.9 MB, up to 61.2 MB if the video is very busy");

    // GIF 480p at 15 fps, 20 s, no zoom: no ceiling to name.
    settings.format = ExportFormat::gif;
    // The same input is used again with three fields changed; the source's size and bitrate carry
    // over from the MP4 example.
    input.duration = 20;
    input.hasAudio = false;
    input.maxZoomLevel = 1;
    EXPECT_EQ(exportSheetText::estimatedTime(settings, input), "Estimated export time \u2014 about 5 seconds");
    EXPECT_EQ(exportSheetText::estimatedSize(settings, input),
              "Estimated output size \u2014 about 1.1 MB, more if the video is very busy");
}

TEST(ExportSheetModel, ProgressTexts)
{
    struct Case {
        ExportPhase phase;
        const char* percent;
    };
    // Half of the frames reads 50%, but all of them read 95%, which leaves room for finalizing at
    // 98% and completion at 100%. A total of zero frames gives a fixed 60% instead of a division
    // by zero.
    const Case cases[] = {
        {ExportPhase::preparing(), "2%"},         {ExportPhase::encoding(0, 0), "60%"},
        {ExportPhase::encoding(50, 100), "50%"},  {ExportPhase::generatingGIF(41, 100), "41%"},
        {ExportPhase::encoding(100, 100), "95%"}, {ExportPhase::finalizing(), "98%"},
        {ExportPhase::completed("/x.mp4"), "100%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exportSheetText::percent(c.phase), c.percent) << int(c.phase.phaseCase());
    }

    // The clock reads this variable by reference, so the test moves time on by assigning to it and
    // never has to wait.
    Date now{1000};
    ExportProgress progress([&] { return now; });
    EXPECT_FALSE(exportSheetText::timeLeft(progress)) << "no estimate before an export";
    progress.start();
    progress.setPhase(ExportPhase::encoding(0, 600));
    EXPECT_FALSE(exportSheetText::timeLeft(progress)) << "no estimate before the first frame";
    now = Date{1030};
    // 150 frames in 30 seconds are 5 a second; the 450 still to come take 90 seconds, hence 1:30.
    progress.updateFrames(150, 600);
    EXPECT_EQ(exportSheetText::timeLeft(progress), "About 1:30 left");
    progress.updateFrames(600, 600);
    EXPECT_FALSE(exportSheetText::timeLeft(progress)) << "none once every frame is done";
}

} // namespace
} // namespace tavren
