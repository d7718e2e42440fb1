/*
 * Passes document versions from the caller to one lazily started thread through a single slot,
 * waiting_. The condition variable serves both directions: it wakes the thread for a new version
 * or the end, and wakes waitUntilWritten when a write is over.
 */
#include "editor/EditorStateWriter.h"

#include "platform/Logger.h"

#include <exception>

namespace tavren {
namespace {
constexpr Logger logger("EditorViewModel");
} // namespace

EditorStateWriter::EditorStateWriter(Failed failed) : failed_(std::move(failed)) {}

EditorStateWriter::~EditorStateWriter()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void EditorStateWriter::write(std::filesystem::path file, EditorProjectData document)
{
    {
        std::lock_guard lock(mutex_);
        // Destroys a version the thread has not taken yet, so only the newest is written.
        waiting_.emplace(std::move(file), std::move(document));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    changed_.notify_all();
}

void EditorStateWriter::waitUntilWritten()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void EditorStateWriter::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return waiting_ || ending_; });
        // Tested instead of ending_, so a version handed over just before destruction is still
        // written before the join returns.
        if (!waiting_) {
            return; // ending, with nothing left to write
        }
        auto [file, document] = std::move(*waiting_);
        waiting_.reset();
        // Set under the same lock that empties the slot; otherwise waitUntilWritten could find
        // both clear during a write.
        writing_ = true;
        // Encoding and the failure callback run unlocked, so write() can hand over a newer version
        // meanwhile.
        lock.unlock();
        try {
            document.save(file);
            logger.info("Saved editor state to: " + file.string());
        } catch (const std::exception& error) {
            logger.info(std::string("Failed to save editor state: ") + error.what());
            failed_(error.what());
        }
        // The document's lists may be the last copies; they go here, not on the main thread.
        document = {};
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

} // namespace tavren
