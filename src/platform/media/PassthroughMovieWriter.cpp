/*
 * Joins the two tracks with a two-way merge: each source holds at most one packet, and the one
 * with the earlier decoding time is written next. Both inputs are opened first, then the output's
 * context, tracks and file, and after that come header, packets and trailer, an order the muxer
 * requires. Negative FFmpeg results become MediaError through check(), and the writer's catch
 * block closes and removes the partial file before passing the error on.
 */
#include "platform/media/PassthroughMovieWriter.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaError.h"

#include <system_error>

namespace tavren {

using namespace media;

namespace {

struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        // pb is null until avio_open succeeds, and avformat_free_context does not close it, so the
        // file is closed here first.
        if (context->pb) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};

// One input file read packet by packet from one of its tracks.
struct Source {
    InputFormatPtr input;
    AVStream* stream = nullptr;
    AVStream* target = nullptr;
    PacketPtr packet = makePacket();
    bool holding = false; // `packet` is read and not yet written
    bool ended = false;
};

Source openSource(const std::filesystem::path& path, AVMediaType kind, const char* what)
{
    Source source{openInput(path.string())};
    const int index = av_find_best_stream(source.input.get(), kind, -1, -1, nullptr, 0);
    if (index < 0) {
        throw MediaError("\"" + path.string() + "\" has no " + what + " track");
    }
    source.stream = source.input->streams[index];
    return source;
}

void check(int result, const std::string& what)
{
    if (result < 0) {
        throw MediaError(what + ": " + errorText(result));
    }
}

AVStream* addCopiedStream(AVFormatContext& output, const AVStream& from)
{
    AVStream* stream = avformat_new_stream(&output, nullptr);
    if (!stream) {
        throw MediaError("Couldn't add a track");
    }
    check(avcodec_parameters_copy(stream->codecpar, from.codecpar), "Couldn't describe a track");
    stream->codecpar->codec_tag = 0; // let the MPEG-4 muxer pick its own tag for the codec
    // A request to the muxer: writing the header may replace it, so packets are later rescaled to
    // the time base the target has by then.
    stream->time_base = from.time_base;
    stream->avg_frame_rate = from.avg_frame_rate;
    setDisplayTransform(*stream, displayTransform(from));
    return stream;
}

// Reads the source's next packet of its track into `packet`; false at its end.
bool readNext(Source& source, const std::string& name)
{
    while (true) {
        // av_read_frame does not release what the packet held, so the previous one, perhaps of
        // another track, is dropped first.
        av_packet_unref(source.packet.get());
        const int read = av_read_frame(source.input.get(), source.packet.get());
        if (read == AVERROR_EOF) {
            return false;
        }
        check(read, "Couldn't read \"" + name + "\"");
        if (source.packet->stream_index == source.stream->index) {
            return true;
        }
    }
}

void removeFile(const std::filesystem::path& path)
{
    // The error_code overload keeps a failed removal from throwing in place of the MediaError
    // being passed on.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

bool writePassthroughMovie(const std::filesystem::path& video, const std::filesystem::path& audio,
                           MediaTime audioLength, const std::filesystem::path& output,
                           std::stop_token cancellation)
{
    // Opened before the output, so a missing track throws while a file already at the output path
    // is still untouched.
    Source sources[2] = {openSource(video, AVMEDIA_TYPE_VIDEO, "video"), openSource(audio, AVMEDIA_TYPE_AUDIO, "audio")};
    const std::string names[2] = {video.string(), audio.string()};
    Source& sound = sources[1];
    // The limit in the sound track's own ticks, to compare with packet times: 2 s in a time base
    // of 1/48000 is 96000.
    const std::int64_t audioEnd =
        av_rescale_q(audioLength.value, AVRational{1, audioLength.timescale}, sound.stream->time_base);

    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, "mp4", output.c_str()),
          "Couldn't create \"" + output.string() + "\"");
    std::unique_ptr<AVFormatContext, OutputCloser> file(raw);
    bool started = false;
    try {
        for (Source& source : sources) {
            source.target = addCopiedStream(*file, *source.stream);
        }
        check(avio_open(&file->pb, output.c_str(), AVIO_FLAG_WRITE), "Couldn't open \"" + output.string() + "\" for writing");
        // Set once the file is open: a failure before this leaves whatever was at the output path
        // in place.
        started = true;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int header = avformat_write_header(file.get(), &options);
        // Freed before the check, which may throw and would leak the entries left in it.
        av_dict_free(&options);
        check(header, "Couldn't start \"" + output.string() + "\"");

        // Packets leave in decoding-time order across both tracks, so the muxer interleaves
        // them without holding either file in memory.
        while (true) {
            if (cancellation.stop_requested()) {
                file.reset();
                removeFile(output);
                return false;
            }
            for (int i = 0; i < 2; ++i) {
                Source& source = sources[i];
                if (!source.holding && !source.ended) {
                    source.ended = !readNext(source, names[i]);
                    source.holding = !source.ended;
                }
            }
            // A sound packet starting at or past the limit is not written, and `ended` stops
            // further reads of that file.
            if (sound.holding && sound.packet->pts != AV_NOPTS_VALUE && sound.packet->pts >= audioEnd) {
                sound.holding = false;
                sound.ended = true;
            }
            if (!sources[0].holding && !sound.holding) {
                break;
            }
            // Video goes first on equal times; sound is taken when strictly earlier or when the
            // video has run out.
            Source* next = &sources[0];
            if (!sources[0].holding ||
                (sound.holding && av_compare_ts(sound.packet->dts, sound.stream->time_base, sources[0].packet->dts,
                                                sources[0].stream->time_base) < 0)) {
                next = &sound;
            }
            // With the limit at 96000, a 1024-tick packet at 95232 would end at 96256, so its
            // duration becomes 768. The coded samples themselves stay whole.
            if (next == &sound && sound.packet->pts != AV_NOPTS_VALUE && sound.packet->pts + sound.packet->duration > audioEnd) {
                sound.packet->duration = audioEnd - sound.packet->pts;
            }
            // This source is refilled on the next pass, while the other keeps its packet waiting.
            next->holding = false;
            next->packet->stream_index = next->target->index;
            next->packet->pos = -1;
            av_packet_rescale_ts(next->packet.get(), next->stream->time_base, next->target->time_base);
            check(av_interleaved_write_frame(file.get(), next->packet.get()), "Couldn't write \"" + output.string() + "\"");
        }
        check(av_write_trailer(file.get()), "Couldn't complete \"" + output.string() + "\"");
    } catch (const MediaError&) {
        file.reset();
        if (started) {
            removeFile(output);
        }
        throw;
    }
    return true;
}

} // namespace tavren
