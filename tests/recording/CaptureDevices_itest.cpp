// Microphones that come and go on the test sound server, as the application's recording
// manager sees them through the device watcher and its microphone recorder.
#include "RecordingFakes.h"
#include "app/SystemCapture.h"

#include "platform/CaptureDeviceWatcher.h"
#include "support/SpinUntil.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

std::string pactl(const QStringList& arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    // Blocks for up to ten seconds. The output is trimmed because pactl ends it with a newline,
    // which would spoil a module index passed back as an argument.
    process.waitForFinished(10000);
    return process.readAllStandardOutput().trimmed().toStdString();
}

bool lists(const std::vector<AudioInputDevice>& devices, const std::string& id)
{
    return std::any_of(devices.begin(), devices.end(), [&](const AudioInputDevice& d) { return d.uniqueID == id; });
}

TEST(CaptureDevicesTest, ANullSourceArrivingAndLeavingIsAMicrophoneArrivingAndLeaving)
{
    // Declared before the manager that is given its address, so it is destroyed after it.
    CaptureDeviceWatcher watcher;
    RecordingManagerFixture fixture;
    SystemCapture capture;
    const std::unique_ptr<RecordingManager> made =
        capture.makeRecordingManager({fixture.input, fixture.mouseTracker, fixture.keyboardTracker, fixture.permissions,
                                      *fixture.privacy, fixture.appState, fixture.preferences, fixture.analytics,
                                      &watcher});
    RecordingManager& manager = *made;
    fixture.appState.setHasMicrophonePermission(true);
    manager.updateDeviceNames();
    const std::string source = "tavren_arriving_source";
    // Without this check, a source left loaded earlier would satisfy the wait for the arrival
    // below.
    ASSERT_FALSE(lists(manager.availableMicrophones(), source));

    // On success pactl prints the index of the loaded module, which is what unloading needs later;
    // empty output means that nothing was loaded.
    const std::string module = pactl({"load-module", "module-null-source",
                                      QString::fromStdString("source_name=" + source)});
    ASSERT_FALSE(module.empty());
    EXPECT_TRUE(spinUntil([&] { return lists(manager.availableMicrophones(), source); }));
    EXPECT_TRUE(fixture.preferences.dictionary(RecordingManager::deviceNamesKey)->contains(source));
    // A new device never becomes the choice by itself; choose it, then take it away.
    EXPECT_NE(fixture.appState.selectedMicrophoneID(), source);
    // Only the loss of the selected device shows what the manager falls back to, so the new source
    // has to be the choice before it goes.
    fixture.appState.setSelectedMicrophoneID(source);

    pactl({"unload-module", QString::fromStdString(module)});
    EXPECT_TRUE(spinUntil([&] { return !lists(manager.availableMicrophones(), source); }));
    EXPECT_NE(fixture.appState.selectedMicrophoneID(), source);
    // The fallback is the first microphone still listed, or no choice at all where the server has
    // no other, so the test does not depend on the machine's devices.
    EXPECT_EQ(fixture.appState.selectedMicrophoneID(),
              manager.availableMicrophones().empty() ? std::nullopt
                                                     : std::optional(manager.availableMicrophones().front().uniqueID));
}

} // namespace
