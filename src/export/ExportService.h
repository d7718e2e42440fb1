#pragma once
// Runs one export of the open project at a time, from the user's choices to the finished
// file at the destination: lays out the output timeline, prepares the frame compositor,
// has the video writer encode every assembled frame and the audio step add the sound (MP4)
// or hands each frame to the GIF writer as it is drawn (GIF), and puts the file in place. Reports phases and frame counts through `progress()`, turns every
// failure into a failed phase with a message, sends the export's usage signals, and removes
// every temporary file whatever the outcome.
//
// Threads: the public operations, the completion and every change of `progress()` happen on
// the main thread. The work itself runs on a road thread of the export's own, which reads
// only the ExportProject copy taken when the export started.
//
// Cancelling only asks: each export has one cancellation token, handed to every step (the
// compositor, the video writer, the audio step, the GIF writer); they stop at their next
// check, their reads of the recordings end at the next step, and the road tears down what it
// built. A cancel wins at every stage up to the moment the
// file starts moving to the destination; from then on the export completes. The service
// counts an export as running until its road has really ended, including a frame still being
// drawn after the frame time-out, so no second export can reach the compositor meanwhile.

#include "export/AudioMerger.h"
#include "export/ExportProgress.h"
#include "export/ExportProject.h"
#include "export/ExportSettings.h"
#include "export/FrameCompositor.h"
#include "export/VideoWriter.h"
#include "platform/AnalyticsClient.h"

#include <QObject>
#include <QSize>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <chrono>
#include <thread>

namespace tavren {

// Why an export of slices and pauses that keep nothing of the recording fails.
inline constexpr std::string_view noFrameToExportMessage = "The slices and pauses leave no frame to export";

struct ExportResult {
    std::filesystem::path destination; // set on success
    std::exception_ptr error;           // set on failure; ExportError::cancelled after a cancel

    bool succeeded() const { return !error; }
};

// What an export service is built with; tests replace parts of it.
struct ExportServiceOptions {
    // One audio step per MP4 export.
    AudioMergeStepFactory audioMerger = [] { return std::make_unique<AudioMerger>(); };
    // Where usage signals go; null: AnalyticsClient::shared().
    AnalyticsClient* analytics = nullptr;
    // The compositor's way of opening recordings.
    RecordingOpener recordings = RecordingOpener::movieFiles();
    VideoWriter::Limits writerLimits;
};

class ExportService final : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(const ExportResult&)>;

    using Options = ExportServiceOptions;

    explicit ExportService(Options options = {}, QObject* parent = nullptr);
    // Cancels a running export and returns at once, even while a read of the recordings is
    // held up; the road ends on its own and tears down what it built.
    ~ExportService() override;

    ExportProgress& progress() { return progress_; }
    const ExportProgress& progress() const { return progress_; }
    const ExportSettings& settings() const { return settings_; }
    // From the start of an export until its road has ended, which may be a little after the
    // phase already reads completed, failed or cancelled: a new export is accepted only once
    // roadEnded() has been announced.
    bool isRunning() const { return road_.joinable(); }

    // Starts exporting `project` with `settings` to `destination`; `completion` runs on the
    // main thread once, with the destination or the failure (ExportError, FileError,
    // MediaError or std::filesystem::filesystem_error). Throws ExportError::unknown
    // ("Export already in progress") at once, changing nothing, while another export runs.
    void exportProject(ExportProject project, ExportSettings settings, std::filesystem::path destination,
                       Completion completion);
    // Returns at once, having run the completion with ExportError::cancelled, unless the
    // file is already moving to the destination. The road ends afterwards (roadEnded): at
    // its next check, as soon as a read is asked to stop, or, when the file system holds a
    // read up, once that read returns.
    void cancelExport();
    // Back to idle between exports (after a failure, before trying again).
    void reset();

    // The staged output of every export that has started and not yet ended, in this
    // process. Quitting reads it to warn and to delete them. Main thread only.
    static const std::set<std::filesystem::path>& runningOutputs();

    // Waits up to `limit` for every road of this process to end, those of services already
    // gone included, and says whether they all did. The process calls it before it exits, so
    // that no road is still tearing down an encoder while the libraries are being unloaded.
    static bool waitForEveryRoad(std::chrono::milliseconds limit);

    struct Run; // one export, shared by the main thread and its road

signals:
    // The last export's road has ended and torn down its writers: isRunning() is false and
    // a new export is accepted.
    void roadEnded();

private:
    // The road uses nothing of the service but what its run holds, so that it may outlive it.
    static void runRoad(const std::shared_ptr<Run>& run);
    // The steps both roads take before their first frame. Throws ExportError::noVideoSource,
    // ExportError::cancelled and the compositor's failures.
    struct FrameWork;
    static std::shared_ptr<FrameWork> prepareFrames(const std::shared_ptr<Run>& run);
    // Main thread: the frames done of the running frame phase, unless the export has ended.
    static void showFrames(const std::shared_ptr<Run>& run, std::int64_t done, std::int64_t total);
    static void writeMP4(const std::shared_ptr<Run>& run);
    static void writeGIF(const std::shared_ptr<Run>& run);
    static void showPhase(const std::shared_ptr<Run>& run, ExportPhase phase);
    void finishRun(const std::shared_ptr<Run>& run, std::exception_ptr error, std::uintmax_t fileSize);
    void endRoad(const std::shared_ptr<Run>& run);

    Options options_;
    AnalyticsClient& analytics_;
    ExportProgress progress_;
    ExportSettings settings_;
    std::shared_ptr<FrameCompositor> compositor_;
    std::shared_ptr<Run> run_; // the running export, until its road has ended
    std::thread road_;
};

} // namespace tavren
