// Bringing projects into the editor window: the open panel (answered by the test), the
// last project, a folder without a screen recording, folders handed over by the desktop,
// the busy refusal, the question while the project on screen exports, and what closing
// the window saves.

#include "editor/FFmpegEditorMedia.h"
#include "export/AudioMerger.h"
#include "models/AppState.h"
#include "platform/Alerts.h"
#include "platform/AnalyticsClient.h"
#include "platform/OpenPanel.h"
#include "platform/PreferencesStore.h"
#include "platform/SavePanel.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "ui/editor/EditorContent.h"
#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/editor/PreviewArea.h"
#include "ui/editor/PreviewCanvas.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/editor/export/ExportSheetView.h"
#include "ui/editor/toolbar/EditorToolbar.h"
#include "ui/kit/HoverButton.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tavren::test {
namespace {

// Notes the options of each run, then gives the present `answer`. Left unset it stands for a
// cancelled panel; once set it is not used up, so later runs give it again until the test changes
// it.
struct AnsweringPanel final : OpenPanel {
    std::optional<std::filesystem::path> answer;
    std::vector<OpenPanelOptions> runs;
    std::optional<std::filesystem::path> run(const OpenPanelOptions& options) override
    {
        runs.push_back(options);
        return answer;
    }
};

// Warnings and information go into one list in the order shown, so a count of `shown` covers both
// kinds but doesn't tell them apart.
struct NotedAlerts final : Alerts {
    std::vector<std::pair<std::string, std::string>> shown;
    void showWarning(const std::string& title, const std::string& message) override { shown.emplace_back(title, message); }
    void showInformation(const std::string& title, const std::string& message) override
    {
        shown.emplace_back(title, message);
    }
};

struct NotedSignals final : AnalyticsClient {
    std::vector<std::pair<std::string, SignalParameters>> sent;
    void configure(std::string) override {}
    void signal(std::string_view event, SignalParameters parameters) override
    {
        // The event name is copied into a string, since a view may not outlive the call.
        sent.emplace_back(std::string(event), std::move(parameters));
    }
};

void writeScreen(const std::filesystem::path& folder)
{
    // Twenty frames at 10 per second make a movie of two seconds, the length the export test later
    // expects of its file.
    std::filesystem::create_directories(folder);
    writeTestMovie(folder / "screen.mov", recordingMovie(320, 180, 10, 20));
}

// Unlike the open panel's double, this one uses its answers up from the front, one for each run.
// With none left it gives nullopt, as a cancelled panel does.
struct AnsweringSavePanel final : SavePanel {
    std::vector<std::filesystem::path> answers;
    std::optional<std::filesystem::path> run(const SavePanelOptions&) override
    {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::filesystem::path answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// The window's questions, answered by button name in turn.
struct ScriptedQuestions {
    struct Asked {
        QString title, message;
        QStringList buttons;
    };
    std::vector<Asked> asked;
    std::vector<QString> answers;
    int ask(const QString& title, const QString& message, const QStringList& buttons)
    {
        asked.push_back({title, message, buttons});
        // Without a script the last button is taken, which is Cancel in the export question, so an
        // unexpected question doesn't stop an export by itself.
        const QString answer = answers.empty() ? buttons.back() : answers.front();
        if (!answers.empty()) {
            answers.erase(answers.begin());
        }
        // An answer that names none of the buttons gives -1, as indexOf finds nothing.
        return int(buttons.indexOf(answer));
    }
};

// Holds each export in its sound step until the test lets it go, so that it certainly runs
// when another project arrives; then merges as the application does. A cancelled export
// leaves the hold at once.
struct SoundStepHold {
    // Guards `released` and `reached`, which the export's step and the test both touch.
    std::mutex mutex;
    // The _any variant is the one whose wait takes a stop token; a plain condition_variable would
    // leave a cancelled export waiting.
    std::condition_variable_any changed;
    bool released = false;
    int reached = 0;

    // Stays in force for later exports too, until hold() is called: a step that arrives after the
    // release passes straight through.
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Affects steps that have yet to pass the wait. Call it before the next export starts, or that
    // export may run through to its end.
    void hold()
    {
        std::lock_guard lock(mutex);
        released = false;
    }
    // The count grows over the whole test and is not reset by hold(), so a caller compares it with
    // an earlier reading instead of with a fixed number.
    int reachedCount()
    {
        std::lock_guard lock(mutex);
        return reached;
    }
};

// The hold is shared, not owned alone: the service makes its steps when it needs them, while the
// test steers them all through the one object it kept.
struct HeldSoundStep final : AudioMergeStep {
    std::shared_ptr<SoundStepHold> hold;
    explicit HeldSoundStep(std::shared_ptr<SoundStepHold> held) : hold(std::move(held)) {}
    std::filesystem::path mergeAudio(const std::filesystem::path& video, const std::filesystem::path& systemAudio,
                                     const std::optional<std::filesystem::path>& microphone,
                                     const std::optional<ClickSound>& clickSound,
                                     const ExportTimelineCalculator& timeline, const std::filesystem::path& output,
                                     std::stop_token cancellation) override
    {
        {
            // The inner block drops the lock before the merge. Otherwise reachedCount(), which the
            // test polls, would block for as long as the merge runs.
            std::unique_lock lock(hold->mutex);
            // Counted before the wait, so that a higher count tells the test the export has
            // arrived here and is held, or about to be.
            ++hold->reached;
            // Returns once released or once a stop is requested. The result isn't looked at,
            // because the merge below gets the same token and meets the cancellation itself.
            hold->changed.wait(lock, cancellation, [this] { return hold->released; });
        }
        return AudioMerger().mergeAudio(video, systemAudio, microphone, clickSound, timeline, output, cancellation);
    }
};

// The application's export options, with each export's sound step held by `hold`.
ExportServiceOptions exportsHeldIn(const std::shared_ptr<SoundStepHold>& hold)
{
    ExportServiceOptions options;
    // The lambda keeps its own shared_ptr, so the hold lives as long as the options do, even past
    // the caller's.
    options.audioMerger = [hold] { return std::make_unique<HeldSoundStep>(hold); };
    return options;
}

// The window controller with its surroundings replaced by doubles that the test reads and steers.
// The order of the members matters: the controller is given pointers to those above it, so they
// must be built before it and, as members go in reverse order, outlive it.
struct Shell {
    TempDir home;
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    AnsweringPanel panel;
    NotedAlerts alerts;
    NotedSignals usage;
    AnsweringSavePanel savePanel;
    ScriptedQuestions questions;
    // Must stand above the controller, whose initializer copies this pointer into the export
    // options. It starts unreleased, so the first export is held without a call to hold().
    std::shared_ptr<SoundStepHold> soundStep = std::make_shared<SoundStepHold>();
    bool busy = false;
    int beeps = 0;
    int recordingInterfaceHidden = 0;
    EditorWindowController controller{EditorWindowServices{
        .appState = &appState,
        .preferences = &preferences,
        .openPanel = &panel,
        .alerts = &alerts,
        .analytics = &usage,
        .editorServices =
            [] {
                // The real media layer is used, so projects are truly read from their movies and
                // loading takes time; tests wait for loadedFolder() before they use the view
                // model.
                EditorServices services;
                services.media = std::make_shared<FFmpegEditorMedia>();
                return services;
            },
        .projectsFolder = [this] { return home / "Tavren Projects"; },
        .isRecordingBusy = [this] { return busy; },
        .beep = [this] { ++beeps; },
        .savePanel = &savePanel,
        .ask = [this](const QString& title, const QString& message, const QStringList& buttons,
                      QWidget*) { return questions.ask(title, message, buttons); },
        .exportOptions = exportsHeldIn(soundStep)}};
    // Counts the windowShowing signals, at which the recording interface would be hidden.
    const QMetaObject::Connection noting = QObject::connect(
        &controller, &EditorWindowController::windowShowing, [this] { ++recordingInterfaceHidden; });

    // Null as long as there is no window. Read it anew after another project opens, since the
    // editor is replaced then.
    ProjectEditor* projectEditor() const
    {
        return controller.editorWindow() ? controller.editorWindow()->root()->projectEditor() : nullptr;
    }
    bool loadedFolder(const std::filesystem::path& folder) const
    {
        // The pointer is tested first, so this can be polled from before the window exists.
        // Comparing the folder matters when projects change: the old one is still loaded and would
        // otherwise end the wait too early.
        return projectEditor() && projectEditor()->folder() == folder && projectEditor()->viewModel()->project().isLoaded;
    }
};

TEST(EditorWindowOpening, OpenPanelStartsInTheProjectsFolderAndOpensTheChoiceInTheWindow)
{
    Shell shell;
    const std::filesystem::path project = shell.home / "Demo.tavren";
    writeScreen(project);

    // No answer is set yet, so this run is a cancelled one; the options are checked on it.
    shell.controller.showOpenProjectPanel();
    ASSERT_EQ(shell.panel.runs.size(), 1U);
    EXPECT_EQ(shell.panel.runs[0].directory, shell.home / "Tavren Projects");
    EXPECT_EQ(shell.panel.runs[0].message, "Select a Tavren project (.tavren)");
    EXPECT_EQ(shell.panel.runs[0].prompt, "Open");
    EXPECT_TRUE(shell.panel.runs[0].canChooseDirectories);
    EXPECT_EQ(shell.panel.runs[0].packageExtension, ".tavren") << "projects are chosen whole, never gone into";
    EXPECT_FALSE(shell.controller.editorWindow()) << "cancelled: nothing opens";

    shell.panel.answer = project;
    shell.controller.showOpenProjectPanel("menu");
    ASSERT_TRUE(shell.controller.editorWindow());
    EXPECT_EQ(shell.controller.editorWindow()->windowTitle(), "Demo \u2014 Tavren");
    EXPECT_TRUE(shell.appState.isEditorVisible());
    EXPECT_EQ(shell.recordingInterfaceHidden, 1);
    // The path is stored as soon as the project opens, before loading has ended; openLastProject()
    // reads the same key.
    EXPECT_EQ(shell.preferences.string(AppState::lastProjectPathKey), project.string());
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(project); }));
    EXPECT_EQ(shell.controller.editorViewModel(), shell.projectEditor()->viewModel().get());
    EXPECT_EQ(shell.projectEditor()->content()->previewArea()->face(), PreviewAreaFace::canvas);
    // One signal after two runs of the panel: the cancelled run sent nothing.
    ASSERT_EQ(shell.usage.sent.size(), 1U);
    EXPECT_EQ(shell.usage.sent[0].first, "project_opened");
    EXPECT_EQ(shell.usage.sent[0].second, (SignalParameters{{"source", "menu"}}));
}

TEST(EditorWindowOpening, ThePreviewEasesToItsPlaceWhenTheWindowChangesSize)
{
    Shell shell;
    const std::filesystem::path project = shell.home / "Demo.tavren";
    writeScreen(project);
    ASSERT_TRUE(shell.controller.openProject(project));
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(project); }));
    PreviewArea* area = shell.projectEditor()->content()->previewArea();
    ASSERT_TRUE(area->canvas());
    // The first layout has to settle before the resize. Otherwise the difference looked for below
    // could be left over from opening the window.
    ASSERT_TRUE(spinUntil([&] { return area->canvas()->geometry() == area->fittedCanvasRect(); }));

    EditorWindow* window = shell.controller.editorWindow();
    window->resize(window->width() + 300, window->height() + 200);
    // This needs a moment at which the canvas is away from its new place. A canvas that jumped
    // there within the resize would never show one, and the wait would time out.
    ASSERT_TRUE(spinUntil([&] { return area->canvas()->geometry() != area->fittedCanvasRect(); }, std::chrono::seconds(5)))
        << "the canvas leaves its place gradually";
    EXPECT_TRUE(spinUntil([&] { return area->canvas()->geometry() == area->fittedCanvasRect(); }));
}

TEST(EditorWindowOpening, OpenLastUsesTheStoredFolderOrFallsBackToThePanel)
{
    Shell shell;
    const std::filesystem::path project = shell.home / "Last.tavren";
    writeScreen(project);

    // Nothing is stored yet and the panel has no answer, so the panel runs once and no project
    // opens.
    shell.controller.openLastProject();
    EXPECT_EQ(shell.panel.runs.size(), 1U) << "no last project: the panel";

    shell.preferences.set(AppState::lastProjectPathKey, project.string());
    shell.controller.openLastProject();
    // Still one run: the stored folder was opened without asking.
    EXPECT_EQ(shell.panel.runs.size(), 1U);
    EXPECT_EQ(shell.appState.currentProjectURL(), project);
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(project); }));
    EXPECT_TRUE(shell.usage.sent.empty()) << "opening the last project directly sends nothing";

    // A last project that no longer exists counts as none.
    shell.preferences.set(AppState::lastProjectPathKey, (shell.home / "Gone.tavren").string());
    // The panel's count going from 1 to 2 shows the fallback; the key is set, but its folder was
    // never made.
    shell.controller.openLastProject();
    EXPECT_EQ(shell.panel.runs.size(), 2U);
}

TEST(EditorWindowOpening, FolderWithoutScreenRecordingIsAnInvalidProjectAndChangesNothing)
{
    Shell shell;
    const std::filesystem::path good = shell.home / "Good.tavren";
    writeScreen(good);
    ASSERT_TRUE(shell.controller.openProject(good));
    // This folder has the right extension and lacks the movie; the plain folder further down is
    // the opposite case. Both conditions must hold for a project.
    const std::filesystem::path empty = shell.home / "Empty.tavren";
    std::filesystem::create_directories(empty);

    // A source is given on purpose: had the project opened, a signal would have been sent, so the
    // empty list below shows that refusals aren't counted.
    EXPECT_FALSE(shell.controller.openProject(empty, "menu"));
    ASSERT_EQ(shell.alerts.shown.size(), 1U);
    EXPECT_EQ(shell.alerts.shown[0].first, "Invalid Project");
    EXPECT_EQ(shell.alerts.shown[0].second,
              "\"Empty.tavren\" is not a Tavren project, or its screen recording is missing.");
    EXPECT_EQ(shell.appState.currentProjectURL(), good);
    EXPECT_TRUE(shell.usage.sent.empty());

    // A folder of the user's that merely holds a screen.mov is not a project either: the
    // editor would write its edits into it.
    const std::filesystem::path plain = shell.home / "Movies";
    writeScreen(plain);
    EXPECT_FALSE(shell.controller.openProject(plain));
    ASSERT_EQ(shell.alerts.shown.size(), 2U);
    EXPECT_EQ(shell.alerts.shown[1].first, "Invalid Project");
    EXPECT_EQ(shell.appState.currentProjectURL(), good);
    EXPECT_FALSE(std::filesystem::exists(plain / "editor-state.json"));
}

TEST(EditorWindowOpening, HandedOverFoldersOpenOnlyTheFirstAndOnlyWithTheExtension)
{
    Shell shell;
    const std::filesystem::path first = shell.home / "First.tavren";
    const std::filesystem::path second = shell.home / "Second.tavren";
    const std::filesystem::path plain = shell.home / "Plain";
    writeScreen(first);
    writeScreen(second);
    writeScreen(plain);

    shell.controller.openHandedOver({plain, first});
    // Runs whatever the call may have queued, so that an opening put off to the event loop would
    // show before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell.controller.editorWindow()) << "a first item without the extension stops it all";

    shell.controller.openHandedOver({first, second});
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(first); }));
    // Two folders were handed over and one signal was sent, so the second folder was passed over.
    ASSERT_EQ(shell.usage.sent.size(), 1U);
    EXPECT_EQ(shell.usage.sent[0].second, (SignalParameters{{"source", "file"}}));

    // Another project replaces the first in the same window, with a view model of its own.
    EditorWindow* window = shell.controller.editorWindow();
    // A weak pointer, because a shared one held here would keep the old view model alive and spoil
    // the check that it goes.
    const std::weak_ptr<EditorViewModel> firstModel = shell.projectEditor()->viewModel();
    shell.controller.openHandedOver({second});
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(second); }));
    EXPECT_EQ(shell.controller.editorWindow(), window);
    EXPECT_EQ(window->windowTitle(), "Second \u2014 Tavren") << "the title follows the project on screen";
    EXPECT_TRUE(firstModel.expired()) << "the first project's editor is gone with its view model";
    EXPECT_EQ(shell.controller.editorViewModel(), shell.projectEditor()->viewModel().get());
}

TEST(EditorWindowOpening, AnotherProjectWhileExportingAsksAndTheExportGoesOnUnlessStopped)
{
    Shell shell;
    const std::filesystem::path first = shell.home / "First.tavren";
    const std::filesystem::path second = shell.home / "Second.tavren";
    writeScreen(first);
    writeScreen(second);
    const std::filesystem::path kept = shell.home / "kept.mp4";
    const std::filesystem::path stopped = shell.home / "stopped.mp4";
    // Used up in the order of the exports: the first writes to `kept`, the second is meant for
    // `stopped`.
    shell.savePanel.answers = {kept, stopped};
    // Waits for the project, starts its export and returns once the sound step is reached. The
    // QPointer turns null when the sheet is deleted, which lets the test watch for its end. ASSERT
    // macros need a void function, so failures here are EXPECTs and the caller asserts on the
    // sheet.
    const auto startExport = [&](const std::filesystem::path& folder) -> QPointer<ExportSheetView> {
        EXPECT_TRUE(spinUntil([&] { return shell.loadedFolder(folder); }));
        shell.controller.requestExport();
        QPointer<ExportSheetView> sheet = shell.controller.toolbar()->exportSheet();
        if (!sheet) {
            return sheet;
        }
        // Read before the export starts. The second export finds the count at 1 from the first and
        // has to see it pass that.
        const int reached = shell.soundStep->reachedCount();
        sheet->chooseDestinationAndExport();
        EXPECT_TRUE(spinUntil([&] { return shell.soundStep->reachedCount() > reached; }, std::chrono::seconds(120)))
            << "the export reaches its sound step";
        return sheet;
    };

    shell.controller.openHandedOver({first});
    QPointer<ExportSheetView> sheet = startExport(first);
    ASSERT_TRUE(sheet && sheet->isExporting());

    // Cancel: the project on screen and its export stay.
    shell.questions.answers = {"Cancel"};
    shell.controller.openHandedOver({second});
    // A handed-over folder may be dealt with after the call returns, so the question is waited
    // for.
    ASSERT_TRUE(spinUntil([&] { return shell.questions.asked.size() == 1; }));
    // Refers into a vector that the next question may reallocate, so it must not be used after
    // that.
    const ScriptedQuestions::Asked& question = shell.questions.asked[0];
    EXPECT_EQ(question.title, "Open another project while exporting?");
    EXPECT_EQ(question.message, "The export goes on and its file is saved. If you stop it, its file won't be saved.");
    EXPECT_EQ(question.buttons, (QStringList{"Keep Exporting", "Stop Exporting", "Cancel"}));
    // Gives an opening that was wrongly queued the chance to happen, so that the checks below
    // would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.appState.currentProjectURL(), first);
    EXPECT_TRUE(sheet && sheet->isExporting());

    // Keep Exporting: the other project opens while the export runs on to a playable file.
    shell.questions.answers = {"Keep Exporting"};
    shell.controller.openHandedOver({second});
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(second); }));
    EXPECT_EQ(shell.questions.asked.size(), 2U);
    ASSERT_TRUE(sheet);
    // The export is still held in its sound step here, so it can't have finished: the sheet has
    // outlasted the change of project with its work under way.
    EXPECT_TRUE(sheet->isExporting());
    EXPECT_TRUE(sheet->session().isRunning());
    shell.soundStep->release();
    // The sheet could be deleted while the loop spins, so each pass tests the pointer before using
    // it.
    ASSERT_TRUE(spinUntil([&] { return sheet && sheet->face() == ExportSheetFace::completion; },
                          std::chrono::seconds(120)))
        << (sheet ? sheet->messageLabel()->text().toStdString() : "the sheet went");
    // The whole two seconds decode.
    const std::string decoded = runFfprobe("-v error -select_streams v:0 -count_frames -show_entries "
                                           "stream=nb_read_frames,r_frame_rate -of csv=p=0",
                                           kept);
    int frames = 0, rate = 0;
    // ffprobe prints the rate as a fraction and then the frames: "30/1,60" would give rate 30 and
    // 60 frames, which is 2 * 30. The rate is read from the file, so the check doesn't depend on
    // the export's default.
    ASSERT_EQ(std::sscanf(decoded.c_str(), "%d/1,%d", &rate, &frames), 2) << decoded;
    EXPECT_EQ(frames, 2 * rate) << decoded;
    sheet->dismiss();
    ASSERT_TRUE(spinUntil([&] {
        // Delivers pending deleteLater requests, which processing ordinary events may leave
        // standing; without it the wait for the sheet's end could time out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.isNull();
    }));

    // Stop Exporting, on the open panel's road: the export ends without a file.
    shell.soundStep->hold();
    // The step was released for the first export, so it had to be held again before this one
    // starts. This export takes `stopped` as its destination.
    sheet = startExport(second);
    ASSERT_TRUE(sheet && sheet->isExporting());
    shell.questions.answers = {"Stop Exporting"};
    shell.panel.answer = first;
    shell.controller.showOpenProjectPanel();
    // Checked without a wait: on this road the question is asked before the call returns.
    EXPECT_EQ(shell.questions.asked.size(), 3U);
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(first); }));
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.isNull();
    })) << "the stopped export's sheet goes once its road has ended";
    // The step was not released this time. The export left it through its cancellation, and
    // nothing may remain at the chosen path.
    EXPECT_FALSE(std::filesystem::exists(stopped));
}

TEST(EditorWindowOpening, NothingOpensWhileARecordingIsBusy)
{
    Shell shell;
    const std::filesystem::path project = shell.home / "Busy.tavren";
    writeScreen(project);
    // The controller asks through a callback that reads this flag at the time of the call, so
    // setting it after construction is enough.
    shell.busy = true;
    EXPECT_FALSE(shell.controller.openProject(project));
    // The refusal is a single beep, with no window made and no current project set.
    EXPECT_EQ(shell.beeps, 1);
    EXPECT_FALSE(shell.controller.editorWindow());
    EXPECT_FALSE(shell.appState.currentProjectURL());
}

TEST(EditorWindowOpening, WelcomeFaceOpensThePanelWithoutSource)
{
    Shell shell;
    shell.controller.showEditorWindow();
    ASSERT_TRUE(shell.controller.editorWindow());
    WelcomeView* welcome = shell.controller.editorWindow()->root()->welcomeView();
    // Shown without a project, the window has the welcome view as its face; the click below goes
    // through this pointer.
    ASSERT_TRUE(welcome);
    EXPECT_EQ(shell.controller.editorWindow()->windowTitle(), "Tavren");
    const std::filesystem::path project = shell.home / "Welcome.tavren";
    writeScreen(project);
    shell.panel.answer = project;
    welcome->openProjectButton()->click();
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(project); }));
    // The project did open, so an empty list means that the welcome button passes no source on.
    EXPECT_TRUE(shell.usage.sent.empty());
}

TEST(EditorWindowOpening, ClosingSavesTheEditsAndADeletedProjectGetsNothingWritten)
{
    Shell shell;
    const std::filesystem::path project = shell.home / "Kept.tavren";
    writeScreen(project);
    ASSERT_TRUE(shell.controller.openProject(project));
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(project); }));
    // Opening may already have written this file. With it gone, finding it after the close proves
    // that closing wrote it; if it was not there, remove() does nothing.
    std::filesystem::remove(project / "editor-state.json");
    const std::weak_ptr<EditorViewModel> model = shell.projectEditor()->viewModel();
    shell.controller.closeEditorWindow();
    // The window is deleted later rather than within the close, so its deletion is carried out
    // here before the weak pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(std::filesystem::exists(project / "editor-state.json")) << "closing saves";
    EXPECT_FALSE(shell.appState.isEditorVisible());
    EXPECT_FALSE(shell.controller.editorViewModel());
    EXPECT_TRUE(model.expired()) << "the view model is let go with the window";

    shell.controller.openProject(project);
    ASSERT_TRUE(spinUntil([&] { return shell.loadedFolder(project); }));
    // The folder goes while its project is loaded and the window is open, so the save on closing
    // has nowhere to write.
    std::filesystem::remove_all(project);
    shell.controller.closeEditorWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(std::filesystem::exists(project)) << "saving never makes the deleted folder again";
}

} // namespace
} // namespace tavren::test
