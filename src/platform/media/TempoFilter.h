#pragma once
// Changes the speed of interleaved float sound without changing its pitch (libavfilter's
// atempo). One atempo instance keeps quality only between half and double speed, so
// other speeds chain several. Speed 1 passes samples through untouched.

#include "platform/media/FFmpegSupport.h"

#include <span>
#include <vector>

struct AVFilterGraph;
struct AVFilterContext;

namespace tavren::media {

// The atempo factors whose product is `rate`, each within [0.5, 2].
std::vector<double> tempoStages(double rate);

class TempoFilter {
public:
    // Throws MediaError when the filter cannot be built (rate not above 0).
    TempoFilter(int sampleRate, int channels, double rate);
    ~TempoFilter();
    TempoFilter(const TempoFilter&) = delete;
    TempoFilter& operator=(const TempoFilter&) = delete;

    // Feeds samples and appends whatever the filter has ready to `out`. An empty input
    // ends the stream and flushes the rest.
    void process(std::span<const float> samples, std::vector<float>& out);

private:
    void collect(std::vector<float>& out);

    int sampleRate_;
    int channels_;
    bool passThrough_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::int64_t nextPts_ = 0;
    bool ended_ = false;
};

} // namespace tavren::media
