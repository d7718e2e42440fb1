// The logs of a running recording kept on disk as it goes: the pointer and key logs and
// the recording's description are written when it starts and again every second, each
// replaced atomically, so that a recording whose process dies leaves a folder that opens
// with its pointer, keys and pauses up to its last second or two. The stop writes the
// final logs over them.
#include "recording/RecordingManager.h"

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"
#include "platform/Logger.h"
#include "platform/SerialQueue.h"

#include <atomic>

namespace tavren {
namespace {

constexpr Logger logger("RecordingManager");

constexpr std::chrono::milliseconds checkpointInterval{1000};

// One log, written off the main thread; a failure is logged and left to the stop.
template <typename Log>
void writeCheckpoint(const std::optional<Log>& log, const std::filesystem::path& folder)
{
    if (!log) {
        return;
    }
    try {
        log->write(folder / Log::fileName);
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to keep ") + std::string(Log::fileName) + " up to date: " + error.what());
    }
}

} // namespace

struct RecordingManager::LogCheckpoints {
    SerialQueue writer{"RecordingLogs"};
    QTimer timer;
    // A write is queued or under way: a tick meanwhile is skipped rather than queued.
    std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);
};

void RecordingManager::startLogCheckpoints()
{
    if (!checkpoints_) {
        checkpoints_ = std::make_shared<LogCheckpoints>();
        connect(&checkpoints_->timer, &QTimer::timeout, this, [this] { checkpointLogs(); });
    }
    checkpointLogs();
    checkpoints_->timer.start(checkpointInterval);
}

MainTask<> RecordingManager::stopLogCheckpoints()
{
    if (!checkpoints_) {
        co_return;
    }
    checkpoints_->timer.stop();
    // The stop's final logs must not be overwritten by a checkpoint still on its way.
    SerialQueue* writer = &checkpoints_->writer;
    co_await runOffMain([writer] { writer->postAndWait([] {}); });
}

void RecordingManager::checkpointLogs()
{
    if (!checkpoints_ || !currentSessionURL_ || !recordingStartTime_ || !currentMetadata_ ||
        checkpoints_->busy->exchange(true)) {
        return;
    }
    std::optional<CursorData> cursor;
    if (mouseTracker_.isTracking()) {
        cursor = mouseTracker_.cursorData();
    }
    std::optional<KeyboardData> keyboard;
    if (keyboardTracker_.isTracking()) {
        keyboard = keyboardTracker_.keyboardData();
    }
    // As the stop would write it now: a pause under way ends here.
    std::optional<RecordingMetadata> metadata = *currentMetadata_;
    metadata->duration = secondsSinceStart();
    metadata->microphoneEnabled = microphone_->isCapturing();
    metadata->cameraEnabled = camera_->isCapturing();
    if (currentPauseStartTime_) {
        metadata->pausePeriods.push_back(PausePeriod{*currentPauseStartTime_, metadata->duration});
    }
    checkpoints_->writer.post([folder = *currentSessionURL_, cursor = std::move(cursor), keyboard = std::move(keyboard),
                               metadata = std::move(metadata), busy = checkpoints_->busy] {
        writeCheckpoint(cursor, folder);
        writeCheckpoint(keyboard, folder);
        writeCheckpoint(metadata, folder);
        *busy = false;
    });
}

} // namespace tavren
