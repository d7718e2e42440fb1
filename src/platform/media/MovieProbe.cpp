/*
 * Describes a movie's video and audio tracks from what the opened input says of its streams, and
 * separately lists the times of its video key frames. probeMovie() visits the streams once and
 * lets rangeOf() place each track on the file's time line. videoKeyFrameTimes() opens the file
 * anew and reads its packets through to the end without decoding them, so its cost grows with the
 * file.
 */
#include "platform/media/MovieProbe.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

#include <algorithm>

namespace tavren {

using namespace media;

namespace {

// Zero stands for an unknown rate, which also keeps a 0/0 from being divided.
double rateOf(AVRational rate) { return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0; }

std::string tagText(std::uint32_t tag)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xff);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// A stream that does not say where it starts starts at zero; one that does not say how
// long it is lasts to the end of the file.
TrackRange rangeOf(const AVStream& stream, MediaTime fileDuration)
{
    const auto tb = static_cast<std::int32_t>(stream.time_base.den);
    // A base of 1/n maps onto a MediaTime exactly: 3003 ticks of 1/30000 become {3003, 30000}.
    // Other bases go through seconds, rounded to microseconds.
    const bool usableBase = stream.time_base.num == 1 && stream.time_base.den > 0;
    TrackRange range;
    if (stream.start_time != AV_NOPTS_VALUE) {
        range.start = usableBase ? MediaTime{stream.start_time, tb}
                                 : MediaTime::fromSeconds(stream.start_time * av_q2d(stream.time_base), 1'000'000);
    }
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        range.duration = usableBase ? MediaTime{stream.duration, tb}
                                    : MediaTime::fromSeconds(stream.duration * av_q2d(stream.time_base), 1'000'000);
    } else if (fileDuration > range.start) {
        range.duration = fileDuration - range.start;
    }
    // Media before zero (encoder priming) is never played.
    if (range.start < MediaTime::zero()) {
        // Shortened before the start is reset, so the end stays put: a start of -1024 and a
        // duration of 48000 become 0 and 46976. A track wholly before zero gets no duration.
        range.duration = std::max(range.duration + range.start, MediaTime::zero());
        range.start = MediaTime::zero();
    }
    return range;
}

} // namespace

MovieInfo probeMovie(const std::filesystem::path& path)
{
    const InputFormatPtr input = openInput(path.string());
    MovieInfo info;
    // FFmpeg marks an unknown duration with a negative value, so this test covers it as well.
    if (input->duration > 0) {
        info.duration = {input->duration, AV_TIME_BASE};
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream& stream = *input->streams[i];
        const AVCodecParameters& p = *stream.codecpar;
        // Cover art also appears as a video stream; it is no track and is skipped before the size
        // check.
        if (p.codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if (p.width < 1 || p.height < 1 || p.width > kMaxFrameSide || p.height > kMaxFrameSide) {
                throw MediaError("The video of \"" + path.string() + "\" has an impossible size");
            }
            VideoTrackInfo track;
            track.range = rangeOf(stream, info.duration);
            track.width = p.width;
            track.height = p.height;
            track.transform = displayTransform(stream);
            track.frameRate = rateOf(stream.avg_frame_rate) > 0 ? rateOf(stream.avg_frame_rate) : rateOf(stream.r_frame_rate);
            track.frameCount = stream.nb_frames;
            track.codec = avcodec_get_name(p.codec_id);
            track.codecTag = tagText(p.codec_tag);
            // The name is null for a profile FFmpeg does not know, and a string must not be
            // assigned from null.
            if (const char* profile = avcodec_profile_name(p.codec_id, p.profile)) {
                track.profile = profile;
            }
            track.dataRate = static_cast<double>(p.bit_rate);
            info.videoTracks.push_back(track);
        } else if (p.codec_type == AVMEDIA_TYPE_AUDIO) {
            AudioTrackInfo track;
            track.range = rangeOf(stream, info.duration);
            track.sampleRate = p.sample_rate;
            track.channels = p.ch_layout.nb_channels;
            track.codec = avcodec_get_name(p.codec_id);
            track.dataRate = static_cast<double>(p.bit_rate);
            info.audioTracks.push_back(track);
        }
    }
    return info;
}

// A stop request ends the reading early and returns the times found so far; a file without video
// gives an empty list.
std::vector<double> videoKeyFrameTimes(const std::filesystem::path& path, std::stop_token cancellation)
{
    const InputFormatPtr input = openInput(path.string());
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::vector<double> times;
    if (video < 0) {
        return times;
    }
    const AVRational base = input->streams[video]->time_base;
    const PacketPtr packet = makePacket();
    while (!cancellation.stop_requested() && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY)) {
            const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stamp != AV_NOPTS_VALUE) {
                times.push_back(static_cast<double>(stamp) * av_q2d(base));
            }
        }
        // Every packet is released before the next read, those of other streams included, since
        // each read hands over a new reference.
        av_packet_unref(packet.get());
    }
    // Packets come in decoding order, in which presentation times may step back.
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace tavren
