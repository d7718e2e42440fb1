// The Linux probes behind the permission flags, against the test display and sound server.
#include "platform/DebugLog.h"
#include "platform/Workspace.h"
#include "platform/privacy/PrivacyAccess.h"

#include "support/ScopedEnvironment.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tavren;

namespace {

// Returns all that the shell command wrote to standard output, its last newline included. The text
// is empty when the pipe cannot be opened as well as when nothing was printed, and the exit status
// is dropped, so callers judge by the text.
std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // A line longer than 255 characters arrives in several pieces, which the appending joins
        // again.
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

    // Copied into a string because the pointer from getenv may not outlast the setenv below.
    const std::string display = std::getenv("DISPLAY");
    // The same access object is asked again, so the test passes only if the display is looked up
    // at each call and not once at construction.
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
    // pactl prints the index of the module it loaded, and unload-module below takes that same
    // text. Empty output means that loading failed.
    const std::string module = run("pactl load-module module-null-source source_name=tavren_test_mic");
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(access.authorizationStatus(CaptureMediaType::audio), AuthorizationStatus::authorized);
    run("pactl unload-module " + module);

    // A null pointer means the variable was unset. That is kept apart from an empty value, so the
    // end of the test can remove it again instead of leaving it set to nothing.
    const char* server = std::getenv("PULSE_SERVER");
    const std::string saved = server ? server : "";
    // A sound server that cannot be reached has to read as denied, not as an exception.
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

TEST(DesktopWorkspace, SettingsLinksOpenTheDesktopsOwnSettingsWhereOneIsInstalled)
{
    EXPECT_TRUE(isSystemSettingsLink("x-apple.systempreferences:x"));
    EXPECT_FALSE(isSystemSettingsLink("https://example.org"));

    // Stand-ins for two desktops' settings applications, each noting that it ran.
    const test::TempDir bin;
    const std::filesystem::path opened = bin / "opened";
    for (const char* program : {"gnome-control-center", "systemsettings"}) {
        const std::filesystem::path script = bin / program;
        // The script notes its name and its argument count, so "systemsettings 0" also proves that
        // the link was not passed on. The temporary stream closes at the end of the statement, so
        // the script is complete before it is run.
        std::ofstream(script) << "#!/bin/sh\necho " << program << " \"$#\" > '" << opened.string() << "'\n";
        // Without the execute bit a search of PATH would not start the script.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    const std::string link = "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera";
    // Gives an empty string while the file is missing or still empty, so it can be polled.
    const auto read = [&] {
        std::ifstream in(opened);
        std::string text;
        std::getline(in, text);
        return text;
    };
    struct Case {
        const char* desktop;
        const char* path;
        const char* ran; // none: nothing may start
    };
    // The rows keep pointers into this string, so it must outlive them. With this folder alone as
    // PATH, programs installed on the machine are not found, while the scripts still run, since
    // /bin/sh is an absolute path and echo is built into the shell.
    const std::string onlyBin = bin.path().string();
    const Case cases[] = {
        {"GNOME", onlyBin.c_str(), "gnome-control-center 0"},
        {"KDE", onlyBin.c_str(), "systemsettings 0"},
        {"ubuntu:GNOME", onlyBin.c_str(), "gnome-control-center 0"},
        {"Openbox", onlyBin.c_str(), "gnome-control-center 0"},   // none of its own: the first installed
        {"GNOME", "/nonexistent", nullptr},
    };
    for (const Case& c : cases) {
        // A note left by the previous row could otherwise pass for this row's result.
        std::filesystem::remove(opened);
        const test::ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", c.desktop);
        const test::ScopedEnvironment path("PATH", c.path);
        DebugLogCapture log;
        const bool started = DesktopWorkspace().openURL(link);
        // The caller hears whether a settings application came, to tell the user when none did.
        EXPECT_EQ(started, c.ran != nullptr) << c.desktop;
        if (c.ran) {
            // The note may be written after openURL has returned, so it is waited for.
            EXPECT_TRUE(test::spinUntil([&] { return read() == c.ran; })) << c.desktop << ": " << read();
        } else {
            EXPECT_TRUE(log.contains("no settings application to open for " + link)) << c.desktop;
            EXPECT_FALSE(std::filesystem::exists(opened));
        }
    }
}
