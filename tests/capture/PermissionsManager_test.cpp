// The permission flags, their copies in the application state and the requests, against fake probes and workspace.
#include "capture/PermissionsManager.h"
#include "platform/DebugLog.h"
#include "platform/MainThread.h"
#include "platform/PreferencesStore.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace tavren;

namespace {

// Answers the permission probes from plain fields that a test sets. Its methods share one lock, so
// probe calls from different threads take turns.
class FakePrivacyAccess final : public PrivacyAccess {
public:
    std::mutex mutex;
    bool screenFails = false;
    AuthorizationStatus audio = AuthorizationStatus::authorized;
    AuthorizationStatus video = AuthorizationStatus::denied;
    bool trusted = true;
    std::vector<CaptureMediaType> requests;

    // A refusal is reported by throwing, and the text of the exception ends up in the log line.
    // The one display and two windows are counted there too.
    ShareableContent probeScreen() override
    {
        std::lock_guard lock(mutex);
        if (screenFails) {
            throw std::runtime_error("The X display cannot be reached");
        }
        return {{ShareableDisplay{}}, {ShareableWindow{}, ShareableWindow{}}};
    }
    AuthorizationStatus authorizationStatus(CaptureMediaType type) override
    {
        std::lock_guard lock(mutex);
        return type == CaptureMediaType::audio ? audio : video;
    }
    void requestAccess(CaptureMediaType type) override
    {
        std::lock_guard lock(mutex);
        requests.push_back(type);
    }
    bool isTrustedForAccessibility() override
    {
        std::lock_guard lock(mutex);
        return trusted;
    }
};

// Records each link before answering, so an attempt that fails is still listed.
class FakeWorkspace final : public Workspace {
public:
    std::vector<std::string> opened;
    bool opens = true;
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return opens;
    }
};

// Counts the change signals of the manager and of the application state separately, since each
// flag exists in both places.
class PermissionsManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<PermissionsManager> make()
    {
        auto manager = std::make_unique<PermissionsManager>(access, workspace, appState);
        // Connecting after construction misses nothing: the check begun by the constructor
        // delivers its results through the main loop, which has not run yet.
        for (auto signal : {&PermissionsManager::hasScreenRecordingPermissionChanged,
                            &PermissionsManager::hasMicrophonePermissionChanged,
                            &PermissionsManager::hasCameraPermissionChanged,
                            &PermissionsManager::hasAccessibilityPermissionChanged}) {
            QObject::connect(manager.get(), signal, [this](bool) { ++announcements; });
        }
        for (auto signal : {&AppState::hasScreenRecordingPermissionChanged, &AppState::hasMicrophonePermissionChanged,
                            &AppState::hasCameraPermissionChanged, &AppState::hasAccessibilityPermissionChanged}) {
            // These connections last as long as the application state, not the manager, so a
            // second make() in one test would count each change twice.
            QObject::connect(&appState, signal, [this] { ++appStateAnnouncements; });
        }
        return manager;
    }

    // Runs the main loop until `done` holds (at most 5 s).
    template <typename Predicate>
    static bool spinUntil(Predicate done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            // A short sleep leaves processor time to the threads whose results are awaited.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a condition met during the last round counts even if the time is up.
        return done();
    }

    // Runs one complete check and returns when its callback has fired, so the flags can be read
    // right after.
    void check(PermissionsManager& manager)
    {
        bool finished = false;
        manager.checkAllPermissions([&] { finished = true; });
        ASSERT_TRUE(spinUntil([&] { return finished; }));
    }

    // The test keeps its own pointers to both fakes, so that it can change their answers after the
    // manager has been made.
    std::shared_ptr<FakePrivacyAccess> access = std::make_shared<FakePrivacyAccess>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    InMemoryPreferencesStore preferences;
    // Built on the preferences store, which therefore has to be declared before it.
    AppState appState{preferences};
    int announcements = 0;
    int appStateAnnouncements = 0;

    PermissionFlags appStateCopy() const
    {
        // The order is screen recording, microphone, camera, accessibility, as in the expected
        // values of the tests.
        return {appState.hasScreenRecordingPermission(), appState.hasMicrophonePermission(),
                appState.hasCameraPermission(), appState.hasAccessibilityPermission()};
    }
};

} // namespace

TEST_F(PermissionsManagerTest, CreationStartsACheckAndFlagsStayFalseUntilItEnds)
{
    auto manager = make();
    EXPECT_EQ(manager->flags(), PermissionFlags{});
    EXPECT_EQ(appStateCopy(), PermissionFlags{});
    // Three and not four: the fake denies the camera, so that flag stays false and announces
    // nothing.
    ASSERT_TRUE(spinUntil([&] { return appStateAnnouncements == 3; }));
    const PermissionFlags expected{true, true, false, true};
    EXPECT_EQ(manager->flags(), expected);
    EXPECT_EQ(appStateCopy(), expected);
    EXPECT_EQ(announcements, 3);
}

TEST_F(PermissionsManagerTest, EveryStatusButAuthorisedIsFalse)
{
    struct Case {
        AuthorizationStatus status;
        bool granted;
    };
    const Case cases[] = {{AuthorizationStatus::authorized, true},
                          {AuthorizationStatus::notDetermined, false},
                          {AuthorizationStatus::restricted, false},
                          {AuthorizationStatus::denied, false}};
    auto manager = make();
    for (const auto& c : cases) {
        access->audio = c.status;
        access->video = c.status;
        // The flags follow the fake only through a new check; setting a status changes nothing by
        // itself.
        check(*manager);
        EXPECT_EQ(manager->hasMicrophonePermission(), c.granted);
        EXPECT_EQ(manager->hasCameraPermission(), c.granted);
    }
}

TEST_F(PermissionsManagerTest, FailedScreenProbeMeansNoPermission)
{
    DebugLogCapture log;
    auto manager = make();
    // This check must succeed first, so that the later false is a real change and not the initial
    // value.
    check(*manager);
    EXPECT_TRUE(manager->hasScreenRecordingPermission());
    EXPECT_TRUE(log.contains("✅ Screen recording permission granted. Found 1 displays, 2 windows"));

    access->screenFails = true;
    access->trusted = false;
    check(*manager);
    EXPECT_FALSE(manager->hasScreenRecordingPermission());
    EXPECT_FALSE(manager->hasAccessibilityPermission());
    // The direct question gives its answer as the return value, and the probe's exception does not
    // escape from it.
    EXPECT_FALSE(manager->checkScreenRecordingPermission());
    EXPECT_TRUE(log.contains("❌ Screen recording permission denied. Error: The X display cannot be reached"));
    // The microphone stays granted: a failing screen probe does not stop the other three answers
    // from being taken.
    EXPECT_EQ(appStateCopy(), (PermissionFlags{false, true, false, false}));
}

TEST_F(PermissionsManagerTest, UnchangedAnswersAnnounceNothing)
{
    auto manager = make();
    // Lets the first check announce its three changes, so the two below repeat answers that are
    // already known.
    ASSERT_TRUE(spinUntil([&] { return appStateAnnouncements == 3; }));
    check(*manager);
    check(*manager);
    EXPECT_EQ(announcements, 3);
    EXPECT_EQ(appStateAnnouncements, 3);
}

TEST_F(PermissionsManagerTest, RequestsAskOnlyWhenUndecidedAndOtherwiseOpenThePane)
{
    auto manager = make();
    struct Case {
        AuthorizationStatus status;
        bool asks;
    };
    const Case cases[] = {{AuthorizationStatus::notDetermined, true},
                          {AuthorizationStatus::authorized, false},
                          {AuthorizationStatus::denied, false},
                          {AuthorizationStatus::restricted, false}};
    for (const auto& c : cases) {
        // Both lists are emptied for each case, because the comparisons below expect exactly one
        // request or link per medium.
        access->requests.clear();
        workspace->opened.clear();
        access->audio = c.status;
        access->video = c.status;
        // The result says whether something was shown to the user, not whether access was granted,
        // so it is true in all four cases.
        EXPECT_TRUE(manager->requestMicrophonePermission());
        EXPECT_TRUE(manager->requestCameraPermission());
        if (c.asks) {
            EXPECT_EQ(access->requests, (std::vector{CaptureMediaType::audio, CaptureMediaType::video}));
            EXPECT_TRUE(workspace->opened.empty());
        } else {
            EXPECT_TRUE(access->requests.empty());
            // An authorized medium opens its settings pane as well; only an undecided one leads to
            // a prompt.
            EXPECT_EQ(workspace->opened,
                      (std::vector<std::string>{PermissionsManager::microphoneSettingsLink,
                                                PermissionsManager::cameraSettingsLink}));
        }
    }
    workspace->opened.clear();
    EXPECT_TRUE(manager->openScreenRecordingSettings());
    EXPECT_EQ(workspace->opened, std::vector<std::string>{
                                     "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"});
    // A desktop without a settings application shows nothing, and the caller hears so.
    workspace->opens = false;
    EXPECT_FALSE(manager->openScreenRecordingSettings());
    // The last case left the camera restricted, so this request depends on the settings pane and
    // fails with it.
    EXPECT_FALSE(manager->requestCameraPermission());
    access->video = AuthorizationStatus::notDetermined;
    // The prompt does not go through the workspace, so the request succeeds although no link can
    // be opened.
    EXPECT_TRUE(manager->requestCameraPermission()) << "the consent prompt shows";
    workspace->opens = true;
    // Requests leave the flags alone.
    ASSERT_TRUE(spinUntil([&] { return appStateAnnouncements > 0; }));
    const PermissionFlags flags = manager->flags();
    // A request that read the status again would turn a granted microphone flag false here.
    access->audio = AuthorizationStatus::denied;
    manager->requestMicrophonePermission();
    EXPECT_EQ(manager->flags(), flags);
}

TEST_F(PermissionsManagerTest, RequestsOffTheMainThreadAnswerOnItAndNotOnceTheManagerIsGone)
{
    // Pairs each status with a desktop that can or cannot open settings, and with the answer that
    // should come back.
    struct Case {
        CaptureMediaType type;
        AuthorizationStatus status;
        bool desktopOpensSettings;
        bool shown;
    };
    // The prompt counts as shown without a settings application. The other two need the pane, so
    // their answer equals what the workspace returns.
    const Case cases[] = {{CaptureMediaType::audio, AuthorizationStatus::notDetermined, false, true},
                          {CaptureMediaType::video, AuthorizationStatus::denied, true, true},
                          {CaptureMediaType::video, AuthorizationStatus::authorized, false, false}};
    auto manager = make();
    for (const auto& c : cases) {
        access->audio = c.status;
        access->video = c.status;
        workspace->opens = c.desktopOpensSettings;
        // Empty until the callback runs, which keeps a negative answer apart from one that has not
        // arrived.
        std::optional<bool> answer;
        bool onMainThread = false;
        manager->requestPermission(c.type, [&](bool shown) {
            answer = shown;
            onMainThread = isMainThread();
        });
        // The callback refers to locals of this round, so the round must not end before the answer
        // is in.
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.shown);
        EXPECT_TRUE(onMainThread);
    }

    // Quitting with a request on its way: whether or not it ran, its answer finds nobody.
    int answers = 0;
    manager->requestPermission(CaptureMediaType::video, [&](bool) { ++answers; });
    // Destroyed before the main loop runs again, so an answer already queued has not been
    // delivered yet.
    manager.reset();
    bool drained = false;
    // Posted after the reset, and the count is read only once this has run, which gives an answer
    // queued earlier its chance to arrive.
    postToMain([&] { drained = true; });
    ASSERT_TRUE(spinUntil([&] { return drained; }));
    EXPECT_EQ(answers, 0);
}
