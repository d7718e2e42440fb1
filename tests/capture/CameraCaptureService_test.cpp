// The camera recorder on the test-pattern camera: preset negotiation, the writer's size,
// bit rates and mirroring, and the start rules (a whole recording is in the _itest file).
#include "capture/CameraCaptureService.h"
#include "capture/MovieCaptureWriter.h"
#include "capture/RecordingQuality.h"
#include "CaptureFakes.h"
#include "platform/camera/LinuxCameraBackend.h"
#include "platform/media/MovieProbe.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

// The third argument of negotiateFrameSize goes in as the current preset and comes back updated,
// so each row checks both the returned size and that side effect.
TEST(CameraResolutionTest, PresetsFallBackTo1080pThenToTheLargestSize)
{
    using R = CameraResolution;
    const std::vector<CameraFrameSize> all{{3840, 2160}, {1920, 1080}, {1280, 720}};
    const std::vector<CameraFrameSize> no720{{1920, 1080}, {640, 480}};
    const std::vector<CameraFrameSize> vga{{640, 480}, {320, 240}};
    // `currentAfter` is the preset left in the argument after the call. It changes only when the
    // chosen size belongs to a preset; a size outside the presets leaves the caller's value alone.
    struct Case {
        std::vector<CameraFrameSize> supported;
        R requested;
        R current;
        std::optional<CameraFrameSize> size;
        R currentAfter;
    };
    // With 1920x1080 and 640x480 on offer, a request for 720p yields 1920x1080 and the preset
    // moves to 1080p. With only 640x480 and 320x240, both 720p and 4K end at 640x480 and the
    // preset stays as it was, 1080p in one row and 720p in the other. No sizes at all give no
    // result and no change.
    const Case cases[] = {
        {all, R::hd720p, R::hd1080p, CameraFrameSize{1280, 720}, R::hd720p},
        {all, R::uhd4k, R::hd1080p, CameraFrameSize{3840, 2160}, R::uhd4k},
        {no720, R::hd720p, R::hd720p, CameraFrameSize{1920, 1080}, R::hd1080p},
        {vga, R::hd720p, R::hd1080p, CameraFrameSize{640, 480}, R::hd1080p},
        {vga, R::uhd4k, R::hd720p, CameraFrameSize{640, 480}, R::hd720p},
        {{}, R::hd720p, R::hd1080p, std::nullopt, R::hd1080p},
    };
    for (const Case& c : cases) {
        R current = c.current;
        EXPECT_EQ(negotiateFrameSize(c.supported, c.requested, current), c.size);
        EXPECT_EQ(current, c.currentAfter);
    }
    // The stored text is matched exactly, case included.
    EXPECT_EQ(enumFromText<R>("4K"), R::uhd4k);
    EXPECT_EQ(enumFromText<R>("4k"), std::nullopt);
}

class CameraServiceTest : public ::testing::Test {
protected:
    // Replaces the fixture's service, so a reference from an earlier call dangles after the next
    // one. The dependencies hold plain pointers to the fixture's backend and preferences.
    CameraCaptureService& service(CaptureWriterFactory factory)
    {
        CameraCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        dependencies.makeWriter = std::move(factory);
        dependencies.preferences = &preferences;
        service_ = std::make_unique<CameraCaptureService>(std::move(dependencies));
        return *service_;
    }
    // Every writer made here reports into the one `record`, which is never reset between writers:
    // a test reads what the latest start stored, and the steering flags stay set until changed.
    CaptureWriterFactory fake()
    {
        return [this](const std::filesystem::path& path) {
            record->path = path;
            return std::make_unique<FakeWriter>(record);
        };
    }

    LinuxCameraBackend backend;
    InMemoryPreferencesStore preferences;
    std::shared_ptr<WriterRecord> record = std::make_shared<WriterRecord>();
    // Declared after the backend and the preferences so that it is destroyed before them, as it
    // was given their addresses.
    std::unique_ptr<CameraCaptureService> service_;
    TempDir folder;
};

TEST_F(CameraServiceTest, WriterIsSizedByTheDeliveredFormatWithTheQualitysBitRate)
{
    // The expected bit rates are the pixel count times a factor of the quality: 1920 x 1080 x 12 =
    // 24,883,200 for Maximum and 1280 x 720 x 8 = 7,372,800 for High. Standard uses 4, giving
    // 3,686,400, and so do the unknown text "Best" and a missing setting, as in 640 x 480 x 4 =
    // 1,228,800.
    struct Case {
        std::string camera;
        CameraResolution requested;
        std::optional<std::string> quality;
        CaptureVideoSettings expected;
    };
    const AffineTransform mirror = AffineTransform::scale(-1, 1);
    const Case cases[] = {
        {"test-camera:1920x1080,1280x720", CameraResolution::hd1080p, "Maximum", {1920, 1080, 24'883'200, 30, 30, 1.0, {}}},
        {"test-camera:1920x1080,1280x720", CameraResolution::hd720p, "High", {1280, 720, 7'372'800, 30, 30, 1.0, {}}},
        {"test-camera:1920x1080,1280x720", CameraResolution::hd720p, "Best", {1280, 720, 3'686'400, 30, 30, 1.0, {}}},
        // A camera that refuses every preset records what it delivers.
        {"test-camera:640x480", CameraResolution::hd720p, std::nullopt, {640, 480, 1'228'800, 30, 30, 1.0, {}}},
        {"test-camera-builtin:1280x720", CameraResolution::hd720p, "Standard", {1280, 720, 3'686'400, 30, 30, 1.0, mirror}},
    };
    for (const Case& c : cases) {
        if (c.quality) {
            preferences.set(recordingQualityKey, *c.quality);
        } else {
            // The preferences outlive each row, so without the removal this row would run with the
            // previous row's text instead of no setting.
            preferences.remove(recordingQualityKey);
        }
        CameraCaptureService& camera = service(fake());
        camera.startCapture(folder / "camera.mov", c.camera, c.requested, {});
        // Compared straight after the start, with no recording begun: the writer must have
        // received its video settings before startCapture returns.
        EXPECT_EQ(record->video, c.expected) << c.camera;
        ASSERT_TRUE(camera.previewLayer());
        EXPECT_EQ(camera.previewLayer()->isMirrored(), !c.expected.transform.isIdentity());
        // beginSynchronizedRecording was not called, so there is no file to return and the open
        // writer is cancelled rather than finished.
        EXPECT_EQ(camera.stopCapture(), std::nullopt);  // nothing written
        EXPECT_EQ(record->currentStatus(), WriterStatus::cancelled);
    }
}

TEST_F(CameraServiceTest, StartRulesAndErrors)
{
    CameraCaptureService& camera = service(fake());
    camera.startPreview("test-camera:1280x720", CameraResolution::hd720p);
    // A running preview keeps its camera and size whatever the start asks for.
    camera.startCapture(folder / "camera.mov", "test-camera:1920x1080", CameraResolution::hd1080p, {});
    EXPECT_EQ(record->video->width, 1280);
    EXPECT_EQ(camera.videoInput()->uniqueID, "test-camera:1280x720");
    try {
        // The running capture is reported even though no camera is named here, and the refused
        // call must leave that capture going.
        camera.startCapture(folder / "camera.mov", std::nullopt, CameraResolution::hd720p, {});
        FAIL();
    } catch (const CameraError& error) {
        EXPECT_EQ(error.which(), CameraError::Case::alreadyCapturing);
    }
    EXPECT_TRUE(camera.isCapturing());
    // Both are ended before the next case: a capture still running would make the next start fail
    // with alreadyCapturing, and a running preview would keep its own camera.
    camera.stopCapture();
    camera.stopPreview();

    // A writer that does not start leaves no file behind.
    record->refuseStart = true;
    // refuseStart makes the fake's startWriting return false, which the service turns into
    // assetWriterSetupFailed. The failed start must also be undone, so that the service no longer
    // counts as capturing.
    try {
        camera.startCapture(folder / "camera.mov", "test-camera:640x480", CameraResolution::hd720p, {});
        FAIL();
    } catch (const CameraError& error) {
        EXPECT_EQ(error.which(), CameraError::Case::assetWriterSetupFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "camera.mov"));
    EXPECT_FALSE(camera.isCapturing());
}

} // namespace
