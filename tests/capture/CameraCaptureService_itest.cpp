// A whole recording from the test-pattern camera into camera.mov, read back with the media
// layer's probe: it encodes live, so it runs alone rather than beside other tests.
#include "capture/CameraCaptureService.h"
#include "capture/MovieCaptureWriter.h"
#include "platform/camera/LinuxCameraBackend.h"
#include "platform/media/MovieProbe.h"
#include "platform/PreferencesStore.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

TEST(CameraRecordingTest, RecordsTheNegotiatedSizeFromTheReferenceWithALivePreview)
{
    LinuxCameraBackend backend;
    InMemoryPreferencesStore preferences;
    TempDir folder;
    CameraCaptureService::Dependencies dependencies;
    dependencies.backend = &backend;
    dependencies.makeWriter = makeMovieCaptureWriter;
    dependencies.preferences = &preferences;
    CameraCaptureService camera(std::move(dependencies));
    bool ready = false;
    camera.startCapture(folder / "camera.mov", "test-camera:640x480", CameraResolution::hd1080p, [&] { ready = true; });
    ASSERT_TRUE(spinUntil([&] { return ready; }));
    // The reference lies a second after the first frame: earlier frames must not be written.
    const HostTime reference = camera.firstFrameTime() + 1'000'000'000;
    camera.beginSynchronizedRecording(reference);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    auto stopped = std::async(std::launch::async, [&] { return camera.stopCapture(); });
    const HostTime stop = hostTimeNow();
    ASSERT_TRUE(spinUntil([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const std::optional<std::filesystem::path> file = stopped.get();
    ASSERT_TRUE(file);
    EXPECT_GT(camera.previewLayer()->frameCount(), 30);
    EXPECT_TRUE(camera.previewLayer()->latestFrame());

    const MovieInfo info = probeMovie(*file);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_EQ(info.videoTracks[0].codec, "h264");
    EXPECT_EQ(info.videoTracks[0].width, 640);
    EXPECT_EQ(info.videoTracks[0].height, 480);
    EXPECT_TRUE(info.videoTracks[0].transform.isIdentity());
    // Frames from the reference to the stop at 30 per second, none from before it.
    const std::string frames =
        runFfprobe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0", *file);
    // A busy machine may lose camera frames, but the writer never adds any: none from before
    // the reference, none after the stop.
    const double expected = hostTimeToSeconds(stop - reference) * 30;
    EXPECT_LE(std::stod(frames), expected + 4);
    EXPECT_GE(std::stod(frames), expected / 2);
    const std::string firstTime =
        runFfprobe("-select_streams v:0 -show_entries packet=pts_time -of csv=p=0 -read_intervals %+#1", *file);
    // Times count from the reference, not from the first frame nor the capture's start (those
    // would put the first packet a second or more late); a busy machine may lose the frames
    // just after the reference, hence the half-second allowance.
    EXPECT_GE(std::stod(firstTime), 0.0);
    EXPECT_LT(std::stod(firstTime), 0.5);
}

} // namespace
