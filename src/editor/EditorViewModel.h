#pragma once
// The editor's central object for one opened project folder: what was read from the
// folder (LoadedProject), the edit document (document()), the playback state and the
// players, and the selection and sidebar state the editor's views share (EditorSelection).
// The settings are edited through the document directly; the slice and zoom frame
// operations here edit it too. Edits change the shown value only; the caller that finishes
// an edit records the undo step and saves (commitEditorChange). What a change of the
// document sets off here (following the face, the players' volume and speed) runs in one
// place that listens to it.
//
// Announcements: the document says which of its parts changed (ProjectDocument::changed),
// the face tracking says when it changed (FaceTracking::changed), and the view model's own
// fields and the selection's come in groups, each with a signal of its own carrying the
// field, so that a view subscribes to what it draws and sleeps through the rest. The
// playhead (current time) changes about 60 times a second while playing and reaches only
// the views that draw it; picturesChanged tells the preview that a player shows a new
// picture. Every setter stores its value and announces only real changes (a NaN always is
// one), except the project and deletedTimeRanges, which announce every write, and in-place
// steps on a list (one slice or zoom frame changed), which always announce. Writing
// videoSegments or zoomKeyframes runs that field's hook after every write, equal or not.
// The players, their observers, the rebuild and drift bookkeeping and the click-sound
// state are the view model's own: private and never announced.
//
// Overlapping slices (edge drags may leave them, since the minimum length wins over the
// neighbour) play each moment of content once, at the speed of the earliest-starting
// slice that holds it (playedSlices); every duration and lookup here follows that rule.
//
// Main thread only.

#include "editor/EditorPlayer.h"
#include "editor/EditorSelection.h"
#include "editor/EditorStateFile.h"
#include "editor/EditorStateWriter.h"
#include "editor/EditorWarning.h"
#include "editor/FaceTracking.h"
#include "editor/LoadedProject.h"
#include "editor/ProjectDocument.h"
#include "editor/SoundLibrary.h"
#include "models/BackgroundSettings.h"
#include "models/CursorData.h"
#include "models/EditorSettings.h"
#include "models/EditorStateSnapshot.h"
#include "models/KeyboardData.h"
#include "models/OutputAspectRatio.h"
#include "models/PauseTimeline.h"
#include "models/RecordingMetadata.h"
#include "models/SidebarPanel.h"
#include "models/TimeRange.h"
#include "models/VideoSegment.h"
#include "models/ZoomKeyframe.h"
#include "platform/AnalyticsClient.h"
#include "platform/ChangeValue.h"
#include "platform/Geometry.h"
#include "platform/WorkerPool.h"
#include "platform/media/MovieProbe.h"
#include "rendering/FaceDetector.h"
#include "rendering/SliceTimeline.h"

#include <QObject>
#include <QSize>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavren {

// loadError when screen.mov is there but holds no playable movie.
inline constexpr std::string_view screenUnreadableMessage = "The screen recording can't be read.";

struct AudioPeakEnvelope;

// What the view model uses beyond its own fields.
struct EditorServices {
    AnalyticsClient* analytics = &AnalyticsClient::shared();
    // Without one, every click sound counts as a missing resource.
    std::shared_ptr<const SoundLibrary> sounds;
    // Makes the face detector on the tracking thread.
    FaceDetector::Factory makeFaceDetector = [] { return FaceDetector(); };
    // Makes the players; without one, no player is ever built and compositions are the
    // assets themselves.
    std::shared_ptr<EditorMedia> media;
    // Seconds on the host's monotonic clock; paces the drift check.
    std::function<double()> hostSeconds;
    // Where the reading of the microphone's waveform runs, off the main thread. Nobody needs
    // to wait for it: it owns what it uses, stops within a frame when asked and hands its
    // result back through postTo.
    std::function<void(std::function<void()>)> runWaveformReading = runInBackground;
    // Where opening reads and parses the project's files, off the main thread; the work
    // owns what it uses and hands its result back through postTo. The user asked for the
    // project and watches it load: the reading runs at the user's own priority, not behind
    // whatever else keeps a busy machine's cores, as the background pool's would.
    std::function<void(std::function<void()>)> readProjectFolder = [](std::function<void()> work) {
        WorkerPool::shared(TaskPriority::userInitiated).post(std::move(work));
    };
    // The edit document that every edit, undo and redo saves is written on a thread of the
    // view model's own when set, else before the edit returns.
    bool savesInBackground = true;
};

class EditorViewModel final : public QObject {
    Q_OBJECT

public:
    // The view model's own state, announced field by field; the edits are the document's
    // and announce through it (document().changed).
    enum class Field {
        project, currentTime, isPlaying, timelineVisibleSeconds, videoSegments, selectedSegmentId, deletedTimeRanges,
        isSliceModeEnabled, shouldHideCursorForCurrentSegment, segmentsBeforeResize, selectedSidebarPanel,
        previousSidebarPanel, selectedZoomKeyframeId, zoomKeyframes, audioWaveformSamples,
    };
    Q_ENUM(Field)

    static constexpr double minSegmentDuration = 0.5;
    static constexpr const char* editorStateFileName = "editor-state.json";

    explicit EditorViewModel(EditorServices services = {}, QObject* parent = nullptr);
    // What the project's views share with it (usage signals, click sounds).
    const EditorServices& services() const { return services_; }
    ~EditorViewModel() override;

    // Every edit of the project and its undo history.
    ProjectDocument& document() { return document_; }
    const ProjectDocument& document() const { return document_; }
    // The face the camera follows, found once the camera recording is there and an edit asks
    // for it; announced by its own signal.
    const FaceTracking& faceTracking() const { return faceTracking_; }

    // What opening the folder found: set in one step when loading ends and announced once
    // (Field::project), as is a player's failure to play afterwards.
    const LoadedProject& project() const { return project_; }
    // Replaces what is known of the folder; loading does it, tests stand in for loading.
    void setProject(LoadedProject value);

    // What the user has picked out and how the timeline is shown; each change of it is
    // announced by the group signal of its Field (selectedSegmentId, selectedSidebarPanel ...).
    EditorSelection& selection() { return selection_; }
    const EditorSelection& selection() const { return selection_; }

    // ---- Stored fields -------------------------------------------------------------------
    double currentTime() const { return currentTime_; }
    void setCurrentTime(double value) { assign(currentTime_, value, Field::currentTime); }
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool value) { assign(isPlaying_, value, Field::isPlaying); }
    const SharedList<VideoSegment>& videoSegments() const { return document_.value().videoSegments; }
    void setVideoSegments(SharedList<VideoSegment> value);
    const std::vector<TimeRange>& deletedTimeRanges() const { return deletedTimeRanges_; }
    bool shouldHideCursorForCurrentSegment() const { return shouldHideCursorForCurrentSegment_; }
    const SharedList<ZoomKeyframe>& zoomKeyframes() const { return document_.value().zoomKeyframes; }
    void setZoomKeyframes(SharedList<ZoomKeyframe> value);
    const std::vector<float>& audioWaveformSamples() const { return audioWaveformSamples_; }
    void setAudioWaveformSamples(std::vector<float> value) { assign(audioWaveformSamples_, std::move(value), Field::audioWaveformSamples); }

    // ---- Derived values ------------------------------------------------------------------
    // What the slices make of the timeline, worked out once per change of the slices; the
    // queries below read it rather than sort the slices on every call.
    const SliceTimeline& sliceTimeline() const;
    // The output frame's shape as a ratio (callers scale it).
    Size aspectDimensions() const;
    // The kept content's length at normal speed: the kept end of the zoom frames.
    double displayDuration() const;
    std::optional<VideoSegment> segmentAtCurrentTime() const;

    // ---- Opening a project folder ---------------------------------------------------------
    // Ends loaded, or with loadError set when the folder holds no readable screen recording. Every
    // other file is optional: one that cannot be read is logged and left out. Finishes
    // later on the main thread, once the players are built; `ended` runs then (also after
    // a load error), unless the view model is gone by then.
    void loadProject(const std::filesystem::path& folder, std::function<void()> ended = {});
    // The screen recording's facts, or why it cannot be read.
    using ScreenProbe = std::variant<MovieInfo, std::string>;
    // What loading reads of the folder away from the main thread.
    struct ProjectFiles;

    // ---- Edit document and undo ----------------------------------------------------------
    // Writes editor-state.json atomically with the undo history (as many steps as fit in
    // storedHistoryBytes); failures are logged, and the first one in this editor is also
    // shown to the user. Returns once written; the saves of edits, undo and redo are
    // written on a thread of their own (EditorServices::savesInBackground), and one still
    // under way when the view model goes is finished first.
    void saveEditorState();
    // The zoom frames of a fresh recording, as one undo step.
    void createZoomsAutomatically();
    // Ends every committed edit: record the undo step, save.
    void commitEditorChange();
    void undo();
    void redo();

    // ---- Preview queries -----------------------------------------------------------------
    // Recording time of a player time.
    double sourceTime(double playerTime) const;
    double currentKeptTime() const;
    double outputDuration() const;
    // The slices as they play, or one default slice over all content.
    std::vector<VideoSegment> effectiveSegments() const;
    double maxZoomLevel() const;

    // ---- Playback -------------------------------------------------------------------------
    using AssetPtr = std::shared_ptr<const MediaAsset>;
    // The content ranges the players play back to back, none while they play the whole
    // recording: player time maps to content time through them. Replaced only when a
    // rebuild ends, which seeks (playheadChanged).
    const std::optional<std::vector<TimeRange>>& playerRanges() const { return playerRanges_; }
    // What the screen and camera players show now, through the player interface; empty
    // before the first picture or without a player.
    EditorPlayer::Picture screenPicture() const;
    EditorPlayer::Picture cameraPicture() const;
    // The pixels the preview draws the screen picture at (covering its largest zoom): the
    // screen player, and every one that replaces it, decodes no larger. Empty for full size.
    // With `area` (pixels of the recording) only that part is shown, at `size`.
    void setScreenPictureSize(QSize size, QRect area = {});

    void play();
    void pause();
    void seek(double playerTime);
    void stepForward(int frames);
    void stepBackward(int frames);

    // ---- Slice editing -------------------------------------------------------------------
    std::optional<VideoSegment> selectedSegment() const;
    void setSegmentSpeed(const Uuid& id, SegmentSpeed speed);
    void setSegmentHideCursor(const Uuid& id, bool hidden);
    void setSegmentMicrophoneMuted(const Uuid& id, bool muted);
    // Limited to 0...1.
    void setSegmentMicrophoneVolume(const Uuid& id, float volume);
    void deleteSegment(const Uuid& id);
    void ensureDefaultSegment();
    void setSegmentStart(const Uuid& id, double contentTime);
    void setSegmentEnd(const Uuid& id, double contentTime);
    void splitSegment(double contentTime);
    void cancelSegmentResize();
    void commitSegmentResize();

    // ---- Zoom frames ----------------------------------------------------------------------
    std::optional<ZoomKeyframe> selectedZoomKeyframe() const;
    void setZoomKeyframeLevel(const Uuid& id, double level);
    void resetZoomKeyframeLevel(const Uuid& id);
    void applyZoomLevelToAllKeyframes(const Uuid& id);
    void toggleZoomKeyframeDisabled(const Uuid& id);
    void deleteZoomKeyframe(const Uuid& id);
    bool canAddZoom(double keptTime) const;
    double availableZoomDuration(double keptTime) const;
    void addZoomKeyframe(double start, double duration);
    void updateZoomKeyframe(const Uuid& id, std::optional<double> start, std::optional<double> end);
    bool splitZoomKeyframe(const Uuid& id, double keptTime);

signals:
    // What was read from the project folder, and what loading it found.
    void projectChanged(tavren::EditorViewModel::Field field);
    // The slice list, its selection, the deleted ranges and slice mode.
    void slicesChanged(tavren::EditorViewModel::Field field);
    // The zoom frames and their selection.
    void zoomChanged(tavren::EditorViewModel::Field field);
    void sidebarChanged(tavren::EditorViewModel::Field field);
    // Playing or not, the timeline's span and the pointer hiding of the slice under the
    // playhead.
    void playbackChanged(tavren::EditorViewModel::Field field);
    // The 60 Hz tick while playing, and every seek.
    void playheadChanged(tavren::EditorViewModel::Field field);
    // A player shows a new picture, or the players were replaced.
    void picturesChanged();
    // Something the user must be told; nobody listening leaves it in the log only.
    void warningRaised(const tavren::EditorWarning& warning);

private:
    friend struct EditorViewModelProbe; // the tests' view of the bookkeeping

    // The view model's own fields that only it writes.
    void setDeletedTimeRanges(std::vector<TimeRange> value);
    void setShouldHideCursorForCurrentSegment(bool value) { assign(shouldHideCursorForCurrentSegment_, value, Field::shouldHideCursorForCurrentSegment); }
    // Content stretches outside the slices, in time order; gaps of 0.01 s or less are none.
    std::vector<TimeRange> cutRanges() const;

    // Draws the microphone waveform of what plays: the pause-free recording, or with cuts
    // only what the slices keep. The file is read once, off the main thread, into an outline
    // the waveform is drawn from: the first call returns at once and the waveform arrives
    // later on the main thread, drawn with the cuts of then; once it has arrived, a call for
    // the same file redraws it at once. Leaves the waveform alone when the file cannot be
    // decoded (logged; the next call reads it again).
    void generateWaveform(const std::filesystem::path& microphoneFile);
    // Applies the edit document, or starts the undo history on the defaults. An unreadable
    // document is backed up and the user is told; when the backup fails it is kept in
    // place until the user's next edit. Opening reads the document away from the main
    // thread and hands what it read here.
    void applyEditorState(EditorStateFile file);
    void afterUndoRedo();

    // Sounds each click of the pointer log once while playing, on the first refresh of the
    // playhead (recording time) shortly after it; clicks more than a second ago are forgotten.
    void soundClicks(double recordingTime);
    void loadClickSound();
    void playClickSound();
    // Starts finding the face in the project's camera recording, when there is one.
    void startFaceTracking();

    // Replaces the screen player with one for the asset, ticking the playhead and pausing at
    // its end; a failure of its item shows in loadError. The old player is not paused.
    void setupPlayer(const AssetPtr& asset);
    // A new camera (muted) or microphone player for the asset, through the media layer.
    std::shared_ptr<EditorPlayer> makeCameraPlayer(const AssetPtr& asset);
    std::shared_ptr<EditorPlayer> makeMicrophonePlayer(const AssetPtr& asset);
    // Applies the slice under the playhead: microphone volume, pointer hiding, and the
    // players' rates while playing.
    void applyAudioState();
    // Brings the players in line with the current kept ranges, unless they play those
    // already; returns at once and completes later on the main thread. A request during a
    // rebuild is folded into one more.
    void rebuildPlayers();
    // The given content ranges of the asset's tracks of the kinds, back to back; the asset
    // itself when that cannot be built. `done` runs later on the main thread.
    void makeComposition(const AssetPtr& asset, std::vector<MediaKind> kinds, std::vector<TimeRange> ranges,
                         std::function<void(AssetPtr)> done);
    void handlePlaybackTick(double playerTime);
    void handlePlaybackEnded();
    void correctPlayerDrift(double screenTime);

    void announce(Field field);
    // The edits as shown now.
    const EditorStateSnapshot& edits() const { return document_.value(); }
    template <typename T, typename U>
    void assign(T& field, U&& value, Field announced)
    {
        if (changeValue(field, std::forward<U>(value))) {
            announce(announced);
        }
    }
    template <typename T, typename U>
    void replace(T& field, U&& value, Field announced)
    {
        field = std::forward<U>(value);
        announce(announced);
    }

    // The players and the observers that tie them to the view model.
    void setPlayer(std::shared_ptr<EditorPlayer> value);
    void setCameraPlayer(std::shared_ptr<EditorPlayer> value);
    void setMicrophonePlayer(std::shared_ptr<EditorPlayer> value) { microphonePlayer_ = std::move(value); }
    // Forwards the player's new pictures as picturesChanged.
    void watchPictures(EditorPlayer& player);

    // Each builds its player on the recording without its paused spans and then runs `done`,
    // on the main thread and only while the view model exists. A screen recording that
    // cannot be read (no video, nothing complete, not a movie) leaves loadError instead, and
    // loadVideoAssetInfo returns false without running `done`.
    bool loadVideoAssetInfo(const std::filesystem::path& screenFile, const ScreenProbe& probe,
                            std::function<void()> done);
    void setupCameraPlayer(const std::filesystem::path& cameraFile, std::function<void()> done);
    void setupMicrophonePlayer(const std::filesystem::path& microphoneFile, std::function<void()> done);
    // The file asset's tracks of the kinds outside the paused spans, up to the file's own end,
    // back to back; the asset itself when there are no pauses or its length is unknown.
    // `done` runs later on the main thread. Its time is content time.
    void pauseFreeAsset(const std::shared_ptr<const MediaAsset>& asset, std::vector<MediaKind> kinds,
                        std::function<void(std::shared_ptr<const MediaAsset>)> done);
    // Loading ended without a project to show: what was found shows, with loadError.
    void endLoadingWithError();
    // A screen player failed to play: shown at once, or when loading ends.
    void showLoadError(std::string message);

    // Loading's second step, on the main thread with what was read of the folder.
    void openProjectFiles(const std::filesystem::path& folder, const std::filesystem::path& screen,
                          ProjectFiles files, std::function<void()> ended);
    // Loading's optional recordings: build the player when the file is there and readable,
    // then run `done`. A camera file that holds no playable video is left out with a warning.
    void loadCameraRecording(const ProjectFiles& files, std::function<void()> done);
    void loadMicrophoneRecording(const std::filesystem::path& folder,
                                 const std::optional<std::filesystem::path>& microphone, std::function<void()> done);
    void finishLoading(EditorStateFile editorState, const std::function<void()>& ended);
    // The waveform's outline: read off the main thread, then drawn over the kept ranges.
    void readWaveformOutline(const std::filesystem::path& microphoneFile);
    void stopWaveformReading();
    void drawWaveform();
    // Announces the lists in which the shown document differs from `before`, each followed by
    // its hook, as their setters would.
    void showDocumentChanges(const EditorStateSnapshot& before);
    // What a change of the shown document sets off, whoever made it.
    void documentChanged(DocumentParts parts);
    // Shows the value an undo or redo step put back, when it did.
    void restoreHistoryStep(const std::function<std::optional<DocumentParts>()>& step);
    void cameraSettingsDidChange();
    void setPlayerRanges(std::optional<std::vector<TimeRange>> ranges);
    void writeEditorState(bool inBackground);
    // The slices changed from `before`: what was worked out from them follows. A change of
    // how some slices play (speed, pointer, microphone) is taken over slice by slice; any
    // other change makes the timeline be worked out again when next asked for.
    void slicesChangedFrom(const SharedList<VideoSegment>& before);
    // Content time of a player time and back, through playerRanges_.
    double contentTimeOfPlayer(double playerTime) const;
    double playerTimeOfContent(double contentTime) const;
    void reportSaveFailure(const std::string& reason);

    // The first slice (zoom frame) with the id, by list position.
    std::optional<std::size_t> segmentIndex(const Uuid& id) const;
    std::optional<std::size_t> zoomKeyframeIndex(const Uuid& id) const;
    // Changes one list element in place: always announced, the hook runs.
    void editSegment(std::size_t index, const std::function<void(VideoSegment&)>& edit);
    void editZoomKeyframe(std::size_t index, const std::function<void(ZoomKeyframe&)>& edit);
    // Moves the zoom frames to cover the same content after the kept ranges were `keptBefore`.
    void retimeZoomKeyframes(const std::vector<TimeRange>& keptBefore);
    // Selection repair after a change of the slice or zoom frame list.
    void segmentsDidChange();
    void zoomKeyframesDidChange();
    // A new slice over all content at normal speed and full microphone level.
    VideoSegment wholeContentSegment() const;
    // The zoom frames' kept end: the kept length with slices, the content length without.
    double keptEnd() const;
    // Pointer log's stop time (recording time after which the pointer stands still).
    double cursorStopTime() const;
    void signal(std::string_view event, SignalParameters parameters = {});

    EditorServices services_;
    ProjectDocument document_;
    FaceTracking faceTracking_;
    // Writes the saves of edits away from the main thread; made by the first one.
    std::unique_ptr<EditorStateWriter> stateWriter_;
    // An unreadable edit document that could not be backed up: saved over only by an edit.
    bool keepsUnreadableEditorState_ = false;
    bool reportedSaveFailure_ = false;

    EditorSelection selection_;
    LoadedProject project_;
    // What the folder being opened has shown so far; none once loading ended.
    std::optional<LoadedProject> loading_;
    double currentTime_ = 0;
    bool isPlaying_ = false;
    // Worked out from the slices when first asked after they moved, and kept with the list
    // it is of: a timeline of other slices is never read.
    mutable std::shared_ptr<SliceTimeline> sliceTimeline_;
    mutable SharedList<VideoSegment> sliceTimelineOf_; // the slices it was worked out for
    std::vector<TimeRange> deletedTimeRanges_;
    bool shouldHideCursorForCurrentSegment_ = false;
    // Bookkeeping: never announced.
    std::shared_ptr<EditorPlayer> player_;
    QSize screenPictureSize_;
    QRect screenPictureArea_;
    std::optional<Uuid> lastSegmentId_;
    double lastDriftCheckTime_ = 0;
    bool isRebuildingPlayers_ = false;
    bool needsPlayerSync_ = false;
    std::optional<std::vector<TimeRange>> playerRanges_;
    KeptAxis playerAxis_; // over playerRanges_, for conversions by halving
    std::shared_ptr<EditorPlayer> cameraPlayer_;
    std::shared_ptr<EditorPlayer> microphonePlayer_;
    std::vector<float> audioWaveformSamples_;
    // The outline of the microphone recording the waveform is drawn from, once read; the file
    // it is read from, also while that reading runs; and that reading's stop, asked when
    // another file is read or the view model goes.
    std::shared_ptr<const AudioPeakEnvelope> waveformEnvelope_;
    std::optional<std::filesystem::path> waveformSource_;
    std::stop_source waveformReading_;
    std::shared_ptr<SoundPlayer> clickSoundPlayer_;
    std::optional<std::string> loadedClickSoundFile_;
    std::set<double> playedClickTimestamps_;
    AssetPtr baseVideoAsset_;
    AssetPtr baseCameraAsset_;
    AssetPtr baseMicrophoneAsset_;
    std::optional<int> timeObserver_;
    std::optional<int> endOfPlaybackObserver_;
    // Tests watch rebuilds start through this.
    std::function<void()> rebuildStarted_;
};

} // namespace tavren
