/*
 * Runs sound through an FFmpeg filter graph that changes its tempo. The constructor builds the
 * graph once: a buffer source, a chain of atempo stages, a conversion to packed floats and a sink.
 * Each call to process wraps its samples in a frame, pushes it into the source and lets collect
 * drain the sink, so output can lag behind input. An empty input flushes the graph, after which it
 * takes nothing more. At rate 1 no graph exists and samples are copied straight across.
 */
#include "platform/media/TempoFilter.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <cstring>
#include <sstream>

namespace tavren::media {

std::vector<double> tempoStages(double rate)
{
    std::vector<double> stages;
    while (rate > 2.0) {
        stages.push_back(2.0);
        rate /= 2.0;
    }
    while (rate < 0.5) {
        stages.push_back(0.5);
        rate /= 0.5;
    }
    stages.push_back(rate);
    return stages;
}

TempoFilter::TempoFilter(int sampleRate, int channels, double rate)
    : sampleRate_(sampleRate), channels_(channels), passThrough_(rate == 1.0)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(rate > 0)) {
        throw MediaError("A playback speed must be above zero");
    }
    if (passThrough_) {
        return;
    }
    graph_ = avfilter_graph_alloc();
    if (!graph_) {
        throw MediaError("Out of memory for a sound filter");
    }
    std::ostringstream source;
    source.imbue(std::locale::classic()); // the filter reads plain digits, whatever the user's locale
    source << "sample_rate=" << sampleRate << ":sample_fmt=flt:channel_layout=" << (channels == 1 ? "mono" : "stereo")
           << ":time_base=1/" << sampleRate;
    int result = avfilter_graph_create_filter(&source_, avfilter_get_by_name("abuffer"), "in", source.str().c_str(),
                                              nullptr, graph_);
    if (result >= 0) {
        result = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_);
    }
    std::ostringstream chain;
    chain.imbue(std::locale::classic());
    for (const double stage : tempoStages(rate)) {
        chain << "atempo=" << stage << ",";
    }
    // collect reads one interleaved plane of floats, so the output format is pinned here.
    chain << "aformat=sample_fmts=flt";
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (result >= 0 && outputs && inputs) {
        // The names are seen from outside the chain: the source's output feeds the chain's input,
        // and the sink takes what the chain puts out.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        result = avfilter_graph_parse_ptr(graph_, chain.str().c_str(), &inputs, &outputs, nullptr);
        if (result >= 0) {
            result = avfilter_graph_config(graph_, nullptr);
        }
    } else if (result >= 0) {
        result = AVERROR(ENOMEM);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (result < 0) {
        // A constructor that throws gets no destructor call, so the graph is freed here, and both
        // filter contexts with it.
        avfilter_graph_free(&graph_);
        throw MediaError("Couldn't build the speed filter: " + errorText(result));
    }
}

TempoFilter::~TempoFilter()
{
    avfilter_graph_free(&graph_);
}

void TempoFilter::process(std::span<const float> samples, std::vector<float>& out)
{
    if (passThrough_) {
        out.insert(out.end(), samples.begin(), samples.end());
        return;
    }
    if (ended_) {
        return;
    }
    if (samples.empty()) {
        ended_ = true;
        const int result = av_buffersrc_add_frame(source_, nullptr);
        if (result < 0) {
            throw MediaError("Couldn't change the speed of the sound: " + errorText(result));
        }
        collect(out);
        return;
    }
    FramePtr frame = makeFrame();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = sampleRate_;
    av_channel_layout_default(&frame->ch_layout, channels_);
    frame->nb_samples = static_cast<int>(samples.size() / static_cast<std::size_t>(channels_));
    frame->pts = nextPts_;
    // Time counts in sample frames, matching the 1/sampleRate time base: two stereo blocks of 960
    // floats get times 0 and 480.
    nextPts_ += frame->nb_samples;
    int result = av_frame_get_buffer(frame.get(), 0);
    if (result >= 0) {
        std::memcpy(frame->data[0], samples.data(), samples.size_bytes());
        result = av_buffersrc_add_frame(source_, frame.get());
    }
    if (result < 0) {
        throw MediaError("Couldn't change the speed of the sound: " + errorText(result));
    }
    collect(out);
}

void TempoFilter::collect(std::vector<float>& out)
{
    FramePtr frame = makeFrame();
    while (av_buffersink_get_frame(sink_, frame.get()) >= 0) {
        const auto* data = reinterpret_cast<const float*>(frame->data[0]);
        out.insert(out.end(), data, data + static_cast<std::ptrdiff_t>(frame->nb_samples) * channels_);
        av_frame_unref(frame.get());
    }
}

} // namespace tavren::media
