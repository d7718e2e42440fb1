#pragma once
// A recording manager on the real recorders, probes and input of the test session, for the
// tests that record, open and export whole projects; and the editor's opening and export
// as those tests drive them.

#include "SessionInput.h"
#include "app/SystemCapture.h"
#include "capture/PermissionsManager.h"
#include "editor/EditorExportProject.h"
#include "editor/EditorViewModel.h"
#include "export/ExportService.h"
#include "models/AppState.h"
#include "platform/AnalyticsClient.h"
#include "platform/Date.h"
#include "platform/PreferencesStore.h"
#include "platform/Workspace.h"
#include "platform/privacy/PrivacyAccess.h"
#include "recording/CaptureRecorders.h"
#include "recording/RecordingDisplays.h"
#include "recording/RecordingManager.h"
#include "support/MediaFixtures.h"
#include "support/XdoTool.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavren::test {

// The real probes, except that the test camera stands in for a camera device.
class TestCameraPrivacy final : public PrivacyAccess {
public:
    ShareableContent probeScreen() override { return system_.probeScreen(); }
    AuthorizationStatus authorizationStatus(CaptureMediaType type) override
    {
        return type == CaptureMediaType::video ? AuthorizationStatus::authorized : system_.authorizationStatus(type);
    }
    void requestAccess(CaptureMediaType) override {}
    bool isTrustedForAccessibility() override { return system_.isTrustedForAccessibility(); }

private:
    LinuxPrivacyAccess system_;
};

class NoWorkspace final : public Workspace {
public:
    bool openURL(const std::string&) override { return true; }
};

class DroppedSignals final : public AnalyticsClient {
public:
    void configure(std::string) override {}
    void signal(std::string_view, SignalParameters) override {}
};

inline bool finishWithin(MainTask<> task, int milliseconds)
{
    waitUntil([&] { return task.isDone(); }, milliseconds);
    if (!task.isDone()) {
        return false;
    }
    task.result();
    return true;
}

inline double videoSeconds(const std::filesystem::path& movie)
{
    return std::stod(runFfprobe("-select_streams v:0 -show_entries stream=duration -of csv=p=0", movie));
}

// Saves its projects in folder/Projects and records at `frameRate`; the screen is read
// through `screenBackend` when one is given. The caller chooses the sources in appState.
struct SessionRecorder {
    SessionRecorder(const std::filesystem::path& folder, int frameRate, ScreenCaptureBackend* screenBackend = nullptr)
    {
        preferences.set(RecordingManager::projectsPathKey, (folder / "Projects").string());
        preferences.set(RecordingManager::recordingFPSKey, std::int64_t{frameRate});
        manager = capture.makeRecordingManager({session.input(), session.mouseTracker(), session.keyboardTracker(),
                                                permissions, *privacy, appState, preferences, analytics, nullptr,
                                                screenBackend});
    }

    // Seconds since the instant every file starts at.
    double recordingSeconds() const
    {
        return Date::now().secondsSinceReferenceDate - manager->recordingStartTime()->secondsSinceReferenceDate;
    }
    void waitUntilRecorded(double seconds) const
    {
        waitUntil([&] { return recordingSeconds() >= seconds; }, 20000 + static_cast<int>(seconds * 1000));
    }

    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    std::shared_ptr<TestCameraPrivacy> privacy = std::make_shared<TestCameraPrivacy>();
    PermissionsManager permissions{privacy, std::make_shared<NoWorkspace>(), appState};
    DroppedSignals analytics;
    SessionInput session{preferences};
    SystemCapture capture;
    std::unique_ptr<RecordingManager> manager;
};

// The editor's view model with its usage signals dropped.
struct SessionEditor {
    static EditorServices servicesWith(AnalyticsClient& analytics)
    {
        EditorServices services;
        services.analytics = &analytics;
        return services;
    }

    DroppedSignals analytics;
    EditorViewModel model{servicesWith(analytics)};
};

// Opens the folder in a view model as the editor does; false when it does not load.
inline bool openInEditor(EditorViewModel& editor, const std::filesystem::path& project)
{
    bool loaded = false;
    editor.loadProject(project, [&loaded] { loaded = true; });
    waitUntil([&] { return loaded; }, 60000);
    return editor.project().isLoaded;
}

// Exports the view model's project to `movie` as MP4; the result.
inline ExportResult exportProject(const EditorViewModel& editor, AnalyticsClient& analytics,
                                  const std::filesystem::path& movie, MP4OutputSize size = MP4OutputSize::source,
                                  ExportFrameRate rate = ExportFrameRate::fps60)
{
    ExportSettings settings;
    settings.mp4OutputSize = size;
    settings.mp4FrameRate = rate;
    ExportServiceOptions options;
    options.analytics = &analytics;
    ExportService exporter(options);
    std::optional<ExportResult> exported;
    exporter.exportProject(makeExportProject(editor), settings, movie, [&](const ExportResult& r) { exported = r; });
    EXPECT_TRUE(waitUntil([&] { return exported && !exporter.isRunning(); }, 240000));
    return exported.value_or(ExportResult{{}, std::make_exception_ptr(std::runtime_error("the export never ended"))});
}

// Runs this test program again as a child that runs only `childTest`, with `environment`
// added to its own, and kills it (SIGKILL) as soon as it writes `cue` to its output, which
// goes to `output` when given. The child records, so it runs on the X display as the
// whole-road tests do, however this program was started.
inline void killChildAtCue(const QString& childTest, const std::map<QString, QString>& environment,
                           const std::string& cue, std::string* output = nullptr)
{
    QProcess child;
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    childEnvironment.insert("TAVREN_TEST_APP", "xcb");
    for (const auto& [name, value] : environment) {
        childEnvironment.insert(name, value);
    }
    child.setProcessEnvironment(childEnvironment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + childTest});
    ASSERT_TRUE(child.waitForStarted());
    std::string said;
    while (said.find(cue) == std::string::npos) {
        ASSERT_TRUE(child.waitForReadyRead(120'000)) << "the child stopped: " << said;
        said += child.readAllStandardOutput().toStdString();
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    if (output) {
        *output = said;
    }
}

// The one project folder in `projects`.
inline std::filesystem::path onlyProject(const std::filesystem::path& projects)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(projects)) {
        found.push_back(entry.path());
    }
    EXPECT_EQ(found.size(), 1U);
    return found.empty() ? projects : found[0];
}

} // namespace tavren::test
