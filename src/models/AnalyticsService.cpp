/*
 * Turns the figures of three events into text parameters and hands them to the AnalyticsClient the
 * service refers to. The duration first goes through wholeSeconds, and each list of pairs through
 * makeSignalParameters. Nothing is kept between calls.
 */
#include "models/AnalyticsService.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavren {
namespace {

std::int64_t wholeSeconds(double seconds)
{
    // std::clamp lets a NaN through, and casting that is undefined. Infinities also count as 0
    // here, not as the limit.
    if (!std::isfinite(seconds)) {
        return 0;
    }
    // Clamped first: converting a double beyond the 64-bit range is undefined.
    constexpr double limit = 9.2e18;
    // 12.9 gives 12 and -3.9 gives -3; the limit lies just under 2^63, about 9.223e18.
    return static_cast<std::int64_t>(std::trunc(std::clamp(seconds, -limit, limit)));
}

} // namespace

SignalParameters makeSignalParameters(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    SignalParameters parameters;
    for (const auto& [key, value] : pairs) {
        parameters[key] = value;
    }
    return parameters;
}

std::string signalValue(bool value) { return value ? "true" : "false"; }

AnalyticsService& AnalyticsService::shared()
{
    // Built on the first call and bound to the client by reference.
    static AnalyticsService service(AnalyticsClient::shared());
    return service;
}

void AnalyticsService::trackRecordingStopped(std::int64_t pauseCount, double durationSeconds)
{
    client_.signal(AnalyticsEvent::recordingStopped,
                   makeSignalParameters({{"duration_seconds", std::to_string(wholeSeconds(durationSeconds))},
                                         {"pause_count", std::to_string(pauseCount)}}));
}

void AnalyticsService::trackExportStarted(const std::string& format, const std::string& resolution,
                                          std::int64_t frameRate)
{
    client_.signal(AnalyticsEvent::exportStarted,
                   makeSignalParameters(
                       {{"format", format}, {"resolution", resolution}, {"frame_rate", std::to_string(frameRate)}}));
}

void AnalyticsService::trackExportCompleted(const std::string& format, std::int64_t fileSizeBytes)
{
    // Integer division drops the remainder: 2,999,999 bytes give "2" and 999,999 give "0".
    client_.signal(AnalyticsEvent::exportCompleted,
                   makeSignalParameters({{"format", format}, {"file_size_mb", std::to_string(fileSizeBytes / 1000000)}}));
}

} // namespace tavren
