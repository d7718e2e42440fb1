#include "export/AudioMerger.h"

#include "export/ExportError.h"
#include "export/ExportStaging.h"
#include "export/ExportTimelineCalculator.h"
#include "platform/Logger.h"
#include "platform/Uuid.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioMixWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/PassthroughMovieWriter.h"
#include "platform/media/ReadInterrupt.h"

#include <algorithm>
#include <system_error>

namespace tavren {

namespace {

constexpr Logger logger("AudioMerger");

// Every time the merger lays out is on this timescale, one tick per mixed sample.
constexpr std::int32_t kTimescale = 48000;

MediaTime mixTime(double seconds) { return MediaTime::fromSeconds(seconds, kTimescale); }

// The output time of recording time `t`, when a range keeps it (both ends included).
std::optional<double> outputTime(double t, const std::vector<ExportSourceRange>& ranges)
{
    for (const ExportSourceRange& range : ranges) {
        if (range.sourceStart <= t && t <= range.sourceEnd) {
            return range.outputStart + (t - range.sourceStart) / static_cast<double>(range.speed);
        }
    }
    return std::nullopt;
}

// Removes the temporary sound file however the merge ends.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A stage that ran and did not complete reads as the exporter's own failure would; the
// export service reports a cancelled export as cancelled whatever the stage says.
void runStage(const auto& stage)
{
    bool completed = false;
    try {
        completed = stage();
    } catch (const MediaError& error) {
        throw ExportError::encodingFailed(error.what());
    }
    if (!completed) {
        throw ExportError::encodingFailed("Export did not complete");
    }
}

} // namespace

std::optional<AudioMixTrack> AudioMerger::addAudioTrack(const std::filesystem::path& source, int trackID,
                                                        const std::vector<ExportSourceRange>& ranges)
{
    MovieInfo info;
    try {
        info = probeMovie(source);
    } catch (const MediaError& error) {
        logger.info("Skipping unreadable audio " + source.filename().string() + ": " + error.what());
        return std::nullopt;
    }
    if (info.audioTracks.empty()) {
        return std::nullopt;
    }
    const AudioTrackInfo& sound = info.audioTracks.front();
    const double trackStart = sound.range.start.seconds();
    const double trackEnd = sound.range.end().seconds();

    AudioMixTrack track{trackID, {}, {}};
    for (const ExportSourceRange& range : ranges) {
        // A microphone file may start later or end sooner than the screen recording.
        const double start = std::max(range.sourceStart, trackStart);
        const double end = std::min(range.sourceEnd, trackEnd);
        if (!(end > start)) {
            continue;
        }
        const double speed = static_cast<double>(range.speed);
        const MediaTime length = mixTime(end - start);
        const MediaTime played = range.speed == 1.0F ? length : mixTime((end - start) * (1.0 / speed));
        // A sliver that rounds to no sample on either side plays nothing, and the ratio of
        // its two lengths is no speed that the sound could be retimed by.
        if (length.value <= 0 || played.value <= 0) {
            continue;
        }
        track.pieces.push_back({source, mixTime(start), length,
                                mixTime(range.outputStart + (start - range.sourceStart) / speed), played});
    }
    if (track.pieces.empty()) {
        return std::nullopt;
    }
    return track;
}

std::optional<AudioMixTrack> AudioMerger::addClickSoundTrack(const ClickSound& clickSound,
                                                             const std::vector<ExportSourceRange>& ranges,
                                                             MediaTime videoDuration)
{
    const MovieInfo info = probeMovie(clickSound.url);
    if (info.audioTracks.empty()) {
        return std::nullopt;
    }
    // Decoding the whole (short) sound both proves that it plays and gives its exact length.
    const AudioChannelSamples sound = readFirstAudioChannel(clickSound.url);
    const double soundLength = static_cast<double>(sound.samples.size()) / sound.sampleRate;

    std::vector<double> times;
    for (const double t : clickSound.sourceTimes) {
        if (const std::optional<double> at = outputTime(t, ranges)) {
            times.push_back(*at);
        }
    }
    const auto intervals =
        ExportTimelineCalculator::clickIntervals(std::move(times), soundLength, videoDuration.seconds());
    if (intervals.empty()) {
        return std::nullopt;
    }
    AudioMixTrack track{clickSoundTrackID, {}, {{MediaTime::zero(), clickSound.volume}}};
    for (const ExportTimelineCalculator::ClickInterval& interval : intervals) {
        const MediaTime length = mixTime(interval.length);
        track.pieces.push_back({clickSound.url, MediaTime::zero(), length, mixTime(interval.start), length});
    }
    return track;
}

std::filesystem::path AudioMerger::mergeAudio(const std::filesystem::path& video,
                                              const std::filesystem::path& systemAudio,
                                              const std::optional<std::filesystem::path>& microphone,
                                              const std::optional<ClickSound>& clickSound,
                                              const ExportTimelineCalculator& timeline,
                                              const std::filesystem::path& output, std::stop_token cancellation)
{
    throwIfCancelled(cancellation);
    const media::ReadInterruptScope interrupt(cancellation);
    const MovieInfo movie = probeMovie(video);
    if (movie.videoTracks.empty()) {
        throw ExportError::encodingFailed("No video track found");
    }
    const MediaTime videoDuration = movie.duration;
    const std::vector<ExportSourceRange>& ranges = timeline.sourceRanges;

    AudioMix mix;
    // The slices' microphone volumes and mutes never touch the system audio; their speeds do.
    if (std::optional<AudioMixTrack> track = addAudioTrack(systemAudio, systemAudioTrackID, ranges)) {
        track->volumeSteps = {{MediaTime::zero(), 1.0F}};
        mix.tracks.push_back(std::move(*track));
    }
    if (microphone) {
        if (std::optional<AudioMixTrack> track = addAudioTrack(*microphone, microphoneTrackID, ranges)) {
            for (const ExportSourceRange& range : ranges) {
                track->volumeSteps.push_back({mixTime(range.outputStart), range.microphoneVolume});
            }
            mix.tracks.push_back(std::move(*track));
        }
    }
    if (clickSound) {
        // The click track joins whole or not at all: clicks without their volume would play
        // at full level whatever the user chose.
        try {
            if (std::optional<AudioMixTrack> track = addClickSoundTrack(*clickSound, ranges, videoDuration)) {
                mix.tracks.push_back(std::move(*track));
            }
        } catch (const std::exception& error) {
            logger.info(std::string("Failed to add click sounds: ") + error.what());
        }
    }

    if (std::filesystem::exists(output)) {
        std::filesystem::remove(output);
    }
    if (mix.tracks.empty()) {
        moveIntoPlace(video, output);
        return output;
    }

    // Beside the video: in the export's own folder of unfinished files.
    const TemporaryFile sound(video.parent_path() / ("temp_audio_" + Uuid::random().toString() + ".m4a"));
    throwIfCancelled(cancellation);
    runStage([&] { return writeAudioMix(mix, sound.path(), cancellation); });

    const MovieInfo mixed = probeMovie(sound.path());
    if (mixed.audioTracks.empty()) {
        throw ExportError::encodingFailed("No mixed audio track found");
    }
    const MediaTime audioLength = std::min(videoDuration, mixed.duration);
    throwIfCancelled(cancellation);
    runStage([&] { return writePassthroughMovie(video, sound.path(), audioLength, output, cancellation); });
    return output;
}

} // namespace tavren
