// The Linux probes behind the permission flags, against the test display and sound server.
#include "platform/DebugLog.h"
#include "platform/Workspace.h"
#include "platform/privacy/PrivacyAccess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tavren;

namespace {

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

} // namespace

TEST(LinuxPrivacyAccess, ScreenProbeReadsTheDisplayAndFailsWithoutOne)
{
    LinuxPrivacyAccess access;
    EXPECT_FALSE(access.probeScreen().displays.empty());
    EXPECT_TRUE(access.isTrustedForAccessibility());

    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":9999", 1);
    EXPECT_ANY_THROW(access.probeScreen());
    EXPECT_FALSE(access.isTrustedForAccessibility());
    setenv("DISPLAY", display.c_str(), 1);
}

TEST(LinuxPrivacyAccess, MicrophoneNeedsAnInputThatIsNotAMonitor)
{
    LinuxPrivacyAccess access;
    // The test server has only the null sink, whose monitor does not count.
    EXPECT_EQ(access.authorizationStatus(CaptureMediaType::audio), AuthorizationStatus::denied);
    const std::string module = run("pactl load-module module-null-source source_name=tavren_test_mic");
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(access.authorizationStatus(CaptureMediaType::audio), AuthorizationStatus::authorized);
    run("pactl unload-module " + module);

    const char* server = std::getenv("PULSE_SERVER");
    const std::string saved = server ? server : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/tavren-no-server", 1);
    EXPECT_EQ(access.authorizationStatus(CaptureMediaType::audio), AuthorizationStatus::denied);
    if (server) {
        setenv("PULSE_SERVER", saved.c_str(), 1);
    } else {
        unsetenv("PULSE_SERVER");
    }
}

TEST(LinuxPrivacyAccess, CameraNeedsACaptureDevice)
{
    if (std::filesystem::exists("/dev/video0")) {
        GTEST_SKIP() << "this machine has a video device";
    }
    EXPECT_EQ(LinuxPrivacyAccess().authorizationStatus(CaptureMediaType::video), AuthorizationStatus::denied);
}

TEST(DesktopWorkspace, SettingsPanesOpenNothingAndAreLogged)
{
    DebugLogCapture log;
    DesktopWorkspace().openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera");
    EXPECT_TRUE(log.contains("no settings pane for x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"));
    EXPECT_TRUE(isSystemSettingsLink("x-apple.systempreferences:x"));
    EXPECT_FALSE(isSystemSettingsLink("https://example.org"));
}
