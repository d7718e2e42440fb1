#pragma once
// A view model wired to fakes for what cannot run in a unit test: the media players, the
// click-sound player and the face detector (the real one takes seconds per recording).
// It records every announcement, every usage signal and every player rebuild request.

#include "../rendering/RenderingFixtures.h"
#include "editor/EditorViewModel.h"
#include "platform/media/MediaError.h"
#include "platform/MainThread.h"
#include "rendering/TimeAxes.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavren {

// The view model's bookkeeping, which no view sees.
struct EditorViewModelProbe {
    EditorViewModel& model;

    const std::shared_ptr<EditorPlayer>& player() const { return model.player_; }
    void setPlayer(std::shared_ptr<EditorPlayer> value) const { model.setPlayer(std::move(value)); }
    const std::shared_ptr<EditorPlayer>& cameraPlayer() const { return model.cameraPlayer_; }
    void setCameraPlayer(std::shared_ptr<EditorPlayer> value) const { model.setCameraPlayer(std::move(value)); }
    const std::shared_ptr<EditorPlayer>& microphonePlayer() const { return model.microphonePlayer_; }
    void setMicrophonePlayer(std::shared_ptr<EditorPlayer> value) const { model.setMicrophonePlayer(std::move(value)); }
    std::optional<Uuid> lastSegmentId() const { return model.lastSegmentId_; }
    void setPlayerRanges(std::optional<std::vector<TimeRange>> value) const { model.setPlayerRanges(std::move(value)); }
    bool isRebuildingPlayers() const { return model.isRebuildingPlayers_; }
    void setIsRebuildingPlayers(bool value) const { model.isRebuildingPlayers_ = value; }
    bool needsPlayerSync() const { return model.needsPlayerSync_; }
    const std::shared_ptr<SoundPlayer>& clickSoundPlayer() const { return model.clickSoundPlayer_; }
    const std::optional<std::string>& loadedClickSoundFile() const { return model.loadedClickSoundFile_; }
    const std::set<double>& playedClickTimestamps() const { return model.playedClickTimestamps_; }
    void setPlayedClickTimestamps(std::set<double> value) const { model.playedClickTimestamps_ = std::move(value); }
    using AssetPtr = EditorViewModel::AssetPtr;
    const AssetPtr& baseVideoAsset() const { return model.baseVideoAsset_; }
    void setBaseVideoAsset(AssetPtr value) const { model.baseVideoAsset_ = std::move(value); }
    const AssetPtr& baseCameraAsset() const { return model.baseCameraAsset_; }
    void setBaseCameraAsset(AssetPtr value) const { model.baseCameraAsset_ = std::move(value); }
    const AssetPtr& baseMicrophoneAsset() const { return model.baseMicrophoneAsset_; }
    void setBaseMicrophoneAsset(AssetPtr value) const { model.baseMicrophoneAsset_ = std::move(value); }
    void onRebuildStarted(std::function<void()> observer) const { model.rebuildStarted_ = std::move(observer); }

    // What only the view model itself calls, for the tests that drive one step of it.
    std::vector<TimeRange> cutRanges() const { return model.cutRanges(); }
    void setDeletedTimeRanges(std::vector<TimeRange> value) const { model.setDeletedTimeRanges(std::move(value)); }
    FaceTracking& faceTracking() const { return model.faceTracking_; }
    void generateWaveform(const std::filesystem::path& microphoneFile) const { model.generateWaveform(microphoneFile); }
    void applyEditorState(EditorStateFile file) const { model.applyEditorState(std::move(file)); }
    void soundClicks(double recordingTime) const { model.soundClicks(recordingTime); }
    void loadClickSound() const { model.loadClickSound(); }
    void playClickSound() const { model.playClickSound(); }
    void setupPlayer(const AssetPtr& asset) const { model.setupPlayer(asset); }
    std::shared_ptr<EditorPlayer> makeCameraPlayer(const AssetPtr& asset) const { return model.makeCameraPlayer(asset); }
    std::shared_ptr<EditorPlayer> makeMicrophonePlayer(const AssetPtr& asset) const { return model.makeMicrophonePlayer(asset); }
    void applyAudioState() const { model.applyAudioState(); }
    void rebuildPlayers() const { model.rebuildPlayers(); }
    void makeComposition(const AssetPtr& asset, std::vector<MediaKind> kinds, std::vector<TimeRange> ranges,
                         std::function<void(AssetPtr)> done) const
    {
        model.makeComposition(asset, std::move(kinds), std::move(ranges), std::move(done));
    }
    void handlePlaybackTick(double playerTime) const { model.handlePlaybackTick(playerTime); }
};

} // namespace tavren

namespace tavren::test {

inline EditorViewModelProbe probe(EditorViewModel& model)
{
    return {model};
}
inline EditorViewModelProbe probe(const EditorViewModel& model)
{
    return {const_cast<EditorViewModel&>(model)};
}

// Changes what the view model knows of its project folder in one step, as loading does.
inline void editProject(EditorViewModel& model, const std::function<void(LoadedProject&)>& change)
{
    LoadedProject project = model.project();
    change(project);
    model.setProject(std::move(project));
}

// The project's pointer log; none without one.
inline void setPointerLog(EditorViewModel& model, std::optional<CursorData> log)
{
    editProject(model, [&log](LoadedProject& project) {
        project.cursorData = log ? std::make_shared<const CursorData>(std::move(*log)) : nullptr;
    });
}

struct FakePlayer final : EditorPlayer {
    struct Seek {
        double time;
    };
    int pauses = 0;
    float currentRate = 0;
    std::vector<Seek> seeks;
    double time = 0;
    std::optional<double> ready;
    float volume = 1;
    bool muted = false;
    std::shared_ptr<const MediaAsset> asset; // what the fake media made it for
    ItemStatus status = ItemStatus::unknown;
    std::string error;
    std::vector<std::function<void()>> statusObservers;
    std::map<int, std::function<void(double)>> timeObservers;
    std::map<int, std::function<void()>> endObservers;
    std::map<int, std::function<void()>> pictureObservers;
    Picture picture;
    QSize pictureSize;
    QRect pictureArea;
    int nextToken = 1;

    void pause() override
    {
        ++pauses;
        currentRate = 0;
    }
    float rate() const override { return currentRate; }
    void setRate(float rate) override { currentRate = rate; }
    void seek(double t) override
    {
        seeks.push_back({t});
        time = t;
    }
    double currentTime() const override { return time; }
    std::optional<double> readyDuration() const override { return ready; }
    void setVolume(float value) override { volume = value; }
    void setMuted(bool value) override { muted = value; }
    ItemStatus itemStatus() const override { return status; }
    std::string itemError() const override { return error; }
    void observeItemStatus(std::function<void()> onChange) override { statusObservers.push_back(std::move(onChange)); }
    int addPeriodicTimeObserver(double, std::function<void(double)> observer) override
    {
        timeObservers.emplace(nextToken, std::move(observer));
        return nextToken++;
    }
    void removeTimeObserver(int token) override { timeObservers.erase(token); }
    int addEndObserver(std::function<void()> observer) override
    {
        endObservers.emplace(nextToken, std::move(observer));
        return nextToken++;
    }
    void removeEndObserver(int token) override { endObservers.erase(token); }
    Picture currentPicture() const override { return picture; }
    int addPictureObserver(std::function<void()> observer) override
    {
        pictureObservers.emplace(nextToken, std::move(observer));
        return nextToken++;
    }
    void removePictureObserver(int token) override { pictureObservers.erase(token); }
    void setPictureSize(QSize size, QRect area) override
    {
        pictureSize = size;
        pictureArea = area;
    }

    // What the real player does: tell the observers.
    void tick(double t)
    {
        time = t;
        for (const auto& [token, observer] : std::map(timeObservers)) {
            observer(t);
        }
    }
    void playToEnd()
    {
        for (const auto& [token, observer] : std::map(endObservers)) {
            observer();
        }
    }
    void changeStatus(ItemStatus value, std::string description = {})
    {
        status = value;
        error = std::move(description);
        for (const auto& observer : statusObservers) {
            observer();
        }
    }
};

// Makes fake players and answers track loads from a table, on the main thread a step later.
struct FakeMedia final : EditorMedia {
    std::vector<std::shared_ptr<FakePlayer>> made;
    // Tracks per asset; an asset missing here fails to load with "unreadable", unless it is
    // a file asset and files are read.
    std::map<const MediaAsset*, Composition> tracks;
    bool readsFiles = false;
    std::vector<std::shared_ptr<const MediaAsset>> loads;

    std::shared_ptr<EditorPlayer> makePlayer(const std::shared_ptr<const MediaAsset>& asset) override
    {
        auto player = std::make_shared<FakePlayer>();
        player->asset = asset;
        made.push_back(player);
        return player;
    }
    void loadTracks(const std::shared_ptr<const MediaAsset>& asset, TracksLoaded done) override
    {
        loads.push_back(asset);
        const auto found = tracks.find(asset.get());
        std::optional<Composition> result = found == tracks.end() ? std::nullopt : std::optional(found->second);
        if (!result && readsFiles && asset->file()) {
            try {
                result = loadAssetTracks(*asset);
            } catch (const MediaError&) {
            }
        }
        QMetaObject::invokeMethod(qApp, [done = std::move(done), result] { done(result, result ? "" : "unreadable"); },
                                  Qt::QueuedConnection);
    }
};

struct RecordingAnalytics final : AnalyticsClient {
    struct Signal {
        std::string event;
        SignalParameters parameters;
        bool operator==(const Signal&) const = default;
    };
    std::vector<Signal> sent;

    void configure(std::string) override {}
    void signal(std::string_view event, SignalParameters parameters) override
    {
        sent.push_back({std::string(event), std::move(parameters)});
    }
};

struct FakeSound final : SoundPlayer {
    int plays = 0;
    float volume = 0;
    double time = -1;
    void setVolume(float value) override { volume = value; }
    void setCurrentTime(double value) override { time = value; }
    void play() override { ++plays; }
};

struct FakeSoundLibrary final : SoundLibrary {
    bool hasResources = true;
    bool opens = true;
    mutable std::vector<std::string> requested;
    mutable std::shared_ptr<FakeSound> lastOpened;

    std::optional<std::filesystem::path> resource(std::string_view name, std::string_view type) const override
    {
        requested.push_back(std::string(name) + "." + std::string(type));
        if (!hasResources) {
            return std::nullopt;
        }
        return std::filesystem::path("/sounds") / (std::string(name) + "." + std::string(type));
    }
    std::shared_ptr<SoundPlayer> open(const std::filesystem::path&) const override
    {
        if (!opens) {
            throw std::runtime_error("unsupported format");
        }
        lastOpened = std::make_shared<FakeSound>();
        return lastOpened;
    }
};

// Finds one face in the middle of every picture, after `delay`, counting its calls.
struct FakeFaceRectangles final : FaceRectangleDetector {
    struct Counters {
        std::atomic<int> detectorsMade{0};
        std::atomic<int> pictures{0};
        std::atomic<int> delayMilliseconds{0};
    };
    std::shared_ptr<Counters> counters;

    explicit FakeFaceRectangles(std::shared_ptr<Counters> shared) : counters(std::move(shared)) {}
    std::vector<QRectF> detectFaceRectangles(const QImage&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(counters->delayMilliseconds.load()));
        ++counters->pictures;
        return {QRectF(0.25, 0.25, 0.5, 0.5)};
    }
};

// A small camera recording of `seconds` at 10 frames per second.
inline void writeCameraRecording(const std::filesystem::path& file, double seconds)
{
    writeTestMovie(file, recordingMovie(160, 90, 10, static_cast<int>(seconds * 10)));
}

using Field = EditorViewModel::Field;

// Where the view model's waveform readings run: each on a thread of the test's, all joined
// when the editor goes; or, while `hold` is set, kept unstarted until the test lets them go.
// Used on the main thread only.
struct HeldReadings {
    bool hold = false;
    int started = 0;
    std::vector<std::function<void()>> held;
    std::vector<std::thread> running;

    void run(std::function<void()> reading)
    {
        ++started;
        if (hold) {
            held.push_back(std::move(reading));
        } else {
            running.emplace_back(std::move(reading));
        }
    }
    void release()
    {
        hold = false;
        for (std::function<void()>& reading : held) {
            running.emplace_back(std::move(reading));
        }
        held.clear();
    }
    // Waits for the running readings; what they handed back then waits in the main thread's queue.
    void join()
    {
        for (std::thread& thread : running) {
            thread.join();
        }
        running.clear();
    }
    ~HeldReadings() { join(); }
};

struct Editor {
    TempDir project;
    RecordingAnalytics analytics;
    std::shared_ptr<FakeSoundLibrary> sounds = std::make_shared<FakeSoundLibrary>();
    std::shared_ptr<FakeFaceRectangles::Counters> faces = std::make_shared<FakeFaceRectangles::Counters>();
    std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();
    // The host clock the drift check reads, in seconds.
    std::shared_ptr<double> clock = std::make_shared<double>(1000);
    std::shared_ptr<HeldReadings> readings = std::make_shared<HeldReadings>();
    // The reading of the project folder when it opens, which a test may hold as well.
    std::shared_ptr<HeldReadings> folderReadings = std::make_shared<HeldReadings>();
    EditorViewModel model;
    std::map<Field, int> announced;
    std::vector<std::optional<std::vector<TimeRange>>> rebuilds;
    std::shared_ptr<FakePlayer> screen = std::make_shared<FakePlayer>();
    std::shared_ptr<FakePlayer> camera = std::make_shared<FakePlayer>();
    std::shared_ptr<FakePlayer> microphone = std::make_shared<FakePlayer>();

    Editor()
        : model(EditorServices{&analytics, sounds,
                               [faces = faces] {
                                   ++faces->detectorsMade;
                                   return FaceDetector(std::make_unique<FakeFaceRectangles>(faces));
                               },
                               media, [clock = clock] { return *clock; },
                               [readings = readings](std::function<void()> reading) { readings->run(std::move(reading)); },
                               [folder = folderReadings](std::function<void()> reading) { folder->run(std::move(reading)); },
                               // Saved before the edit returns, so that a test reads what it did.
                               /* savesInBackground */ false})
    {
        const auto count = [this](Field field) { ++announced[field]; };
        for (const auto signal : {&EditorViewModel::projectChanged, &EditorViewModel::slicesChanged,
                                  &EditorViewModel::zoomChanged, &EditorViewModel::sidebarChanged,
                                  &EditorViewModel::playbackChanged, &EditorViewModel::playheadChanged}) {
            QObject::connect(&model, signal, count);
        }
        // A rebuild starts: note the kept ranges it builds the players for.
        probe(model).onRebuildStarted([this] {
            rebuilds.push_back(probe(model).cutRanges().empty() ? std::nullopt
                                                         : std::optional(keptSourceRanges(model.videoSegments().toVector())));
        });
    }

    // Runs the main thread's pending steps (rebuilds, ticks, track loads) until none is left.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // Lets the running waveform readings end and hand their results to the view model.
    void finishHeldReadings()
    {
        readings->join();
        bool reached = false;
        postToMain([&reached] { reached = true; }); // queued after every result
        EXPECT_TRUE(test::spinUntil([&reached] { return reached; }));
        settle();
    }

    void attachPlayers()
    {
        probe(model).setPlayer(screen);
        probe(model).setCameraPlayer(camera);
        probe(model).setMicrophonePlayer(microphone);
    }

    int count(Field field) const
    {
        const auto found = announced.find(field);
        return found == announced.end() ? 0 : found->second;
    }
    void forget()
    {
        announced.clear();
        analytics.sent.clear();
        rebuilds.clear();
    }
    std::vector<std::string> events() const
    {
        std::vector<std::string> names;
        for (const auto& signal : analytics.sent) {
            names.push_back(signal.event);
        }
        return names;
    }

    // A recording of `length` seconds with the given pauses.
    void setRecording(double length, std::vector<PausePeriod> pauses = {})
    {
        editProject(model, [&](LoadedProject& project) {
            project.metadata = RecordingMetadata();
            project.metadata->duration = length;
            project.metadata->pausePeriods = std::move(pauses);
            project.duration = length;
        });
    }

    // Points the view model at a project folder holding a camera recording.
    void useCameraRecording(double seconds = 1)
    {
        writeCameraRecording(project / "camera.mov", seconds);
        editProject(model, [this](LoadedProject& opened) {
            opened.projectURL = project.path();
            opened.hasCameraRecording = true;
        });
    }

    void waitForFaceTracking()
    {
        // The result is posted to the event loop right after the task finishes; decoding
        // the camera movie can take many seconds on a busy machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (model.faceTracking().isFinding() && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }
};

using testing::slice;

inline ZoomKeyframe frame(double start, double end, double level = 1.5, bool disabled = false)
{
    return testing::zoomFrame(start, end, level, disabled);
}

inline CursorEvent cursorEvent(double t, double x, double y, CursorEventType type = CursorEventType::move)
{
    return testing::pointerEvent(t, x, y, type);
}

// A log of a full-HD recorded area unless told otherwise.
inline CursorData pointerLog(std::vector<CursorEvent> events, double width = 1920, double height = 1080)
{
    return testing::pointerLog(std::move(events), width, height);
}

} // namespace tavren::test
