// A user's project that crashed the export at 1080p and Source: a 1920 x 1080, 60 frames
// per second display recording with system audio, two slices (the second at 1.4x), two
// zoom frames at 1.5x, a wallpaper and padding. Opened as the editor opens it and exported
// as the export sheet exports it, at every MP4 size: each file must play to its end with
// every frame the edits keep and last as long as they say. The edits are cut to the part
// around the first zoom's ease and the change of speed, where the export failed, so that
// the case stays short.
#include "editor/EditorExportProject.h"
#include "editor/FFmpegEditorMedia.h"
#include "export/ExportService.h"
#include "export/ExportTimelineCalculator.h"
#include "platform/FileIO.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/MovieProbe.h"
#include "support/ScopedEnvironment.h"
#include "support/PatientExport.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tavren {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kFixture = std::filesystem::path(TAVREN_PROJECT_FIXTURES) / "zoomed-export";

std::string errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    }
}

// The kept slices cut to [from, to) of the recording, each keeping its speed.
std::vector<VideoSegment> cutTo(const std::vector<VideoSegment>& slices, double from, double to)
{
    std::vector<VideoSegment> cut;
    for (VideoSegment slice : slices) {
        slice.startTime = std::max(slice.startTime, from);
        slice.endTime = std::min(slice.endTime, to);
        if (slice.endTime > slice.startTime) {
            cut.push_back(slice);
        }
    }
    return cut;
}

// The project copied to a folder of its own and opened as the editor opens it; exports
// keep their temporary files in a folder of their own too.
struct OpenedUserProject {
    test::TempDir dir;
    std::filesystem::path folder = dir / "Recording.tavren";
    std::optional<test::ScopedEnvironment> temporary;
    EditorViewModel model{mediaServices()};
    ExportProject project;

    static EditorServices mediaServices()
    {
        EditorServices services;
        services.media = std::make_shared<FFmpegEditorMedia>();
        return services;
    }

    // Fails the calling test when the project does not open.
    void open()
    {
        ASSERT_TRUE(std::filesystem::is_directory(kFixture)) << kFixture << " is missing";
        std::filesystem::copy(kFixture, folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
        std::filesystem::create_directories(dir / "tmp");
        temporary.emplace("TMPDIR", (dir / "tmp").c_str());
        bool loaded = false;
        model.loadProject(folder, [&] { loaded = true; });
        ASSERT_TRUE(test::spinUntil([&] { return loaded; }, 120s));
        ASSERT_TRUE(model.project().isLoaded) << model.project().loadError.value_or("");
        project = makeExportProject(model);
        ASSERT_TRUE(project.edits->zoomSettings.isEnabled);
        ASSERT_EQ(project.edits->zoomKeyframes.size(), 2u);
        ASSERT_EQ(project.maxZoomLevel, 1.5);
    }

    // Exports the project to `destination`; fails the calling test when the export fails.
    void exportTo(const ExportSettings& settings, const std::filesystem::path& destination)
    {
        ExportService service(test::patientExportOptions());
        std::optional<ExportResult> result;
        service.exportProject(project, settings, destination, [&](const ExportResult& r) { result = r; });
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value() && !service.isRunning(); }, 1200s));
        ASSERT_TRUE(result->succeeded()) << errorText(result->error);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << "temporary files left behind";
    }
};

class ZoomedProjectExport : public ::testing::TestWithParam<MP4OutputSize> {};

TEST_P(ZoomedProjectExport, PlaysToItsEndWithEveryKeptFrame)
{
    OpenedUserProject opened;
    opened.open();
    ASSERT_FALSE(HasFatalFailure());
    ExportProject& project = opened.project;
    // From before the first zoom eases in (3.9 s) to past the change to 1.4x (5.66 s); under
    // the memory checker only the ease and the first zoomed frames. TAVREN_WHOLE_PROJECT
    // exports all of the edits, for soak runs (--gtest_repeat).
    const bool brief = std::getenv("TAVREN_MEMCHECK") != nullptr;
    if (std::getenv("TAVREN_WHOLE_PROJECT") == nullptr) {
        project.slices = brief ? cutTo(project.slices, 3.8, 4.5) : cutTo(project.slices, 3.5, 7.0);
    }

    ExportSettings settings;
    settings.mp4OutputSize = GetParam();
    const ExportTimelineCalculator timeline(project.slices, project.pauseTimeline,
                                            framesPerSecond(settings.mp4FrameRate));
    const QSize output = settings.outputDimensions(project.aspectRatio, project.videoSize);
    const auto destination = opened.dir / "export.mp4";
    opened.exportTo(settings, destination);
    ASSERT_FALSE(HasFatalFailure());

    const double seconds = static_cast<double>(timeline.totalFrames) / timeline.frameRate;
    const MovieInfo info = probeMovie(destination);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_EQ(QSize(info.videoTracks[0].width, info.videoTracks[0].height), output);
    EXPECT_NEAR(info.duration.seconds(), seconds, 1.0 / timeline.frameRate);
    ASSERT_EQ(info.audioTracks.size(), 1u) << "the recording's system audio";
    EXPECT_NEAR(info.audioTracks[0].range.duration.seconds(), seconds, 1.0 / timeline.frameRate);
    MovieFrameReader reader(destination, MediaTime::zero(), std::nullopt);
    std::int64_t frames = 0;
    while (reader.nextFrame()) {
        ++frames;
    }
    EXPECT_EQ(reader.status(), MovieFrameReader::Status::completed) << reader.error();
    EXPECT_EQ(frames, timeline.totalFrames);
}

// Nothing of an export depends on how its threads meet: two exports of the same edits are
// the same file, byte for byte, MP4 and GIF.
TEST(ZoomedProjectExport, TwoExportsOfTheSameEditsAreTheSameFile)
{
    OpenedUserProject opened;
    opened.open();
    ASSERT_FALSE(HasFatalFailure());
    opened.project.slices = cutTo(opened.project.slices, 3.5, 7.0);
    ExportSettings mp4;
    ExportSettings gif;
    gif.format = ExportFormat::gif;
    for (const ExportSettings& settings : {mp4, gif}) {
        const std::string extension = settings.format == ExportFormat::gif ? ".gif" : ".mp4";
        const auto first = opened.dir / ("first" + extension);
        const auto second = opened.dir / ("second" + extension);
        opened.exportTo(settings, first);
        opened.exportTo(settings, second);
        ASSERT_FALSE(HasFatalFailure());
        const std::string a = readFile(first, 1 << 30);
        const std::string b = readFile(second, 1 << 30);
        EXPECT_EQ(a.size(), b.size()) << extension;
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        EXPECT_TRUE(differ.first == a.end() && differ.second == b.end())
            << extension << " files differ from byte " << (differ.first - a.begin());
    }
}

INSTANTIATE_TEST_SUITE_P(EverySize, ZoomedProjectExport,
                         ::testing::Values(MP4OutputSize::hd720, MP4OutputSize::hd1080, MP4OutputSize::uhd4k,
                                           MP4OutputSize::source),
                         [](const auto& info) { return std::string(enumToText(info.param)); });

} // namespace
} // namespace tavren
