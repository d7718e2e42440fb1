#pragma once
// The observable state of the running export: its phase, the cancel flag, when it
// started and the frames done of the current frame phase. The export service writes it,
// the export sheet redraws from its signals. Each field announces only real changes.
// Main thread only.

#include "export/ExportPhase.h"
#include "platform/Date.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavren {

class ExportProgress final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;

    // `clock` gives "now" for the start time and the estimate; the wall clock by default.
    explicit ExportProgress(Clock clock = Date::now, QObject* parent = nullptr);

    const ExportPhase& phase() const { return phase_; }
    bool isCancelled() const { return isCancelled_; }
    const std::optional<Date>& startTime() const { return startTime_; }
    std::int64_t processedFrames() const { return processedFrames_; }
    std::int64_t totalFrames() const { return totalFrames_; }

    // A new export: preparing, not cancelled, started now, no frames.
    void start();
    // A frame phase also sets totalFrames to its total; processedFrames stays.
    void setPhase(ExportPhase phase);
    // Written by the service's cancel operation.
    void setIsCancelled(bool value);
    // Both counters, and the counters of the current phase when it is a frame phase.
    void updateFrames(std::int64_t processed, std::int64_t total);
    void reset();

    double progressFraction() const { return phase_.progressFraction(); }
    // Seconds left at the average rate since the export started (preparation included);
    // none before the first frame, once every frame is done, or without a start time.
    std::optional<double> estimatedTimeRemaining() const;
    // "42s" below a minute, else minutes and seconds as "2:05" (whole seconds, truncated).
    static std::string formatTimeRemaining(double seconds);

signals:
    void phaseChanged();
    void isCancelledChanged();
    void startTimeChanged();
    void processedFramesChanged();
    void totalFramesChanged();

private:
    template <typename T, typename U>
    void assign(T& field, U&& value, void (ExportProgress::*changed)());

    Clock clock_;
    ExportPhase phase_;
    bool isCancelled_ = false;
    std::optional<Date> startTime_;
    std::int64_t processedFrames_ = 0;
    std::int64_t totalFrames_ = 0;
};

} // namespace tavren
