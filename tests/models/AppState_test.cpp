/*
 * Checks which settings AppState keeps in a PreferencesStore, how it reads them back, and when its
 * setters send change signals. A typical test fills a store, builds the state on it, then attaches
 * an Announcements recorder, so what happens during construction stays out of the recorded names.
 * After calling setters, the test compares three things: the state's fields, gathered by stored(),
 * the names taken from the recorder, and the content of the store. Writing and announcing are
 * separate rules here: assigning an equal value again rewrites a stored field but sends no signal.
 * The final test replaces the in-memory store with a file to show that choices outlive both
 * objects.
 */
#include "models/AppState.h"
#include "platform/FilePreferencesStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace tavren;

namespace {

using Values = PreferencesStore::Values;
using Mode = AppState::SystemAudioMode;

// The seven stored fields at once.
struct Stored {
    // The initialisers in this struct are the expected first-launch values, so Stored{} serves as
    // the expectation for a fresh state and for a reset one. If an initial value of AppState
    // changes, it has to change here too. The tests also fill the struct by position, so the
    // member order matters.
    std::optional<std::string> microphone;
    std::optional<std::string> camera;
    bool microphoneOn = true;
    bool cameraOn = false;
    bool systemAudioOn = true;
    Mode mode = Mode::all;
    std::string resolution = "720p";

    // The defaulted comparison covers whichever members the struct has, so a field added here
    // takes part in the checks without further code, provided stored() fills it.
    bool operator==(const Stored&) const = default;
};

// Takes a snapshot through the getters, so that one comparison covers the whole group and a test
// also notices a field that changed when it should not have.
Stored stored(const AppState& state)
{
    // The list is matched to the members by position. Microphone and camera are both optional
    // strings and the three switches are all bool, so swapping two of the same type would still
    // compile and would compare the wrong fields.
    return {state.selectedMicrophoneID(), state.selectedCameraID(),   state.isMicrophoneEnabled(),
            state.isCameraEnabled(),      state.isSystemAudioEnabled(), state.systemAudioMode(),
            state.cameraResolution()};
}

// Records the name of every change signal a state sends, in order.
class Announcements {
public:
    // Connects one recording lambda to each signal in the table. The recorder lives in the thread
    // that created it, and the tests use the state in that same thread, so Qt calls the lambda
    // directly: a name is in the list by the time the setter returns, and no event loop has to
    // run.
    explicit Announcements(AppState& state)
    {
        // The text of a stored field must equal its preference key, because the test of stored
        // fields compares the announced name with the key it looks up. A signal that is not in
        // this table goes unnoticed by the tests.
        const std::pair<const char*, void (AppState::*)()> changes[] = {
            {"isRecording", &AppState::isRecordingChanged},
            {"isPaused", &AppState::isPausedChanged},
            {"recordingDuration", &AppState::recordingDurationChanged},
            {"recordingWarning", &AppState::recordingWarningChanged},
            {"selectedSource", &AppState::selectedSourceChanged},
            {"selectedDisplayID", &AppState::selectedDisplayIDChanged},
            {"selectedWindowID", &AppState::selectedWindowIDChanged},
            {"selectedArea", &AppState::selectedAreaChanged},
            {"selectedMicrophoneID", &AppState::selectedMicrophoneIDChanged},
            {"selectedCameraID", &AppState::selectedCameraIDChanged},
            {"isMicrophoneEnabled", &AppState::isMicrophoneEnabledChanged},
            {"isCameraEnabled", &AppState::isCameraEnabledChanged},
            {"isSystemAudioEnabled", &AppState::isSystemAudioEnabledChanged},
            {"systemAudioMode", &AppState::systemAudioModeChanged},
            {"cameraResolution", &AppState::cameraResolutionChanged},
            {"microphoneLevel", &AppState::microphoneLevelChanged},
            {"isEditorVisible", &AppState::isEditorVisibleChanged},
            {"currentProjectURL", &AppState::currentProjectURLChanged},
            {"justRecordedProjectURL", &AppState::justRecordedProjectURLChanged},
            {"hasScreenRecordingPermission", &AppState::hasScreenRecordingPermissionChanged},
            {"hasMicrophonePermission", &AppState::hasMicrophonePermissionChanged},
            {"hasCameraPermission", &AppState::hasCameraPermissionChanged},
            {"hasAccessibilityPermission", &AppState::hasAccessibilityPermissionChanged},
            {"hasCompletedOnboarding", &AppState::hasCompletedOnboardingChanged},
        };
        for (const auto& [name, signal] : changes) {
            // The capture copies the pointer to the string literal, which lives as long as the
            // program. The table itself ends with the constructor, so a reference into it would
            // dangle when a signal arrives later.
            QObject::connect(&state, signal, &receiver_, [this, name = name] { names_.push_back(name); });
        }
    }
    // Hands over the names and leaves an empty list behind, so the next check sees just the
    // signals sent since this call.
    std::vector<std::string> take() { return std::exchange(names_, {}); }

private:
    // Serves as the context object of the connections. Qt drops them when it is destroyed, so no
    // signal reaches a recorder that has gone. As a QObject it cannot be copied, which also keeps
    // the recorder from being copied away from the address the lambdas hold.
    QObject receiver_;
    std::vector<std::string> names_;
};

using Names = std::vector<std::string>;

} // namespace

TEST(AppState, FirstLaunchHasInitialValuesAndStoresNothing)
{
    InMemoryPreferencesStore store;
    AppState state(store);
    EXPECT_EQ(stored(state), Stored{});
    // Initial values must not be written merely because a state was built; a key that is absent
    // stays absent until something is assigned.
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(state.isRecording() || state.isPaused() || state.isEditorVisible() || state.hasCompletedOnboarding());
    EXPECT_FALSE(state.hasScreenRecordingPermission() || state.hasMicrophonePermission()
                 || state.hasCameraPermission() || state.hasAccessibilityPermission());
    EXPECT_EQ(state.recordingDuration(), 0);
    EXPECT_EQ(state.microphoneLevel(), 0);
    EXPECT_FALSE(state.recordingWarning() || state.selectedSource() || state.selectedDisplayID()
                 || state.selectedWindowID() || state.selectedArea() || state.currentProjectURL()
                 || state.justRecordedProjectURL());
    // The last project comes from the stored path rather than from a field of the state, so an
    // empty store gives none.
    EXPECT_FALSE(state.lastProjectURL());
}

TEST(AppState, LoadSettingsReadsTheStoredPreferences)
{
    // An empty expected column means Stored{}, the initial values, and an empty last column means
    // a store without keys.
    struct Case {
        const char* name;
        Values before;
        Stored expected;
        Values after; // what the store holds once the state is made
    };
    // The last column shows what loading does to the store. Unusable text or a wrong type leaves
    // the initial value in force but keeps the stored entry: the number 1080.0 under
    // "cameraResolution" gives "720p" in the state and is still 1080.0 in the store. The device
    // identifiers differ: the number 3 under "selectedCameraID" is removed.
    const Case cases[] = {
        {"every key stored",
         {{"selectedMicrophoneID", std::string("mic-1")}, {"selectedCameraID", std::string("cam-1")},
          {"isMicrophoneEnabled", false}, {"isCameraEnabled", true}, {"isSystemAudioEnabled", false},
          {"systemAudioMode", std::string("none")}, {"cameraResolution", std::string("4K")}},
         {"mic-1", "cam-1", false, true, false, Mode::none, "4K"},
         {{"selectedMicrophoneID", std::string("mic-1")}, {"selectedCameraID", std::string("cam-1")},
          {"isMicrophoneEnabled", false}, {"isCameraEnabled", true}, {"isSystemAudioEnabled", false},
          {"systemAudioMode", std::string("none")}, {"cameraResolution", std::string("4K")}}},
        {"an unknown audio mode leaves all and keeps its text",
         {{"systemAudioMode", std::string("None")}},
         {},
         {{"systemAudioMode", std::string("None")}}},
        {"any resolution text is taken unchanged",
         {{"cameraResolution", std::string("8K please")}},
         {std::nullopt, std::nullopt, true, false, true, Mode::all, "8K please"},
         {{"cameraResolution", std::string("8K please")}}},
        {"values of another type count as absent",
         {{"isMicrophoneEnabled", std::string("false")}, {"isCameraEnabled", std::int64_t{1}},
          {"systemAudioMode", PreferenceData{'n'}}, {"cameraResolution", 1080.0}},
         {},
         {{"isMicrophoneEnabled", std::string("false")}, {"isCameraEnabled", std::int64_t{1}},
          {"systemAudioMode", PreferenceData{'n'}}, {"cameraResolution", 1080.0}}},
        {"a device identifier of another type is removed with the choice",
         {{"selectedCameraID", std::int64_t{3}}},
         {},
         {}},
        {"stored values equal to the initial ones are stored again",
         {{"isMicrophoneEnabled", true}, {"systemAudioMode", std::string("all")}},
         {},
         {{"isMicrophoneEnabled", true}, {"systemAudioMode", std::string("all")}}},
    };
    for (const auto& c : cases) {
        InMemoryPreferencesStore store(c.before);
        // Construction does the loading, so both checks can follow without another call.
        AppState state(store);
        EXPECT_EQ(stored(state), c.expected) << c.name;
        EXPECT_EQ(store.values(), c.after) << c.name;
    }
}

TEST(AppState, StoredFieldsWriteAtEveryAssignmentAndAnnounceOnlyChanges)
{
    struct Case {
        const char* key;
        // Assigns the value a fresh state already holds. The two device rows do nothing here,
        // since their initial value is no choice at all.
        std::function<void(AppState&)> assignCurrent;
        std::function<void(AppState&)> assignNew;
        PreferenceValue storedNew;
    };
    const Case cases[] = {
        {"isMicrophoneEnabled", [](AppState& s) { s.setIsMicrophoneEnabled(true); },
         [](AppState& s) { s.setIsMicrophoneEnabled(false); }, false},
        {"isCameraEnabled", [](AppState& s) { s.setIsCameraEnabled(false); },
         [](AppState& s) { s.setIsCameraEnabled(true); }, true},
        {"isSystemAudioEnabled", [](AppState& s) { s.setIsSystemAudioEnabled(true); },
         [](AppState& s) { s.setIsSystemAudioEnabled(false); }, false},
        {"systemAudioMode", [](AppState& s) { s.setSystemAudioMode(Mode::all); },
         [](AppState& s) { s.setSystemAudioMode(Mode::none); }, std::string("none")},
        {"cameraResolution", [](AppState& s) { s.setCameraResolution("720p"); },
         [](AppState& s) { s.setCameraResolution("1080p"); }, std::string("1080p")},
        {"selectedMicrophoneID", [](AppState&) {},
         [](AppState& s) { s.setSelectedMicrophoneID("built-in"); }, std::string("built-in")},
        {"selectedCameraID", [](AppState&) {},
         [](AppState& s) { s.setSelectedCameraID("usb-cam"); }, std::string("usb-cam")},
    };
    // Traced for "isMicrophoneEnabled": a fresh state holds true, so assigning true is silent.
    // Assigning false announces once and stores false. The key is then removed, and assigning
    // false again brings it back without a signal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        InMemoryPreferencesStore store;
        AppState state(store);
        Announcements announced(state);
        c.assignCurrent(state);
        EXPECT_EQ(announced.take(), Names{});
        c.assignNew(state);
        EXPECT_EQ(announced.take(), Names{c.key});
        EXPECT_EQ(store.object(c.key), c.storedNew);
        // The same value again: stored again (here: after the key went missing), not announced.
        store.remove(c.key);
        c.assignNew(state);
        EXPECT_EQ(announced.take(), Names{});
        EXPECT_EQ(store.object(c.key), c.storedNew);
    }
}

TEST(AppState, ClearingADeviceChoiceRemovesItsKey)
{
    // Starting from a stored choice makes the clearing a real change; on an empty store the same
    // call would have nothing to announce.
    InMemoryPreferencesStore store({{"selectedMicrophoneID", std::string("mic-1")}});
    AppState state(store);
    Announcements announced(state);
    state.setSelectedMicrophoneID(std::nullopt);
    // No choice is expressed by a missing key, not by a stored placeholder.
    EXPECT_FALSE(store.contains("selectedMicrophoneID"));
    EXPECT_EQ(announced.take(), Names{"selectedMicrophoneID"});
}

TEST(AppState, UnstoredFieldsAnnounceOnlyRealChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    InMemoryPreferencesStore store;
    AppState state(store);
    Announcements announced(state);

    // These calls assign the values a fresh state already holds, so none may send a signal.
    state.setIsRecording(false);
    state.setRecordingDuration(0);
    state.setRecordingWarning(std::nullopt);
    state.setSelectedSource(std::nullopt);
    state.setSelectedArea(std::nullopt);
    state.setMicrophoneLevel(0);
    state.setHasAccessibilityPermission(false);
    EXPECT_EQ(announced.take(), Names{});

    // Repeated calls test the comparison with the current value: the second equal warning, source
    // and area are silent. The third area differs from the second in its height alone, 201 against
    // 200, and is announced, which gives "selectedArea" twice.
    state.setRecordingWarning("Camera stopped");
    state.setRecordingWarning("Camera stopped");
    state.setSelectedSource(AppState::RecordingSource::window);
    state.setSelectedSource(AppState::RecordingSource::window);
    state.setSelectedWindowID(0u); // none and 0 differ
    state.setSelectedArea(Rect{10, 20, 300, 200});
    state.setSelectedArea(Rect{10, 20, 300, 200});
    state.setSelectedArea(Rect{10, 20, 300, 201});
    EXPECT_EQ(announced.take(), (Names{"recordingWarning", "selectedSource", "selectedWindowID", "selectedArea",
                                       "selectedArea"}));

    // A NaN always counts as a change.
    state.setRecordingDuration(nan);
    // NaN is unequal even to itself, so the second assignment of the same value is announced as
    // well.
    state.setRecordingDuration(nan);
    state.setMicrophoneLevel(std::numeric_limits<float>::quiet_NaN());
    // One NaN member is enough to make two otherwise equal rectangles differ.
    state.setSelectedArea(Rect{nan, 0, 1, 1});
    state.setSelectedArea(Rect{nan, 0, 1, 1});
    EXPECT_EQ(announced.take(), (Names{"recordingDuration", "recordingDuration", "microphoneLevel", "selectedArea",
                                       "selectedArea"}));
    // None of the fields set above may leave a trace in the store.
    EXPECT_TRUE(store.values().empty());
}

TEST(AppState, CurrentProjectIsRememberedAsLastProjectPath)
{
    test::TempDir dir;
    const auto project = dir / "Demo.tavren";
    // The directory has to exist, because lastProjectURL() gives nothing for a stored path that
    // leads nowhere, as the end of this test shows.
    std::filesystem::create_directory(project);
    InMemoryPreferencesStore store;
    AppState state(store);
    Announcements announced(state);

    state.setCurrentProjectURL(project);
    EXPECT_EQ(store.string("lastProjectPath"), project.string());
    EXPECT_EQ(state.lastProjectURL(), project);
    // Closing the project clears the current one but keeps the stored path, so the last project
    // can still be found.
    state.setCurrentProjectURL(std::nullopt);
    EXPECT_EQ(store.string("lastProjectPath"), project.string());
    store.remove("lastProjectPath");
    state.setCurrentProjectURL(project);
    state.setCurrentProjectURL(project); // stored again, announced once more only on change
    EXPECT_EQ(store.string("lastProjectPath"), project.string());
    // The three signals come from setting the project, clearing it and setting it again. The
    // fourth call assigns an equal path and is silent.
    EXPECT_EQ(announced.take(), (Names{"currentProjectURL", "currentProjectURL", "currentProjectURL"}));

    // The path is still stored at this point; the missing directory alone makes the answer empty.
    std::filesystem::remove(project);
    EXPECT_FALSE(state.lastProjectURL());
    store.set("lastProjectPath", std::int64_t{1});
    EXPECT_FALSE(state.lastProjectURL());
    store.set("lastProjectPath", std::string());
    EXPECT_FALSE(state.lastProjectURL());
}

TEST(AppState, ResetSettingsStoresDefaultsAndAnnouncesOnlyChanges)
{
    // The stored values differ from the initial ones in three fields. "720p" equals its default,
    // and "recordingFPS" is a key that none of the seven fields uses.
    InMemoryPreferencesStore store({{"selectedCameraID", std::string("usb-cam")},
                                    {"selectedMicrophoneID", std::string("mic-1")},
                                    {"isCameraEnabled", true},
                                    {"cameraResolution", std::string("720p")},
                                    {"recordingFPS", std::int64_t{30}}});
    AppState state(store);
    Announcements announced(state);
    state.resetSettings();
    EXPECT_EQ(stored(state), Stored{});
    // The signals arrive in the order in which the reset assigns the fields, so reordering those
    // assignments breaks this check.
    EXPECT_EQ(announced.take(), (Names{"selectedMicrophoneID", "selectedCameraID", "isCameraEnabled"}));
    // Both device keys are gone, while the five other settings are written out even where they
    // were absent before. The foreign "recordingFPS" entry must survive, so a reset may not simply
    // empty the store.
    EXPECT_EQ(store.values(), (Values{{"isMicrophoneEnabled", true},
                                      {"isCameraEnabled", false},
                                      {"isSystemAudioEnabled", true},
                                      {"systemAudioMode", std::string("all")},
                                      {"cameraResolution", std::string("720p")},
                                      {"recordingFPS", std::int64_t{30}}}));
}

TEST(AppState, ChoicesSurviveARestartThroughThePreferencesFile)
{
    test::TempDir dir;
    // The test does not create the "tavren" directory itself, so the store has to cope with a
    // missing parent.
    const auto file = dir / "tavren" / "preferences.json";
    {
        // The inner block ends the first state and then its store before the second pair opens the
        // file, as a restart would. The store is declared first because the state works on it and
        // must be destroyed before it.
        FilePreferencesStore store(file);
        AppState state(store);
        state.setSelectedCameraID("usb-cam");
        state.setIsSystemAudioEnabled(false);
        state.setSystemAudioMode(Mode::none);
        state.setCameraResolution("1080p");
        state.setSelectedSource(AppState::RecordingSource::display); // not stored
    }
    FilePreferencesStore store(file);
    AppState state(store);
    // Fields that were not touched, the microphone choice and the microphone and camera switches,
    // come back with their initial values beside the four saved ones.
    EXPECT_EQ(stored(state), (Stored{std::nullopt, "usb-cam", true, false, false, Mode::none, "1080p"}));
    EXPECT_FALSE(state.selectedSource());
}
