/*
 * Checks the export options as values, without running an export: output pixel sizes, time and
 * file size estimates, duration texts, file names, stored preferences, the export folder and the
 * codec properties derived from the settings. Most tests are tables whose rows pair an input with
 * a literal result, so a changed constant or rounding rule shows up as a failed row. The storage
 * tests share one settings value that differs from the defaults in each field, written to an
 * in-memory store and loaded back. The time zone test changes process-wide state and restores it
 * through a scope guard.
 */
#include "export/ExportSettings.h"
#include "export/VideoCodecSettings.h"
#include "platform/StandardFolders.h"
#include "support/ExportSettingsCases.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>

using namespace tavren;

namespace {

constexpr double wide = 16.0 / 9.0;

using test::gif;
using test::mp4;

TEST(ExportOptions, TextsRatesAndPresets)
{
    // Pins the order of the cases as well as their number.
    EXPECT_EQ(allCases<MP4Quality>(),
              (std::vector{MP4Quality::studio, MP4Quality::socialMedia, MP4Quality::web, MP4Quality::webLow}));
    EXPECT_EQ(enumToText(MP4Quality::webLow), "Web (Low)");
    EXPECT_EQ(enumToText(MP4OutputSize::uhd4k), "4K");
    // Matching is exact, letter case included. Stored preferences use these texts, so changing one
    // turns a saved choice into the default.
    EXPECT_EQ(enumFromText<MP4Quality>("studio"), std::nullopt);
    EXPECT_EQ(enumFromText<GIFOutputSize>("480p"), GIFOutputSize::sd480);

    EXPECT_EQ(availableFrameRates(ExportFormat::mp4).size(), 8U);
    EXPECT_EQ(availableFrameRates(ExportFormat::mp4).front(), ExportFrameRate::fps60);
    // 30 is absent here, which is why a stored GIF rate of 30 has to fall back in the loading test
    // below.
    EXPECT_EQ(availableFrameRates(ExportFormat::gif),
              (std::vector{ExportFrameRate::fps20, ExportFrameRate::fps15, ExportFrameRate::fps10}));
    EXPECT_EQ(exportFrameRate(24), ExportFrameRate::fps24);
    EXPECT_EQ(exportFrameRate(0), std::nullopt);
    // A rate that is not offered gives no value; 29 is not rounded to 30.
    EXPECT_EQ(exportFrameRate(29), std::nullopt);

    EXPECT_EQ(qualityPreset(MP4Quality::studio).averageBitRate, 18'000'000);
    EXPECT_EQ(qualityPreset(MP4Quality::webLow).ceilingMegabits, 2.5);
}

TEST(ExportSettings, OutputDimensionsOfEveryPresetAndAspectRatio)
{
    // The toolbar's ratios: 16:9, 1:1, 4:3, 9:16, 3:4, 4:5, and a wide 21:9.
    const double ratios[] = {wide, 1.0, 4.0 / 3.0, 9.0 / 16.0, 3.0 / 4.0, 4.0 / 5.0, 21.0 / 9.0};
    const struct {
        ExportSettings settings;
        // One size for each entry of ratios, in the same order.
        QSize sizes[7];
    } cases[] = {
        {mp4(MP4OutputSize::hd720), {{1280, 720}, {720, 720}, {960, 720}, {720, 1280}, {720, 960}, {720, 900}, {1280, 548}}},
        {mp4(MP4OutputSize::hd1080),
         {{1920, 1080}, {1080, 1080}, {1440, 1080}, {1080, 1920}, {1080, 1440}, {1080, 1350}, {1920, 822}}},
        {mp4(MP4OutputSize::uhd4k),
         {{3840, 2160}, {2160, 2160}, {2880, 2160}, {2160, 3840}, {2160, 2880}, {2160, 2700}, {3840, 1646}}},
        {mp4(MP4OutputSize::source), // no source size yet: the 1080p box
         {{1920, 1080}, {1080, 1080}, {1440, 1080}, {1080, 1920}, {1080, 1440}, {1080, 1350}, {1920, 822}}},
        {gif(GIFOutputSize::sd480), {{854, 480}, {480, 480}, {640, 480}, {480, 854}, {480, 640}, {480, 600}, {854, 366}}},
        {gif(GIFOutputSize::hd720), {{1280, 720}, {720, 720}, {960, 720}, {720, 1280}, {720, 960}, {720, 900}, {1280, 548}}},
    };
    // Sides come out even. At 720p, 21:9 is limited by the width: 1280 / (21/9) is 548.57, which
    // becomes 548. At 480p, 16:9 needs 853.33 and gets 854, so these presets may round up. For
    // ratios below 1 the box stands upright: 9:16 at 720p is 720 wide and 1280 high.
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < std::size(ratios); ++i) {
            EXPECT_EQ(c.settings.outputDimensions(ratios[i], {}), c.sizes[i])
                << enumToText(c.settings.format) << " " << enumToText(c.settings.mp4OutputSize) << " ratio " << ratios[i];
        }
    }
}

TEST(ExportSettings, SourceSizeIsFittedCappedAndNeverEnlarged)
{
    const ExportSettings source = mp4(MP4OutputSize::source);
    // With a real source the size is rounded down to even: 2940 / (16/9) is 1653.75 and gives
    // 1652, since 1654 would no longer fit. The longer side stops at 4096, so 5120x2880 shrinks to
    // 4096x2304. Two pixels is the least a side can be, even for a 1x1 source. If either side is
    // zero, the source counts as unknown and the 1080p box applies.
    const struct {
        QSizeF sourceSize;
        double ratio;
        QSize size;
    } cases[] = {
        {{2940, 1912}, wide, {2940, 1652}},
        {{5120, 2880}, wide, {4096, 2304}},
        {{1, 1}, wide, {2, 2}},
        {{1280, 800}, 1.0, {800, 800}},
        {{1280, 800}, 9.0 / 16.0, {450, 800}},
        {{3000, 5000}, 9.0 / 16.0, {2304, 4096}},
        {{0, 0}, wide, {1920, 1080}},
        {{1280, 0}, 1.0, {1080, 1080}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(source.outputDimensions(c.ratio, c.sourceSize), c.size) << c.sourceSize.width() << "x" << c.sourceSize.height();
    }
    // The GIF presets never look at the source.
    EXPECT_EQ(gif(GIFOutputSize::sd480).outputDimensions(wide, {5120, 2880}), QSize(854, 480));
}

// Every field away from its default.
ExportSettings everyFieldChanged()
{
    // A field added to the settings needs a non-default value here too; left at its default, it
    // could be skipped by save or load without either storage test noticing.
    ExportSettings settings;
    settings.format = ExportFormat::gif;
    settings.mp4FrameRate = ExportFrameRate::fps24;
    settings.gifFrameRate = ExportFrameRate::fps10;
    settings.mp4Quality = MP4Quality::webLow;
    settings.mp4OutputSize = MP4OutputSize::source;
    settings.gifOutputSize = GIFOutputSize::hd720;
    settings.gifSettings.loopForever = false;
    return settings;
}

ExportEstimateInput workedInput(double duration, bool hasAudio, double maxZoom)
{
    // A 2940x1912 source at 10 megabits per second, shown at 16:9; only duration, audio and zoom
    // vary between callers.
    return {duration, {2940, 1912}, 10'000'000, wide, hasAudio, maxZoom, std::nullopt};
}

TEST(ExportSettings, WorkedEstimates)
{
    const ExportSettings social = mp4(MP4OutputSize::hd1080);
    const ExportEstimateInput input = workedInput(60, true, 2.0);
    const ExportTimeEstimate time = social.estimatedExportTime(input);
    // 60 s at 30 frames per second is 1800 frames. Rendering takes 17.552 ms each, 31.5936 s in
    // all; audio adds 2.2 s, and the zoom of 2.0 adds the remaining 9 s, or 5 ms a frame.
    EXPECT_NEAR(time.seconds, 42.7936, 1e-9);
    EXPECT_DOUBLE_EQ(time.frames, 1800);
    EXPECT_EQ(social.typicalFileSize(input), 34'921'067);
    EXPECT_EQ(social.maximumFileSize(input), 61'200'000);

    ExportSettings animated = gif(GIFOutputSize::sd480);
    const ExportEstimateInput gifInput = workedInput(20, true, 1.0);
    EXPECT_EQ(animated.typicalFileSize(gifInput), 1'069'535);
    const ExportTimeEstimate gifTime = animated.estimatedExportTime(gifInput);
    // The expected time is rounded to two decimals, hence the wider tolerance.
    EXPECT_NEAR(gifTime.seconds, 5.27, 0.005);
    // 20 s at the default GIF rate of 15.
    EXPECT_DOUBLE_EQ(gifTime.frames, 300);
    // A GIF has no bit rate ceiling to compute a maximum from, so the result is empty rather than
    // zero.
    EXPECT_EQ(animated.maximumFileSize(gifInput), std::nullopt);
    // Neither the GIF's size nor its time counts audio; its size ignores the frame rate.
    animated.gifFrameRate = ExportFrameRate::fps10;
    EXPECT_EQ(animated.typicalFileSize(gifInput), 1'069'535);
}

TEST(ExportSettings, EstimatesFollowRateCeilingAudioAndBusyness)
{
    ExportSettings webLow = mp4(MP4OutputSize::uhd4k, MP4Quality::webLow);
    webLow.mp4FrameRate = ExportFrameRate::fps60;
    // A 4K busy source is far above 2.5 megabits: the ceiling holds the typical size to the maximum.
    const ExportEstimateInput busy = workedInput(10, false, 1.0);
    // 2.5 megabits per second for 10 s, at 125,000 bytes per megabit, is 3,125,000 bytes. The
    // input has no audio, which would come on top.
    EXPECT_EQ(webLow.typicalFileSize(busy), 3'125'000);
    EXPECT_EQ(webLow.maximumFileSize(busy), 3'125'000);

    // Without a known source (zero size or zero bit rate) the busyness factor is 1.
    const ExportSettings social = mp4(MP4OutputSize::hd1080);
    const ExportEstimateInput unknownSize{60, {0, 0}, 10'000'000, wide, false, 1.0, std::nullopt};
    // A default QSizeF is -1 by -1, not zero, so a test for zero alone would let it through.
    const ExportEstimateInput invalidSize{60, QSizeF(), 10'000'000, wide, false, 1.0, std::nullopt};
    const ExportEstimateInput unknownRate{60, {2940, 1912}, 0, wide, false, 1.0, std::nullopt};
    // 1920x1080 is 2.0736 megapixels, which gives about 1.896 megabits per second, or roughly 14.2
    // million bytes for the 60 s.
    const double plain = 1.26 * std::pow(1920.0 * 1080 / 1e6, 0.56);
    EXPECT_EQ(social.typicalFileSize(unknownSize), static_cast<std::int64_t>(plain * 60 * 125'000));
    EXPECT_EQ(social.typicalFileSize(unknownRate), social.typicalFileSize(unknownSize));
    EXPECT_EQ(social.typicalFileSize(invalidSize), social.typicalFileSize(unknownSize));
    // The audio mix adds 0.02 s per second plus one; no zoom adds nothing.
    const double silent = social.estimatedExportTime(unknownSize).seconds;
    // 7.5 ms per megapixel plus 2 ms is 17.552 ms a frame; over 1800 frames that is 31.5936 s.
    EXPECT_NEAR(silent, (7.5 * 2.0736 + 2.0) * 1800 / 1000, 1e-9);
    ExportEstimateInput withAudio = unknownSize;
    withAudio.hasAudio = true;
    // 60 s of audio costs 1.2 s plus the fixed second.
    EXPECT_NEAR(social.estimatedExportTime(withAudio).seconds - silent, 2.2, 1e-9);
}

TEST(ExportSettings, DurationTexts)
{
    // Below 60 the value is rounded, with a minimum of one second; the unit is chosen before
    // rounding, so 59.6 reads "60 seconds" and not "1 minute". From 60 up the fraction is dropped:
    // 119.9 gives 59 seconds after the minute. A zero seconds part is left out, and minutes never
    // turn into hours.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "1 second"},          {0.4, "1 second"},           {1.4, "1 second"},          {1.6, "2 seconds"},
        {45.2, "45 seconds"},     {59.6, "60 seconds"},        {60, "1 minute"},           {61, "1 minute 1 second"},
        {90, "1 minute 30 seconds"}, {119.9, "1 minute 59 seconds"}, {121, "2 minutes 1 second"}, {180, "3 minutes"},
        {3725, "62 minutes 5 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportSettings::formatDuration(c.seconds), c.text) << c.seconds;
    }
}

// Sets the process's time zone for one test; the old zone is read again afterwards.
class TimeZone {
public:
    // zone_ has set TZ by the time the body runs, so tzset reads the new value. The variable
    // belongs to the whole process, so no other thread should format local times meanwhile.
    explicit TimeZone(const char* zone) : zone_("TZ", zone) { ::tzset(); }

private:
    // Members are destroyed in reverse order of declaration, so this one must stay above zone_.
    // Swapped, tzset would run while TZ still held the test's zone, and later tests would inherit
    // it.
    struct ReadZoneOnExit {
        ~ReadZoneOnExit() { ::tzset(); }
    } readZoneOnExit_; // destroyed after zone_ has restored the variable
    test::ScopedEnvironment zone_;
};

TEST(ExportSettings, FileNameInTheLocalTimeZone)
{
    // 7 March 2025, 14:05:09.75 UTC.
    const Date date = Date::fromUnixSeconds(1741356309.75);
    ExportSettings settings;
    {
        TimeZone utc("UTC0");
        // The .75 is cut off: the name says 09, not 10.
        EXPECT_EQ(settings.fileName(date), "Tavren_2025-03-07_14-05-09.mp4");
        settings.format = ExportFormat::gif;
        EXPECT_EQ(settings.fileName(date), "Tavren_2025-03-07_14-05-09.gif");
    }
    {
        // POSIX zone strings count hours west of UTC as positive, so the minus sign means ahead:
        // 14:05 becomes 19:35.
        TimeZone india("IST-5:30");
        EXPECT_EQ(settings.fileName(date), "Tavren_2025-03-07_19-35-09.gif");
    }
    {
        // Eight hours behind UTC. The string names no summer time, so the offset is the same on
        // any date.
        TimeZone west("PST8");
        EXPECT_EQ(settings.fileName(date), "Tavren_2025-03-07_06-05-09.gif");
    }
}

TEST(ExportSettings, SavesEveryKeyAndLoadsItBack)
{
    InMemoryPreferencesStore store;
    EXPECT_EQ(ExportSettings::load(store), ExportSettings()) << "nothing stored";

    const ExportSettings chosen = everyFieldChanged();
    chosen.save(store);

    // Fixes the stored form: key names, enum values as their display texts, and rates as 64-bit
    // integers. Altering any of these would make preferences saved earlier unreadable.
    EXPECT_EQ(store.values(), (PreferencesStore::Values{
                                  {"exportFormat", std::string("GIF")},
                                  {"exportMP4FrameRate", std::int64_t{24}},
                                  {"exportGIFFrameRate", std::int64_t{10}},
                                  {"exportMP4Quality", std::string("Web (Low)")},
                                  {"exportMP4OutputSize", std::string("Source")},
                                  {"exportGIFOutputSize", std::string("720p")},
                                  {"exportGIFLoopForever", false},
                              }));
    EXPECT_EQ(ExportSettings::load(store), chosen);
}

TEST(ExportSettings, EachStoredValueFallsBackOnItsOwn)
{
    const ExportSettings defaults;
    // Rows cover unknown texts, wrong letter case, a trailing space, rates not offered and values
    // of the wrong type. Nothing is converted: 60.0 and "60" are both refused as a rate, although
    // 60 itself is valid.
    const struct {
        const char* key;
        PreferenceValue stored;
    } cases[] = {
        {"exportFormat", std::string("mp4")},
        {"exportFormat", std::int64_t{1}},
        {"exportMP4FrameRate", std::int64_t{29}},
        {"exportMP4FrameRate", std::int64_t{0}},
        {"exportMP4FrameRate", 60.0},
        {"exportMP4FrameRate", std::string("60")},
        {"exportGIFFrameRate", std::int64_t{30}}, // an MP4 rate that GIF does not offer
        {"exportMP4Quality", std::string("studio")},
        {"exportMP4Quality", std::string("Studio ")},
        {"exportMP4OutputSize", std::string("4k")},
        {"exportMP4OutputSize", true},
        {"exportGIFOutputSize", std::string("1080p")},
        {"exportGIFLoopForever", std::string("false")},
        {"exportGIFLoopForever", std::int64_t{0}},
    };
    for (const auto& c : cases) {
        // Every other key holds a valid non-default value that must survive.
        const ExportSettings others = everyFieldChanged();
        InMemoryPreferencesStore store;
        others.save(store);
        // Replaces just the one key that the save has written.
        store.set(c.key, c.stored);

        const ExportSettings loaded = ExportSettings::load(store);
        ExportSettings expected = others;
        const std::string key = c.key;
        if (key == "exportFormat") {
            expected.format = defaults.format;
        } else if (key == "exportMP4FrameRate") {
            expected.mp4FrameRate = defaults.mp4FrameRate;
        } else if (key == "exportGIFFrameRate") {
            expected.gifFrameRate = defaults.gifFrameRate;
        } else if (key == "exportMP4Quality") {
            expected.mp4Quality = defaults.mp4Quality;
        } else if (key == "exportMP4OutputSize") {
            expected.mp4OutputSize = defaults.mp4OutputSize;
        } else if (key == "exportGIFOutputSize") {
            expected.gifOutputSize = defaults.gifOutputSize;
        } else {
            // The loop flag was saved as false, so true proves that the stored "false" or 0 was
            // refused rather than converted. This branch takes any key not named above; a row for
            // a new key needs its own branch.
            expected.gifSettings.loopForever = true;
        }
        EXPECT_EQ(loaded, expected) << c.key;
    }
    // The defaults themselves.
    EXPECT_EQ(defaults.format, ExportFormat::mp4);
    // The loop takes its fallback rates, quality and sizes from this same object, so a changed
    // default would go unnoticed there; the literals here catch it.
    EXPECT_EQ(defaults.mp4FrameRate, ExportFrameRate::fps30);
    EXPECT_EQ(defaults.gifFrameRate, ExportFrameRate::fps15);
    EXPECT_EQ(defaults.mp4Quality, MP4Quality::socialMedia);
    EXPECT_EQ(defaults.mp4OutputSize, MP4OutputSize::hd1080);
    EXPECT_EQ(defaults.gifOutputSize, GIFOutputSize::sd480);
    EXPECT_TRUE(defaults.gifSettings.loopForever);
}

TEST(ExportSettings, ExportFolderMustBeAnExistingDirectory)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir / "Exports");
    // The temporary stream closes at the end of the statement, leaving a path that exists but is
    // not a directory.
    std::ofstream(dir / "file.mp4") << "x";
    InMemoryPreferencesStore store;
    const std::filesystem::path documents = documentsFolder();
    // With no folder stored, the documents folder is used.
    EXPECT_EQ(ExportSettings::exportFolder(store), documents);

    const struct {
        PreferenceValue stored;
        std::filesystem::path folder;
    } cases[] = {
        {(dir / "Exports").string(), dir / "Exports"},
        {(dir / "file.mp4").string(), documents},
        {(dir / "gone").string(), documents},
        {std::string(), documents},
        {std::int64_t{3}, documents},
    };
    for (const auto& c : cases) {
        // Each row overwrites the same key. The valid folder comes first, so the later rows also
        // show that an earlier answer is not kept.
        store.set(ExportSettings::exportFolderKey, c.stored);
        EXPECT_EQ(ExportSettings::exportFolder(store), c.folder);
    }
}

TEST(VideoCodecSettings, CompressionPropertiesOfAnMP4Export)
{
    ExportSettings settings = mp4(MP4OutputSize::hd1080, MP4Quality::studio);
    settings.mp4FrameRate = ExportFrameRate::fps60;
    settings.gifFrameRate = ExportFrameRate::fps10; // not the MP4's rate
    const VideoCodecSettings codec = VideoCodecSettings::mp4Export(settings);
    EXPECT_EQ(codec.codec, VideoCodec::h264);
    // The bit rate is the studio preset's 18,000,000.
    EXPECT_EQ(codec.compressionProperties(), (CompressionProperties{18'000'000, "high", 60, 60, true}));

    VideoCodecSettings unlimited = codec;
    // Zero means no bit rate is set: the property is left out instead of being passed on as 0. A
    // missing profile is left out likewise, and the other properties keep their values.
    unlimited.bitrate = 0;
    unlimited.profileLevel.reset();
    EXPECT_EQ(unlimited.compressionProperties(), (CompressionProperties{std::nullopt, std::nullopt, 60, 60, true}));
}

} // namespace
