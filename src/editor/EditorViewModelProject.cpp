// Opening a project folder: the screen recording, the three logs, the recordings' facts
// and players with the paused spans removed, the microphone waveform and the edit document.

#include "editor/EditorViewModel.h"

#include "editor/EditorStateFile.h"
#include "editor/MicrophoneWaveform.h"
#include "editor/ProjectFolderFile.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"
#include "platform/media/AudioPeakEnvelope.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieBoxes.h"
#include "platform/media/MovieProbe.h"
#include "platform/MainThread.h"
#include "rendering/TimeAxes.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <variant>

namespace tavren {
namespace {

constexpr Logger logger("EditorViewModel");

constexpr std::string_view screenFileName = "screen.mov";
constexpr std::string_view cameraFileName = "camera.mov";
constexpr std::string_view microphoneFileName = "microphone.m4a";

// The optional recording `name` of the folder, ready to open; none when it is missing or
// refused (logged).
std::optional<std::filesystem::path> optionalRecording(const std::filesystem::path& folder, std::string_view name,
                                                       std::string_view what)
{
    if (!isPresentInProject(folder, name)) {
        return std::nullopt;
    }
    try {
        return checkedProjectFile(folder, name);
    } catch (const FileError& error) {
        logger.info("Failed to load " + std::string(what) + " recording: " + error.what());
        return std::nullopt;
    }
}

std::string sizeText(Size size)
{
    return "(" + formatNumber(size.width) + ", " + formatNumber(size.height) + ")";
}

// `then` with the asset, on the main thread and only while the model exists.
std::function<void(EditorViewModel::AssetPtr)> whileAlive(EditorViewModel& model,
                                                          std::function<void(EditorViewModel&, EditorViewModel::AssetPtr)> then)
{
    return [self = QPointer(&model), then = std::move(then)](EditorViewModel::AssetPtr asset) {
        if (self) {
            then(*self, std::move(asset));
        }
    };
}

// One optional log of a project folder: the log, or why it could not be read; neither
// when the folder has none.
template <typename Log>
struct LogFile {
    std::optional<Log> log;
    std::optional<std::string> failure;
};

template <typename Log>
LogFile<Log> readLogFile(const std::filesystem::path& folder)
{
    LogFile<Log> file;
    if (!isPresentInProject(folder, Log::fileName)) {
        return file;
    }
    try {
        file.log = Log::read(checkedProjectFile(folder, Log::fileName));
    } catch (const std::exception& error) {
        file.failure = error.what();
    }
    return file;
}

// Hands the log to `apply`, or logs why it is left out.
template <typename Log, typename Apply>
void applyLog(LogFile<Log> file, std::string_view what, Apply apply)
{
    if (file.log) {
        apply(std::move(*file.log));
    } else if (file.failure) {
        logger.info("Failed to load " + std::string(what) + ": " + *file.failure);
    }
}

} // namespace

// What opening reads of a folder, read away from the main thread: the three logs, the
// screen recording's facts, which optional recordings there are, and the edit document.
struct EditorViewModel::ProjectFiles {
    LogFile<CursorData> cursor;
    LogFile<KeyboardData> keyboard;
    LogFile<RecordingMetadata> metadata;
    ScreenProbe screen;
    std::optional<std::filesystem::path> camera;
    // Why camera.mov, though there, is left out: it holds no movie to play.
    std::optional<std::string> cameraUnreadable;
    std::optional<std::filesystem::path> microphone;
    EditorStateFile editorState;
};

namespace {

using ScreenProbe = EditorViewModel::ScreenProbe;

ScreenProbe probeRecording(const std::filesystem::path& file)
{
    try {
        return probeMovie(file);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// Why the movie cannot be shown, or none when it can.
std::optional<std::string> unplayableVideo(const ScreenProbe& probe)
{
    if (const std::string* error = std::get_if<std::string>(&probe)) {
        return *error;
    }
    const MovieInfo& info = std::get<MovieInfo>(probe);
    if (info.videoTracks.empty()) {
        return "it holds no video";
    }
    if (!(info.duration > MediaTime::zero())) {
        return "it holds no complete part";
    }
    return std::nullopt;
}

// A recording whose process died inside a write ends in a torn fragment, for which readers
// refuse the whole file: each is cut back to its last whole fragment before anything is
// probed, and the part cut off is kept beside it.
void trimTornRecordings(const std::filesystem::path& folder)
{
    for (const std::string_view name : {screenFileName, cameraFileName, microphoneFileName}) {
        if (!isPresentInProject(folder, name)) {
            continue;
        }
        try {
            trimTornMovie(checkedProjectFile(folder, name));
        } catch (const FileError& error) {
            logger.info("Couldn't repair " + std::string(name) + ": " + error.what());
        }
    }
}

EditorViewModel::ProjectFiles readProjectFiles(const std::filesystem::path& folder, const std::filesystem::path& screen)
{
    trimTornRecordings(folder);
    EditorViewModel::ProjectFiles files;
    files.cursor = readLogFile<CursorData>(folder);
    files.keyboard = readLogFile<KeyboardData>(folder);
    files.metadata = readLogFile<RecordingMetadata>(folder);
    files.screen = probeRecording(screen);
    files.camera = optionalRecording(folder, cameraFileName, "camera");
    if (files.camera) {
        // A camera file every export would fail on is better left out at once, so that the
        // rest of the project plays and exports.
        files.cameraUnreadable = unplayableVideo(probeRecording(*files.camera));
        if (files.cameraUnreadable) {
            files.camera.reset();
        }
    }
    files.microphone = optionalRecording(folder, microphoneFileName, "microphone");
    files.editorState = readEditorStateFile(folder);
    return files;
}

} // namespace

void EditorViewModel::loadProject(const std::filesystem::path& folder, std::function<void()> ended)
{
    logger.info("Loading project from: " + folder.string());
    stopWaveformReading();
    loading_ = LoadedProject();
    loading_->projectURL = folder;

    std::filesystem::path screen;
    try {
        screen = checkedProjectFile(folder, screenFileName);
    } catch (const std::exception& error) {
        if (isPresentInProject(folder, screenFileName)) {
            logger.info(std::string("Refused the screen recording: ") + error.what());
        }
        const std::string message = "Video file not found: " + std::string(screenFileName);
        logger.info("Error: " + message);
        loading_->loadError = message;
        endLoadingWithError();
        if (ended) {
            ended();
        }
        return;
    }
    loading_->videoURL = folder / screenFileName;

    // The logs and the edit document of a long recording take seconds to parse: they are
    // read, and the recordings probed, away from the main thread while the editor shows
    // that it loads.
    services_.readProjectFolder([self = QPointer(this), folder, screen, ended = std::move(ended)]() mutable {
        auto files = std::make_shared<ProjectFiles>(readProjectFiles(folder, screen));
        postTo<EditorViewModel>(std::move(self), [folder, screen, files, ended](EditorViewModel& model) {
            model.openProjectFiles(folder, screen, std::move(*files), ended);
        });
    });
}

void EditorViewModel::openProjectFiles(const std::filesystem::path& folder, const std::filesystem::path& screen,
                                       ProjectFiles files, std::function<void()> ended)
{
    LoadedProject& found = *loading_;
    applyLog(std::move(files.cursor), "cursor data", [&found](CursorData log) {
        found.displayScaleFactor = log.displayScaleFactor();
        found.cursorData = std::make_shared<const CursorData>(std::move(log));
        logger.info("Loaded cursor data: " + std::to_string(found.cursorData->events().size()) + " events");
    });
    applyLog(std::move(files.keyboard), "keyboard data", [&found](KeyboardData log) {
        found.hasKeyboardData = !log.events.empty();
        found.keyboardData = std::make_shared<const KeyboardData>(std::move(log));
        logger.info("Loaded keyboard data: " + std::to_string(found.keyboardData->events.size()) + " events");
    });
    applyLog(std::move(files.metadata), "metadata", [&found](RecordingMetadata metadata) {
        found.metadata = std::move(metadata);
        logger.info("Loaded metadata: duration=" + formatNumber(found.metadata->duration) + "s");
    });

    const auto read = std::make_shared<ProjectFiles>(std::move(files));
    const auto ends = std::make_shared<std::function<void()>>(std::move(ended));
    const bool readable = loadVideoAssetInfo(screen, read->screen, [this, folder, read, ends] {
        loadCameraRecording(*read, [this, folder, read, ends] {
            loadMicrophoneRecording(folder, read->microphone, [this, read, ends] {
                finishLoading(std::move(read->editorState), *ends);
            });
        });
    });
    if (!readable) {
        endLoadingWithError();
        if (*ends) {
            (*ends)();
        }
    }
}

void EditorViewModel::loadCameraRecording(const ProjectFiles& files, std::function<void()> done)
{
    if (files.cameraUnreadable) {
        logger.info("Failed to load camera recording: " + *files.cameraUnreadable);
        emit warningRaised({EditorWarning::Kind::cameraNotLoaded, "The Camera Recording Couldn't Be Loaded",
                            "This project opened without its camera recording: camera.mov holds no video "
                            "Tavren can play (" + *files.cameraUnreadable +
                                "). The rest of the project plays and exports as usual."});
    }
    if (!files.camera) {
        done();
        return;
    }
    setupCameraPlayer(*files.camera, [this, done = std::move(done)] {
        loading_->hasCameraRecording = true;
        logger.info("Loaded camera recording");
        done();
    });
}

void EditorViewModel::loadMicrophoneRecording(const std::filesystem::path& folder,
                                              const std::optional<std::filesystem::path>& microphone,
                                              std::function<void()> done)
{
    if (!microphone) {
        done();
        return;
    }
    loading_->microphoneAudioURL = folder / microphoneFileName;
    setupMicrophonePlayer(*microphone, [this, microphone = *microphone, done = std::move(done)] {
        loading_->hasMicrophoneRecording = true;
        logger.info("Loaded microphone recording");
        generateWaveform(microphone);
        done();
    });
}

void EditorViewModel::finishLoading(EditorStateFile editorState, const std::function<void()>& ended)
{
    // The edit document is applied before the project shows, so that the views that
    // appear with it draw the user's edits from their first picture. A document without
    // slices of its own starts from the slice over the whole recording, part of the
    // starting value that undo cannot take away.
    project_ = std::move(*loading_);
    project_.isLoaded = true;
    loading_.reset();
    applyEditorState(std::move(editorState));
    if (videoSegments().empty()) {
        ensureDefaultSegment();
        document_.commitWithoutStep();
    }
    announce(Field::project);
    logger.info("Project loaded successfully");
    if (ended) {
        ended();
    }
}

void EditorViewModel::endLoadingWithError()
{
    project_ = std::move(*loading_);
    loading_.reset();
    announce(Field::project);
}

void EditorViewModel::setProject(LoadedProject value)
{
    project_ = std::move(value);
    announce(Field::project);
}

void EditorViewModel::showLoadError(std::string message)
{
    if (loading_) {
        loading_->loadError = std::move(message); // shown when loading ends
        return;
    }
    LoadedProject failed = project_;
    failed.loadError = std::move(message);
    setProject(std::move(failed));
}

bool EditorViewModel::loadVideoAssetInfo(const std::filesystem::path& screenFile, const ScreenProbe& probe,
                                         std::function<void()> done)
{
    // A project without a playable screen recording would open empty, as if it lasted no
    // time; the user is told instead, and nothing more of the folder is read.
    const auto unreadable = [this](const std::string& reason) {
        logger.info("Error: the screen recording can't be read: " + reason);
        loading_->loadError = std::string(screenUnreadableMessage);
        return false;
    };
    if (const std::optional<std::string> reason = unplayableVideo(probe)) {
        return unreadable(*reason);
    }
    const MovieInfo& info = std::get<MovieInfo>(probe);
    LoadedProject& found = *loading_;
    found.duration = info.duration.seconds();
    logger.info("Video duration: " + formatNumber(found.duration) + "s");
    const VideoTrackInfo& track = info.videoTracks.front();
    const AffineTransform& t = track.transform;
    // The display size may come out negative for a turned or mirrored picture.
    const Size shown{t.a * track.width + t.c * track.height, t.b * track.width + t.d * track.height};
    found.videoSize = {std::abs(shown.width), std::abs(shown.height)};
    found.sourceVideoBitrate = static_cast<float>(track.dataRate);
    logger.info("Video size: " + sizeText(found.videoSize));
    found.hasSystemAudio = !info.audioTracks.empty();
    pauseFreeAsset(MediaAsset::ofFile(screenFile), {MediaKind::video, MediaKind::audio},
                   whileAlive(*this, [done = std::move(done)](EditorViewModel& model, AssetPtr base) {
                       model.baseVideoAsset_ = base;
                       model.setupPlayer(base);
                       done();
                   }));
    return true;
}

void EditorViewModel::setupCameraPlayer(const std::filesystem::path& cameraFile, std::function<void()> done)
{
    pauseFreeAsset(MediaAsset::ofFile(cameraFile), {MediaKind::video},
                   whileAlive(*this, [done = std::move(done)](EditorViewModel& model, AssetPtr base) {
                       model.baseCameraAsset_ = base;
                       model.setCameraPlayer(model.makeCameraPlayer(base));
                       done();
                   }));
}

void EditorViewModel::setupMicrophonePlayer(const std::filesystem::path& microphoneFile, std::function<void()> done)
{
    pauseFreeAsset(MediaAsset::ofFile(microphoneFile), {MediaKind::audio},
                   whileAlive(*this, [done = std::move(done)](EditorViewModel& model, AssetPtr base) {
                       model.baseMicrophoneAsset_ = base;
                       model.setMicrophonePlayer(model.makeMicrophonePlayer(base));
                       done();
                   }));
}

void EditorViewModel::pauseFreeAsset(const AssetPtr& asset, std::vector<MediaKind> kinds, std::function<void(AssetPtr)> done)
{
    // While the folder loads, the pauses are those it has shown so far.
    const PauseTimeline pauses = (loading_ ? *loading_ : project_).pauseTimeline();
    if (pauses.pauses.empty() || !asset->file()) {
        // Answers on a later step of the main thread, as a composition would.
        postTo<EditorViewModel>(this, [asset, done = std::move(done)](EditorViewModel&) { done(asset); });
        return;
    }
    // Each recording is cut at its own end, which only the file can tell: it is read off the
    // main thread, like every other look into the project's folder.
    services_.readProjectFolder([file = *asset->file(), asset, kinds = std::move(kinds), pauses, done = std::move(done),
                    self = QPointer(this)]() mutable {
        std::optional<double> length;
        try {
            length = probeMovie(file).duration.seconds();
        } catch (const MediaError&) {
        }
        postTo<EditorViewModel>(self, [asset, kinds = std::move(kinds), pauses, length,
                                       done = std::move(done)](EditorViewModel& model) mutable {
            if (!length) {
                done(asset);
                return;
            }
            model.makeComposition(asset, std::move(kinds), pauses.activeRanges(*length), std::move(done));
        });
    });
}

void EditorViewModel::generateWaveform(const std::filesystem::path& microphoneFile)
{
    if (waveformSource_ != microphoneFile) {
        readWaveformOutline(microphoneFile);
    } else if (waveformEnvelope_) {
        drawWaveform();
    } // else still being read: drawn when it arrives
}

void EditorViewModel::readWaveformOutline(const std::filesystem::path& microphoneFile)
{
    stopWaveformReading();
    waveformSource_ = microphoneFile;
    const std::stop_token reading = waveformReading_.get_token();
    services_.runWaveformReading([microphoneFile, reading, self = QPointer(this)] {
        std::shared_ptr<const AudioPeakEnvelope> outline;
        std::string failure;
        try {
            outline = std::make_shared<const AudioPeakEnvelope>(readAudioPeakEnvelope(microphoneFile, reading));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        postTo<EditorViewModel>(self, [reading, outline = std::move(outline), failure](EditorViewModel& model) {
            if (reading.stop_requested()) {
                return; // the model has moved on to another reading
            }
            if (!outline) {
                model.waveformSource_.reset();
                logger.info("Failed to generate waveform: " + failure);
                return;
            }
            model.waveformEnvelope_ = outline;
            model.drawWaveform();
        });
    });
}

void EditorViewModel::stopWaveformReading()
{
    waveformReading_.request_stop();
    waveformReading_ = std::stop_source();
    waveformSource_.reset();
    waveformEnvelope_.reset();
}

void EditorViewModel::drawWaveform()
{
    const double length = static_cast<double>(waveformEnvelope_->sampleCount) / waveformEnvelope_->sampleRate;
    const PauseTimeline pauses = project_.pauseTimeline();
    std::vector<TimeRange> kept;
    if (playerRanges_ && !videoSegments().empty()) {
        // Overlapping slices play each moment once, so they draw it once.
        for (const VideoSegment& slice : sliceTimeline().played()) {
            const std::vector<TimeRange> pieces = pauses.recordingRanges(slice.startTime, slice.endTime).ranges;
            kept.insert(kept.end(), pieces.begin(), pieces.end());
        }
    } else {
        kept = pauses.activeRanges(length);
    }
    std::vector<float> peaks = waveformPeaks(*waveformEnvelope_, kept);
    const bool drawn = !peaks.empty();
    const std::size_t count = peaks.size();
    setAudioWaveformSamples(std::move(peaks));
    if (drawn) {
        logger.info("Generated " + std::to_string(count) + " waveform samples");
    }
}

} // namespace tavren
