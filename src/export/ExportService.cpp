#include "export/ExportService.h"

#include "export/ExportError.h"
#include "export/ExportStaging.h"
#include "export/ExportWorkFolder.h"
#include "export/FramesAhead.h"
#include "export/OutputFrameAssembly.h"
#include "export/StreamingGIFGenerator.h"
#include "export/VideoCodecSettings.h"
#include "models/AnalyticsService.h"
#include "models/CursorOptions.h"
#include "platform/AppResources.h"
#include "platform/ErrorText.h"
#include "platform/FileIO.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"
#include "platform/StandardFolders.h"
#include "platform/Uuid.h"
#include "platform/media/MediaError.h"
#include "rendering/ZoomSmoother.h"

#include <QPointer>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace tavren {

// One export, shared by the main thread and its road. The main thread only reads the fields
// set at the start and asks for a cancel; the road owns the writer and the audio step.
// Nothing the road's steps keep (the compositor's readers) holds the run itself: they get
// only the export's token.
struct ExportService::Run {
    QPointer<ExportService> service; // read on the main thread only
    ExportProject project;
    ExportSettings settings;
    std::filesystem::path destination;
    // The unfinished files' own folder, which the next start removes should the process die
    // (none when it could not be made: they then go to the temporary folder itself).
    std::unique_ptr<ExportWorkFolder> work;
    std::filesystem::path staging;
    std::filesystem::path stagedOutput;
    std::shared_ptr<FrameCompositor> compositor;
    // The road's own copies: it may outlive the service.
    AudioMergeStepFactory audioMerger;
    VideoWriter::Limits writerLimits;
    Completion completion; // main thread
    bool reported = false; // main thread: the completion has run

    // The export's one cancellation: every step gets its token and gives way at its own
    // checks, and the reads of the recordings end at their next step.
    std::stop_source cancellation;
    std::mutex mutex;       // orders a cancel against the commit
    bool committed = false; // under the mutex: the file is moving to the destination, too late to cancel

    // Road only: torn down after the result is reported, because a frame task still running
    // after its time-out keeps the writer waiting.
    std::unique_ptr<VideoWriter> writer;

    std::stop_token token() const { return cancellation.get_token(); }
    bool isCancelled() const { return cancellation.stop_requested(); }

    // False when the file is already moving to the destination.
    bool requestCancel()
    {
        std::lock_guard lock(mutex);
        if (committed) {
            return false;
        }
        cancellation.request_stop();
        return true;
    }

    // The last point where a cancel wins.
    void commit()
    {
        std::lock_guard lock(mutex);
        throwIfCancelled(token());
        committed = true;
    }
};

namespace {

constexpr Logger logger("ExportService");

// Runs `work` on the main thread while the service of `run` is still there.
void postToService(const std::shared_ptr<ExportService::Run>& run, std::function<void(ExportService&)> work)
{
    postToMain([run, work = std::move(work)] {
        if (run->service) {
            work(*run->service);
        }
    });
}

std::set<std::filesystem::path>& runningOutputSet()
{
    static std::set<std::filesystem::path> outputs;
    return outputs;
}

// "domain:code" of the usage signal. Errors of the system carry their errno; our own
// typed errors without a code of their own report 0 under their type's name.
std::string signalErrorCode(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExportError& failure) {
        return std::string(ExportError::domain) + ":" + std::to_string(failure.code());
    } catch (const std::system_error& failure) {
        return "POSIX:" + std::to_string(failure.code().value());
    } catch (const FileError&) {
        return "Tavren.FileError:0";
    } catch (const MediaError&) {
        return "Tavren.MediaError:0";
    } catch (...) {
        return "Tavren.UnknownError:0";
    }
}

std::string resolutionLabel(const ExportSettings& settings)
{
    return std::string(settings.format == ExportFormat::gif ? enumToText(settings.gifOutputSize)
                                                            : enumToText(settings.mp4OutputSize));
}

std::optional<AudioMergeStep::ClickSound> clickSound(const ExportProject& project)
{
    const CursorSettings& cursor = project.edits->cursorSettings;
    const auto name = clickSoundResourceName(cursor.clickSound);
    if (!cursor.isVisible || !name || !project.cursorData) {
        return std::nullopt;
    }
    const auto file = applicationResource(*name, clickSoundExtension);
    if (!file) {
        return std::nullopt;
    }
    return AudioMergeStep::ClickSound{*file, project.cursorData->clickTimes(project.pointerStopTime),
                                      static_cast<float>(cursor.clickSoundVolume)};
}

void removeQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace

ExportService::ExportService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      analytics_(options_.analytics ? *options_.analytics : AnalyticsClient::shared()),
      compositor_(std::make_shared<FrameCompositor>(options_.recordings))
{
}

ExportService::~ExportService()
{
    if (run_) {
        run_->requestCancel();
        compositor_->reset();
        if (!run_->reported) {
            runningOutputSet().erase(run_->stagedOutput);
        }
    }
    // A road held up by a read the file system stalls must not hold up the main thread: it
    // owns everything it uses, ends on its own and tears down what it built.
    if (road_.joinable()) {
        road_.detach();
    }
}

const std::set<std::filesystem::path>& ExportService::runningOutputs() { return runningOutputSet(); }

namespace {

// Roads of this process that have not yet ended, whether or not their service is still there.
struct LiveRoads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0; // guarded by mutex
};

LiveRoads& liveRoads()
{
    static auto* roads = new LiveRoads; // never destroyed: a road may end during exit
    return *roads;
}

} // namespace

bool ExportService::waitForEveryRoad(std::chrono::milliseconds limit)
{
    LiveRoads& roads = liveRoads();
    std::unique_lock lock(roads.mutex);
    return roads.ended.wait_for(lock, limit, [&] { return roads.count == 0; });
}

void ExportService::exportProject(ExportProject project, ExportSettings settings, std::filesystem::path destination,
                                  Completion completion)
{
    if (isRunning()) {
        throw ExportError::unknown("Export already in progress");
    }
    settings_ = settings;
    auto run = std::make_shared<Run>();
    run->service = this;
    run->project = std::move(project);
    run->settings = std::move(settings);
    run->destination = std::move(destination);
    try {
        run->work = std::make_unique<ExportWorkFolder>(temporaryFolder());
        run->staging = stagingDirectory(run->destination, run->work->path());
    } catch (const FileError& error) {
        logger.warning(error.what());
        run->staging = stagingDirectory(run->destination);
    }
    run->stagedOutput = run->staging / run->destination.filename();
    run->compositor = compositor_;
    run->audioMerger = options_.audioMerger;
    run->writerLimits = options_.writerLimits;
    run->completion = std::move(completion);

    runningOutputSet().insert(run->stagedOutput);
    progress_.start();
    AnalyticsService(analytics_)
        .trackExportStarted(std::string(enumToText(run->settings.format)), resolutionLabel(run->settings),
                            framesPerSecond(run->settings.frameRateInEffect()));

    run_ = run;
    {
        const std::lock_guard lock(liveRoads().mutex);
        ++liveRoads().count;
    }
    road_ = std::thread([run]() mutable {
        pthread_setname_np(pthread_self(), "ExportRoad");
        runRoad(run);
        run.reset(); // the last owner tears the export down here, before the road counts as ended
        LiveRoads& roads = liveRoads();
        const std::lock_guard lock(roads.mutex);
        --roads.count;
        roads.ended.notify_all();
    });
}

void ExportService::cancelExport()
{
    if (!run_ || run_->reported || !run_->requestCancel()) {
        return;
    }
    progress_.setIsCancelled(true);
    progress_.setPhase(ExportPhase::cancelled());
    compositor_->reset();
    // The export ends for its caller now. Its road stops at its next check, or once a read
    // the file system holds up returns; until then the service counts it as running.
    finishRun(run_, std::make_exception_ptr(ExportError::cancelled()), 0);
}

void ExportService::reset()
{
    progress_.reset();
    compositor_->reset();
}

void ExportService::runRoad(const std::shared_ptr<Run>& run)
{
    std::exception_ptr error;
    try {
        std::filesystem::create_directories(run->staging);
        throwIfCancelled(run->token());
        if (run->settings.format == ExportFormat::gif) {
            writeGIF(run);
        } else {
            writeMP4(run);
        }
        run->commit();
        moveIntoPlace(run->stagedOutput, run->destination);
    } catch (...) {
        error = std::current_exception();
    }
    std::uintmax_t size = 0;
    if (!error) {
        std::error_code unreadable;
        size = std::filesystem::file_size(run->destination, unreadable);
        if (unreadable) {
            size = 0;
        }
    }
    removeQuietly(run->staging);
    run->work.reset();
    postToService(run, [run, error, size](ExportService& service) { service.finishRun(run, error, size); });

    // Tear down what the road built; the writer waits for a frame task still running after
    // its time-out, which may still use the compositor.
    run->writer.reset();
    postToService(run, [run](ExportService& service) { service.endRoad(run); });
}

// What the frames of one export share: the road, the frame rate, the output timeline and
// the zoom smoothing carried from frame to frame. A frame task still running after the
// time-out keeps it.
struct ExportService::FrameWork {
    std::shared_ptr<Run> run;
    int rate;
    QSize outputSize;
    ExportTimelineCalculator timeline;
    ZoomSmoother zoomSmoother;
    std::atomic<std::int64_t> drawnFrames{0};

    std::int64_t totalFrames() const { return timeline.totalFrames; }

    // Output frame `index`, drawn; none when no slice shows it. In increasing index order,
    // one at a time.
    std::optional<QImage> draw(std::int64_t index)
    {
        const auto values = outputFrameValues(run->project, timeline, zoomSmoother, index);
        if (!values) {
            return std::nullopt;
        }
        QImage image = composeFrame(*run->compositor, run->project, *values);
        ++drawnFrames;
        return image;
    }

    // Slices and pauses can keep less than a frame of the recording; the file would hold
    // no picture, so the export fails saying why.
    void requireAFrame() const
    {
        if (drawnFrames == 0 && !run->isCancelled()) {
            throw ExportError::encodingFailed(std::string(noFrameToExportMessage));
        }
    }
};

std::shared_ptr<ExportService::FrameWork> ExportService::prepareFrames(const std::shared_ptr<Run>& self)
{
    Run& run = *self;
    const ExportProject& project = run.project;
    if (!project.videoURL) {
        throw ExportError::noVideoSource();
    }
    const int rate = framesPerSecond(run.settings.frameRateInEffect());
    const QSize outputSize = run.settings.outputDimensions(project.aspectRatio, project.videoSize);
    auto work = std::make_shared<FrameWork>(self, rate, outputSize,
                                            ExportTimelineCalculator(project.slices, project.pauseTimeline, rate),
                                            ZoomSmoother());
    run.project.awaitFaceTrack();
    throwIfCancelled(run.token());
    run.compositor->prepare(*project.videoURL, project.cameraURL, QSizeF(outputSize), project.maxZoomLevel,
                            run.token());
    if (const std::optional<ExportTimelineCalculator::SourceTime> first = work->timeline.sourceTime(0)) {
        run.compositor->startReading(first->mediaTime);
    }
    throwIfCancelled(run.token());
    return work;
}

void ExportService::showFrames(const std::shared_ptr<Run>& run, std::int64_t done, std::int64_t total)
{
    if (run->service && !run->reported && !run->isCancelled()) {
        run->service->progress_.updateFrames(done, total);
    }
}

void ExportService::writeMP4(const std::shared_ptr<Run>& self)
{
    Run& run = *self;
    const auto work = prepareFrames(self);
    const std::int64_t totalFrames = work->totalFrames();

    const std::filesystem::path video = (run.work ? run.work->path() : temporaryFolder()) /
                                        ("temp_video_" + Uuid::random().toString() + ".mp4");
    run.writer = std::make_unique<VideoWriter>(video, work->outputSize, work->rate, MediaFileType::mpeg4,
                                               VideoCodecSettings::mp4Export(run.settings), run.writerLimits,
                                               run.token());
    VideoWriter& writer = *run.writer;
    try {
        writer.setup();
        writer.start();
        showPhase(self, ExportPhase::encoding(0, totalFrames));
        writer.writeAllFrames(
            totalFrames,
            [work](std::int64_t index) -> std::optional<VideoWriter::Frame> {
                std::optional<QImage> image = work->draw(index);
                if (!image) {
                    return std::nullopt;
                }
                return VideoWriter::Frame{std::move(*image), MediaTime{index, work->rate}};
            },
            [self, totalFrames](std::int64_t written) { showFrames(self, written, totalFrames); });
        throwIfCancelled(run.token());
        work->requireAFrame();
        writer.finish();
        // The encoder's buffers and threads are the largest part of an export's memory:
        // they go before the sound is merged, not when the road ends.
        run.writer.reset();
        throwIfCancelled(run.token());
        showPhase(self, ExportPhase::finalizing());

        const ExportProject& project = run.project;
        run.audioMerger()->mergeAudio(video, *project.videoURL, project.microphoneURL, clickSound(project),
                                           work->timeline, run.stagedOutput, run.token());
    } catch (...) {
        if (run.writer) {
            run.writer->abandon();
        }
        removeQuietly(video);
        throw;
    }
    removeQuietly(video);
}

void ExportService::writeGIF(const std::shared_ptr<Run>& self)
{
    Run& run = *self;
    const auto work = prepareFrames(self);
    const std::int64_t totalFrames = work->totalFrames();

    showPhase(self, ExportPhase::generatingGIF(0, totalFrames));
    // Only this road touches the GIF writer: it sees a cancel before each frame and deletes
    // the partial file itself.
    StreamingGIFGenerator generator(run.stagedOutput, run.settings.gifSettings, work->rate, totalFrames, run.token());
    generator.begin();
    // The next frames are drawn while this one is quantised and written.
    FramesAhead frames(totalFrames, [work](std::int64_t index) { return work->draw(index); });
    for (std::int64_t index = 0; index < totalFrames; ++index) {
        const std::optional<QImage> image = frames.next();
        if (!image) {
            continue; // no slice shows this index: nothing to add, nothing to count
        }
        generator.addFrame(*image);
        postToMain([self, done = index + 1, totalFrames] { showFrames(self, done, totalFrames); });
    }
    work->requireAFrame();
    showPhase(self, ExportPhase::finalizing());
    generator.finish();
    // A cancel during the finish still wins: the finished GIF goes with the staging folder.
    throwIfCancelled(run.token());
}

void ExportService::showPhase(const std::shared_ptr<Run>& run, ExportPhase phase)
{
    // A cancel leaves the phase as it set it; a late report of the road does not undo it.
    postToService(run, [run, phase](ExportService& service) {
        if (!run->reported && !run->isCancelled()) {
            service.progress_.setPhase(phase);
        }
    });
}

void ExportService::finishRun(const std::shared_ptr<Run>& run, std::exception_ptr error, std::uintmax_t size)
{
    if (run->reported) {
        return; // cancelled, and told so already
    }
    run->reported = true;
    runningOutputSet().erase(run->stagedOutput);
    ExportResult result;
    const std::string format(enumToText(run->settings.format));
    if (!error) {
        progress_.setPhase(ExportPhase::completed(run->destination));
        AnalyticsService(analytics_).trackExportCompleted(format, static_cast<std::int64_t>(size));
        result.destination = run->destination;
    } else if (run->isCancelled()) {
        result.error = std::make_exception_ptr(ExportError::cancelled());
    } else {
        progress_.setPhase(ExportPhase::failed(describeError(error)));
        analytics_.signal(AnalyticsEvent::exportFailed,
                          makeSignalParameters({{"format", format}, {"error", signalErrorCode(error)}}));
        result.error = error;
    }
    if (run->completion) {
        run->completion(result);
    }
}

void ExportService::endRoad(const std::shared_ptr<Run>& run)
{
    if (run != run_) {
        return;
    }
    road_.join();
    run_.reset();
    emit roadEnded();
}

} // namespace tavren
