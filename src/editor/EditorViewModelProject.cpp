// Opening a project folder: the screen recording, the three logs, the recordings' facts
// and players with the paused spans removed, the microphone waveform and the edit document.

#include "editor/EditorViewModel.h"

#include "editor/MicrophoneWaveform.h"
#include "editor/ProjectFolderFile.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieProbe.h"
#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace tavren {
namespace {

constexpr std::string_view screenFileName = "screen.mov";
constexpr std::string_view cameraFileName = "camera.mov";
constexpr std::string_view microphoneFileName = "microphone.m4a";

std::string sizeText(Size size)
{
    return "(" + formatNumber(size.width) + ", " + formatNumber(size.height) + ")";
}

} // namespace

void EditorViewModel::loadProject(const std::filesystem::path& folder)
{
    debugLog("[EditorViewModel] Loading project from: " + folder.string());
    setProjectURL(folder);

    std::filesystem::path screen;
    try {
        screen = checkedProjectFile(folder, screenFileName);
    } catch (const std::exception& error) {
        if (isPresentInProject(folder, screenFileName)) {
            debugLog(std::string("[EditorViewModel] Refused the screen recording: ") + error.what());
        }
        const std::string message = "Video file not found: " + std::string(screenFileName);
        setLoadError(message);
        debugLog("[EditorViewModel] Error: " + message);
        return;
    }
    setVideoURL(folder / screenFileName);

    readLog<CursorData>(folder, "cursor data", [this](CursorData log) {
        const std::size_t events = log.events().size();
        const double scale = log.displayScaleFactor();
        setCursorData(std::move(log));
        setDisplayScaleFactor(scale);
        debugLog("[EditorViewModel] Loaded cursor data: " + std::to_string(events) + " events");
    });
    readLog<KeyboardData>(folder, "keyboard data", [this](KeyboardData log) {
        const std::size_t events = log.events.size();
        setKeyboardData(std::move(log));
        setHasKeyboardData(events > 0);
        debugLog("[EditorViewModel] Loaded keyboard data: " + std::to_string(events) + " events");
    });
    readLog<RecordingMetadata>(folder, "metadata", [this](RecordingMetadata metadata) {
        const double length = metadata.duration;
        setMetadata(std::move(metadata));
        debugLog("[EditorViewModel] Loaded metadata: duration=" + formatNumber(length) + "s");
    });

    loadVideoAssetInfo(screen);

    if (isPresentInProject(folder, cameraFileName)) {
        try {
            setupCameraPlayer(checkedProjectFile(folder, cameraFileName));
            setHasCameraRecording(true);
            debugLog("[EditorViewModel] Loaded camera recording");
        } catch (const FileError& error) {
            debugLog(std::string("[EditorViewModel] Failed to load camera recording: ") + error.what());
        }
    }
    if (isPresentInProject(folder, microphoneFileName)) {
        try {
            const std::filesystem::path microphone = checkedProjectFile(folder, microphoneFileName);
            setMicrophoneAudioURL(folder / microphoneFileName);
            setupMicrophonePlayer(microphone);
            setHasMicrophoneRecording(true);
            debugLog("[EditorViewModel] Loaded microphone recording");
            generateWaveform(microphone);
        } catch (const FileError& error) {
            debugLog(std::string("[EditorViewModel] Failed to load microphone recording: ") + error.what());
        }
    }

    loadEditorState();
    setIsLoaded(true);
    debugLog("[EditorViewModel] Project loaded successfully");
}

template <typename Log, typename Apply>
void EditorViewModel::readLog(const std::filesystem::path& folder, std::string_view what, Apply apply)
{
    if (!isPresentInProject(folder, Log::fileName)) {
        return;
    }
    try {
        apply(Log::read(checkedProjectFile(folder, Log::fileName)));
    } catch (const std::exception& error) {
        debugLog("[EditorViewModel] Failed to load " + std::string(what) + ": " + error.what());
    }
}

void EditorViewModel::loadVideoAssetInfo(const std::filesystem::path& screenFile)
{
    std::optional<MovieInfo> info;
    try {
        info = probeMovie(screenFile);
    } catch (const MediaError& error) {
        // Every property of the file fails alike.
        debugLog(std::string("[EditorViewModel] Failed to load duration: ") + error.what());
        debugLog(std::string("[EditorViewModel] Failed to load video size: ") + error.what());
    }
    if (info) {
        setDuration(info->duration.seconds());
        debugLog("[EditorViewModel] Video duration: " + formatNumber(duration_) + "s");
        if (!info->videoTracks.empty()) {
            const VideoTrackInfo& track = info->videoTracks.front();
            const AffineTransform& t = track.transform;
            // The display size may come out negative for a turned or mirrored picture.
            const Size shown{t.a * track.width + t.c * track.height, t.b * track.width + t.d * track.height};
            setVideoSize(shown);
            setVideoSize({std::abs(shown.width), std::abs(shown.height)});
            setSourceVideoBitrate(static_cast<float>(track.dataRate));
            debugLog("[EditorViewModel] Video size: " + sizeText(videoSize_));
        }
        setHasSystemAudio(!info->audioTracks.empty());
    } else {
        setHasSystemAudio(false);
    }
    setPlayer(setUpRecordingPlayer(RecordingStream::screen, screenFile));
}

void EditorViewModel::setupCameraPlayer(const std::filesystem::path& cameraFile)
{
    setCameraPlayer(setUpRecordingPlayer(RecordingStream::camera, cameraFile));
    // The camera's own sound, if any, is never played.
    if (cameraPlayer_) {
        cameraPlayer_->setMuted(true);
    }
}

void EditorViewModel::setupMicrophonePlayer(const std::filesystem::path& microphoneFile)
{
    // Not muted: the slices drive its volume.
    setMicrophonePlayer(setUpRecordingPlayer(RecordingStream::microphone, microphoneFile));
}

std::shared_ptr<EditorPlayer> EditorViewModel::setUpRecordingPlayer(RecordingStream stream,
                                                                    const std::filesystem::path& file)
{
    if (!playerSetup_) {
        return nullptr;
    }
    return playerSetup_(stream, file, pauseFreeAsset(file));
}

std::optional<std::vector<TimeRange>> EditorViewModel::pauseFreeAsset(const std::filesystem::path& file) const
{
    const PauseTimeline pauses = pauseTimeline();
    if (pauses.pauses.empty()) {
        return std::nullopt;
    }
    try {
        // Each recording is cut at its own end.
        return pauses.activeRanges(probeMovie(file).duration.seconds());
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

void EditorViewModel::generateWaveform(const std::filesystem::path& microphoneFile)
{
    AudioChannelSamples audio;
    try {
        audio = readFirstAudioChannel(microphoneFile);
    } catch (const MediaError& error) {
        debugLog(std::string("[EditorViewModel] Failed to generate waveform: ") + error.what());
        return;
    }
    if (audio.sampleRate <= 0) {
        debugLog("[EditorViewModel] Failed to generate waveform: no sample rate");
        return;
    }
    const double length = static_cast<double>(audio.samples.size()) / audio.sampleRate;
    const PauseTimeline pauses = pauseTimeline();
    std::vector<TimeRange> kept;
    if (playerRanges_ && !videoSegments_.empty()) {
        // Overlapping slices play each moment once, so they draw it once.
        for (const VideoSegment& slice : playedSlices(videoSegments_)) {
            const std::vector<TimeRange> pieces = pauses.recordingRanges(slice.startTime, slice.endTime).ranges;
            kept.insert(kept.end(), pieces.begin(), pieces.end());
        }
    } else {
        kept = pauses.activeRanges(length);
    }
    std::vector<float> peaks = waveformPeaks(audio.samples, audio.sampleRate, kept);
    const bool drawn = !peaks.empty();
    const std::size_t count = peaks.size();
    setAudioWaveformSamples(std::move(peaks));
    if (drawn) {
        debugLog("[EditorViewModel] Generated " + std::to_string(count) + " waveform samples");
    }
}

} // namespace tavren
