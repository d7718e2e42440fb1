#pragma once
// The built application as a person starts it: its own process with a temporary home and
// configuration folder, the preferences a test gives, and the test hooks folder through
// which dialogs are answered and permission probes are given (see ui/kit/TestHooks.h).
// Windows are found as the desktop sees them (xdotool, EWMH); input comes from xdotool.

#include <QProcess>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tavren::test {

class TempDir;

// The application binary CMake built.
std::filesystem::path applicationBinary();

class AppProcess {
public:
    struct Options {
        nlohmann::json preferences = nlohmann::json::object();   // preferences.json as written
        std::optional<nlohmann::json> answers{};                  // answers.json of the hooks
        std::optional<nlohmann::json> permissions{};              // permissions.json of the hooks
        QStringList arguments{};
        // Another process of the same session (same home, configuration and hooks): for
        // second launches.
        const AppProcess* sessionOf = nullptr;
        // TMPDIR of the process, where its staging and scratch files go; unset: the test's own.
        std::optional<std::filesystem::path> temporaryFolder{};
        // The folder the process starts in, as a terminal's; unset: the test's own.
        std::optional<std::filesystem::path> workingDirectory{};
        // Without the test hooks: the real file dialogs and alerts, which the test drives
        // with keys and the mouse, and the real permission probes.
        bool realDialogs = false;
    };

    explicit AppProcess(Options options);
    ~AppProcess();   // stops the process when it still runs
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    void start();
    qint64 pid() const;
    bool isRunning() const;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path configHome() const { return home_ / ".config"; }
    std::filesystem::path preferencesFile() const { return configHome() / "tavren" / "preferences.json"; }
    const std::filesystem::path& hooks() const { return hooks_; }

    // Rewrites answers.json (the application reads it at each dialog).
    void setAnswers(const nlohmann::json& answers) const;
    // Rewrites permissions.json (the application reads it at each permission check).
    void setPermissions(const nlohmann::json& permissions) const;
    // The dialogs shown so far, one JSON object each.
    std::vector<nlohmann::json> dialogs() const;

    // The first of this process's windows that `xdotool search` finds with `arguments`
    // (for example {"--name", "^Tavren - Permissions$"}), waiting for it; none on timeout.
    std::optional<unsigned long> waitForWindow(const QStringList& arguments, int timeoutMs = 20000) const;
    // This process's mapped windows matching `arguments` now.
    std::vector<unsigned long> windows(const QStringList& arguments = {"--name", ""}) const;

    // Sends a signal (SIGTERM by default).
    void sendSignal(int signal = 15) const;
    // Waits for the end of the process; its exit code, none when it did not end in time
    // or crashed.
    std::optional<int> waitForExit(int timeoutMs = 60000);
    // What the process (and earlier ones of the session) wrote to standard error.
    QString standardError() const;

private:
    Options options_;
    std::shared_ptr<TempDir> session_;
    std::filesystem::path home_;
    std::filesystem::path hooks_;
    std::unique_ptr<QProcess> process_;
};

} // namespace tavren::test
