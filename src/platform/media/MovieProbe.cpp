#include "platform/media/MovieProbe.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

namespace tavren {

using namespace media;

namespace {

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

} // namespace

MovieInfo probeMovie(const std::filesystem::path& path)
{
    const InputFormatPtr input = openInput(path.string());
    MovieInfo info;
    if (input->duration > 0) {
        info.duration = {input->duration, AV_TIME_BASE};
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream& stream = *input->streams[i];
        const AVCodecParameters& p = *stream.codecpar;
        if (p.codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if (p.width < 1 || p.height < 1 || p.width > kMaxFrameSide || p.height > kMaxFrameSide) {
                throw MediaError("The video of \"" + path.string() + "\" has an impossible size");
            }
            VideoTrackInfo track;
            track.width = p.width;
            track.height = p.height;
            track.transform = displayTransform(stream);
            track.frameRate = rateOf(stream.avg_frame_rate) > 0 ? rateOf(stream.avg_frame_rate) : rateOf(stream.r_frame_rate);
            track.frameCount = stream.nb_frames;
            track.codec = avcodec_get_name(p.codec_id);
            track.codecTag = tagText(p.codec_tag);
            if (const char* profile = avcodec_profile_name(p.codec_id, p.profile)) {
                track.profile = profile;
            }
            track.dataRate = static_cast<double>(p.bit_rate);
            info.videoTracks.push_back(track);
        } else if (p.codec_type == AVMEDIA_TYPE_AUDIO) {
            AudioTrackInfo track;
            if (stream.start_time != AV_NOPTS_VALUE && stream.start_time > 0) {
                track.start = toMediaTime(stream.start_time, stream.time_base);
            }
            track.duration = stream.duration > 0 ? toMediaTime(stream.duration, stream.time_base)
                                                 : info.duration - track.start;
            track.sampleRate = p.sample_rate;
            track.channels = p.ch_layout.nb_channels;
            track.codec = avcodec_get_name(p.codec_id);
            track.dataRate = static_cast<double>(p.bit_rate);
            info.audioTracks.push_back(track);
        }
    }
    return info;
}

} // namespace tavren
