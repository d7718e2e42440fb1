#include "platform/media/AudioMixWriter.h"

#include "platform/media/AssetWriter.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/TempoFilter.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <span>
#include <thread>

namespace tavren {

using namespace media;

namespace {

constexpr int kRate = kAudioMixSampleRate;
constexpr int kChannels = kAudioMixChannels;
// Mix samples handed to the encoder at a time, and source samples read per step.
constexpr std::int64_t kBlockFrames = 8192;
constexpr std::int64_t kReadFrames = 4096;
// A compressed frame decodes fully only after the frame before it, so reads that jump
// start this much earlier and drop the lead-in. Jumps shorter than this decode through.
constexpr std::int64_t kPrerollFrames = kRate / 10;

std::int64_t sampleAt(MediaTime time) { return time.rescaled(kRate); }

// The first audio track of one file as mix samples (kRate, kChannels), read from any
// position on: continuing reads decode straight on, jumps seek.
class SourceCursor {
public:
    explicit SourceCursor(std::filesystem::path file) : file_(std::move(file)) {}

    // The next read starts at source sample `at`.
    void moveTo(std::int64_t at)
    {
        if (!decoder_ || at < bufferStart_ || at > bufferEnd() + kPrerollFrames) {
            reopenAt(at);
        }
        while (bufferEnd() < at && decodeMore()) {
        }
        if (bufferStart_ > at) { // the track's sound begins later: silence until it does
            buffer_.insert(buffer_.begin(), static_cast<std::size_t>((bufferStart_ - at) * kChannels), 0.0F);
            bufferStart_ = at;
        }
        drop(std::min(at, bufferEnd()) - bufferStart_);
        bufferStart_ = std::max(bufferStart_, at); // the track ended before `at`
    }

    // Appends up to `frames` frames from the cursor on to `out`: fewer only at the end
    // of the track, none after it.
    std::int64_t read(std::int64_t frames, std::vector<float>& out)
    {
        while (bufferEnd() - bufferStart_ < frames && decodeMore()) {
        }
        const std::int64_t taken = std::min(frames, bufferEnd() - bufferStart_);
        out.insert(out.end(), buffer_.begin(), buffer_.begin() + taken * kChannels);
        drop(taken);
        return taken;
    }

private:
    std::int64_t bufferEnd() const { return bufferStart_ + static_cast<std::int64_t>(buffer_.size()) / kChannels; }

    void drop(std::int64_t frames)
    {
        buffer_.erase(buffer_.begin(), buffer_.begin() + frames * kChannels);
        bufferStart_ += frames;
    }

    // Near the start the file is opened afresh rather than sought, so that its first
    // samples decode exactly as on a plain read (the priming the codec hides included).
    void reopenAt(std::int64_t at)
    {
        if (!decoder_ || at <= kPrerollFrames) {
            decoder_ = std::make_unique<AudioDecoder>(file_.string());
            if (!decoder_->hasAudio()) {
                throw MediaError("\"" + file_.string() + "\" has no audio track");
            }
        }
        if (at > kPrerollFrames) {
            decoder_->seek(MediaTime{at - kPrerollFrames, kRate});
        }
        converter_.reset();
        buffer_.clear();
        timed_ = false;
        ended_ = false;
        bufferStart_ = 0;
    }

    bool decodeMore()
    {
        if (ended_) {
            return false;
        }
        const FramePtr frame = decoder_->next();
        if (!frame) {
            ended_ = true;
            return false;
        }
        if (!timed_) {
            // The first frame after opening or seeking says where the samples are; later
            // ones follow on without gaps, as the decoder hands them out.
            const std::optional<MediaTime> time = decoder_->timeOf(*frame);
            bufferStart_ = time ? time->rescaled(kRate) : 0;
            timed_ = true;
        }
        convert(*frame);
        // Samples before zero are never played: a movie written in fragments keeps its
        // encoder's priming there, which a plain read would otherwise hand out as the
        // first samples and so put all of its sound that much late.
        if (bufferStart_ < 0) {
            drop(std::min(-bufferStart_, bufferEnd() - bufferStart_));
        }
        return true;
    }

    // Appends the frame's samples to the buffer. A mono recording plays at its full level on
    // both sides, as it sounds when played alone; a plain upmix would lower it by 3 dB.
    void convert(const AVFrame& frame)
    {
        if (!converter_) {
            mono_ = frame.ch_layout.nb_channels == 1;
            converter_ = std::make_unique<FloatSampleConverter>(mono_ ? 1 : kChannels, kRate);
        }
        if (!mono_) {
            converter_->convert(frame, buffer_, file_.string());
            return;
        }
        monoSamples_.clear();
        converter_->convert(frame, monoSamples_, file_.string());
        for (const float sample : monoSamples_) {
            buffer_.insert(buffer_.end(), kChannels, sample);
        }
    }

    std::filesystem::path file_;
    std::unique_ptr<AudioDecoder> decoder_;
    std::unique_ptr<FloatSampleConverter> converter_;
    bool mono_ = false;
    std::vector<float> monoSamples_;
    std::vector<float> buffer_;   // decoded samples from bufferStart_ on
    std::int64_t bufferStart_ = 0;
    bool timed_ = false;
    bool ended_ = false;
};

// One track of the mix rendered in target order: pieces decoded, retimed and scaled by
// the track's volume into a short buffer of summed samples that the mix then takes.
class TrackRenderer {
public:
    explicit TrackRenderer(const AudioMixTrack& track) : track_(track)
    {
        for (const AudioVolumeStep& step : track.volumeSteps) {
            stepStarts_.push_back(sampleAt(step.time));
        }
    }

    // Adds the track's sound of mix samples [start, start + frames) into `block`.
    void mixInto(std::vector<float>& block, std::int64_t start, std::int64_t frames)
    {
        const std::int64_t end = start + frames;
        while (piece_ < track_.pieces.size()) {
            if (!tempo_ && sampleAt(track_.pieces[piece_].targetStart) >= end) {
                break;
            }
            if (tempo_ && written_ >= end) {
                break;
            }
            renderStep();
        }
        // Blocks come back to back, so the carry buffer starts at `start`.
        const std::int64_t available = std::min(frames, static_cast<std::int64_t>(carry_.size()) / kChannels);
        for (std::size_t i = 0; i < static_cast<std::size_t>(available * kChannels); ++i) {
            block[i] += carry_[i];
        }
        carry_.erase(carry_.begin(), carry_.begin() + available * kChannels);
        carryStart_ = end;
    }

private:
    void openPiece(const AudioMixPiece& piece)
    {
        auto& cursor = cursors_[piece.file];
        if (!cursor) {
            cursor = std::make_unique<SourceCursor>(piece.file);
        }
        cursor_ = cursor.get();
        const std::int64_t sourceStart = sampleAt(piece.sourceStart);
        cursor_->moveTo(sourceStart);
        sourceLeft_ = sampleAt(piece.sourceStart + piece.sourceDuration) - sourceStart;
        written_ = sampleAt(piece.targetStart);
        targetEnd_ = sampleAt(piece.targetEnd());
        const double rate = piece.sourceDuration.seconds() / piece.targetDuration.seconds();
        tempo_ = std::make_unique<TempoFilter>(kRate, kChannels, piece.sourceDuration == piece.targetDuration ? 1.0 : rate);
    }

    // Renders the next stretch of the current piece into the carry buffer.
    void renderStep()
    {
        if (!tempo_) {
            openPiece(track_.pieces[piece_]);
        }
        read_.clear();
        const std::int64_t got = sourceLeft_ > 0 ? cursor_->read(std::min(kReadFrames, sourceLeft_), read_) : 0;
        sourceLeft_ = got > 0 ? sourceLeft_ - got : 0;
        rendered_.clear();
        if (got > 0) {
            tempo_->process(std::span<const float>(read_), rendered_);
        }
        if (sourceLeft_ == 0) {
            tempo_->process({}, rendered_); // the end: flushes what the filter holds back
        }
        // Retiming gives close to the planned length; the plan wins, so later pieces stay put.
        const std::int64_t frames =
            std::min(static_cast<std::int64_t>(rendered_.size()) / kChannels, targetEnd_ - written_);
        addToCarry(written_, frames);
        written_ += frames;
        if (sourceLeft_ == 0 || written_ >= targetEnd_) {
            tempo_.reset();
            ++piece_;
        }
    }

    void addToCarry(std::int64_t at, std::int64_t frames)
    {
        // A piece never starts before sound already handed to the mix; should rounding
        // make one overlap it, the overlapping samples are the ones left out.
        const std::int64_t skip = std::max<std::int64_t>(carryStart_ - at, 0);
        if (skip >= frames) {
            return;
        }
        const std::int64_t first = at + skip - carryStart_;
        const std::size_t needed = static_cast<std::size_t>((first + frames - skip) * kChannels);
        if (carry_.size() < needed) {
            carry_.resize(needed, 0.0F);
        }
        const auto& steps = track_.volumeSteps;
        // Volume 1 before the first step, as in any mix.
        for (std::int64_t i = skip; i < frames; ++i) {
            const std::int64_t sample = at + i;
            while (step_ + 1 < steps.size() && stepStarts_[step_ + 1] <= sample) {
                ++step_;
            }
            const float volume = steps.empty() || stepStarts_[step_] > sample ? 1.0F : steps[step_].volume;
            for (int c = 0; c < kChannels; ++c) {
                carry_[static_cast<std::size_t>((first + i - skip) * kChannels + c)] +=
                    rendered_[static_cast<std::size_t>(i * kChannels + c)] * volume;
            }
        }
    }

    const AudioMixTrack& track_;
    std::map<std::filesystem::path, std::unique_ptr<SourceCursor>> cursors_;
    std::size_t piece_ = 0;      // the piece being rendered, or the next one
    std::vector<std::int64_t> stepStarts_; // mix sample of each volume step
    std::size_t step_ = 0;       // the volume step in effect at the last rendered sample
    SourceCursor* cursor_ = nullptr;
    std::unique_ptr<TempoFilter> tempo_; // present while a piece is open
    std::int64_t sourceLeft_ = 0; // source samples of the open piece still to read
    std::int64_t written_ = 0;    // mix sample up to which the open piece is rendered
    std::int64_t targetEnd_ = 0;
    std::vector<float> read_;
    std::vector<float> rendered_;
    std::vector<float> carry_;    // summed sound from carryStart_ on, not yet mixed
    std::int64_t carryStart_ = 0;
};

} // namespace

bool writeAudioMix(const AudioMix& mix, const std::filesystem::path& output, std::stop_token cancellation)
{
    const std::unique_ptr<AssetWriter> writer = makeAssetWriter(output, MediaFileType::appleM4A);
    const AssetWriter::Input input = writer->addInput(AudioSettings{kRate, kChannels, 0});
    if (!writer->startWriting()) {
        throw MediaError(writer->error());
    }
    writer->startSession(MediaTime::zero());
    try {
        std::vector<TrackRenderer> tracks(mix.tracks.begin(), mix.tracks.end());
        const std::int64_t total = sampleAt(mix.duration());
        std::vector<float> block;
        for (std::int64_t start = 0; start < total; start += kBlockFrames) {
            const std::int64_t frames = std::min(kBlockFrames, total - start);
            block.assign(static_cast<std::size_t>(frames * kChannels), 0.0F);
            for (TrackRenderer& track : tracks) {
                track.mixInto(block, start, frames);
            }
            while (!writer->isReadyForMoreMediaData(input) && !cancellation.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (cancellation.stop_requested()) {
                writer->cancelWriting();
                return false;
            }
            if (!writer->appendAudio(input, AudioSamples{block.data(), static_cast<int>(frames), kChannels, kRate},
                                     MediaTime{start, kRate})) {
                throw MediaError(writer->error());
            }
        }
        writer->markAsFinished(input);
        if (!writer->finishWriting()) {
            throw MediaError(writer->error());
        }
    } catch (const MediaError&) {
        writer->cancelWriting();
        throw;
    }
    return true;
}

} // namespace tavren
