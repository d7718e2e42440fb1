/*
 * Keeps the phase and the separate frame counters in step and derives the remaining time from
 * them. Every write goes through one helper that stores the value first and then signals, so a
 * directly connected listener reads the new value.
 */
#include "export/ExportProgress.h"

#include "platform/ChangeValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tavren {

ExportProgress::ExportProgress(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {}

template <typename T, typename U>
void ExportProgress::assign(T& field, U&& value, void (ExportProgress::*changed)())
{
    if (changeValue(field, std::forward<U>(value))) {
        emit(this->*changed)();
    }
}

void ExportProgress::setPhase(ExportPhase phase)
{
    // Both values are read before the phase is moved from.
    const bool framePhase = phase.isFramePhase();
    const std::int64_t total = phase.total();
    assign(phase_, std::move(phase), &ExportProgress::phaseChanged);
    if (framePhase) {
        assign(totalFrames_, total, &ExportProgress::totalFramesChanged);
    }
}

void ExportProgress::setIsCancelled(bool value) { assign(isCancelled_, value, &ExportProgress::isCancelledChanged); }

void ExportProgress::start()
{
    setPhase(ExportPhase::preparing());
    setIsCancelled(false);
    assign(startTime_, std::optional<Date>(clock_()), &ExportProgress::startTimeChanged);
    assign(processedFrames_, std::int64_t{0}, &ExportProgress::processedFramesChanged);
    // Preparing is not a frame phase, so setPhase left the previous export's total in place.
    assign(totalFrames_, std::int64_t{0}, &ExportProgress::totalFramesChanged);
}

void ExportProgress::updateFrames(std::int64_t processed, std::int64_t total)
{
    assign(processedFrames_, processed, &ExportProgress::processedFramesChanged);
    assign(totalFrames_, total, &ExportProgress::totalFramesChanged);
    // Comes last, so listeners of phaseChanged find both counters updated. Outside a frame phase
    // withFrames returns an equal phase and nothing is signalled.
    setPhase(phase_.withFrames(processed, total));
}

void ExportProgress::reset()
{
    setPhase(ExportPhase::idle());
    setIsCancelled(false);
    assign(startTime_, std::optional<Date>(), &ExportProgress::startTimeChanged);
    assign(processedFrames_, std::int64_t{0}, &ExportProgress::processedFramesChanged);
    assign(totalFrames_, std::int64_t{0}, &ExportProgress::totalFramesChanged);
}

std::optional<double> ExportProgress::estimatedTimeRemaining() const
{
    if (processedFrames_ <= 0 || processedFrames_ >= totalFrames_ || !startTime_) {
        return std::nullopt;
    }
    const double elapsed = clock_().secondsSinceReferenceDate - startTime_->secondsSinceReferenceDate;
    const double rate = static_cast<double>(processedFrames_) / elapsed;
    // A clock set back makes the rate negative; written as a negation, the test rejects NaN too.
    // With 30 of 120 frames done after 10 seconds, the rate is 3 and 30 seconds remain.
    if (!(rate > 0)) {
        return std::nullopt;
    }
    return static_cast<double>(totalFrames_ - processedFrames_) / rate;
}

std::string ExportProgress::formatTimeRemaining(double seconds)
{
    // Estimates are finite and not negative; anything else must not reach the integer
    // conversion, which would be undefined for it.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e15) : 0.0;
    const auto whole = static_cast<long long>(clamped);
    if (whole < 60) {
        return std::to_string(whole) + "s";
    }
    // The clamp limits minutes to 14 digits, so the text fits. Hours are not split off: 3725
    // seconds read 62:05.
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace tavren
