#pragma once
// Writes the edit document away from the main thread, and only its newest version: a
// version handed over while another is being written waits, and a newer one replaces it.
// A project cut into many slices has a document of megabytes to encode after every edit;
// the edit must not wait for that.
//
// Main thread only, except `failed`, which runs on the writer's own thread.

#include "models/EditorProjectData.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace tavren {

class EditorStateWriter {
public:
    // Runs on the writer's thread with the reason of a failed write.
    using Failed = std::function<void(const std::string& reason)>;

    explicit EditorStateWriter(Failed failed);
    // Writes the version still waiting, then ends: closing a project never loses its last edit.
    ~EditorStateWriter();
    EditorStateWriter(const EditorStateWriter&) = delete;
    EditorStateWriter& operator=(const EditorStateWriter&) = delete;

    // Returns at once.
    void write(std::filesystem::path file, EditorProjectData document);
    // Returns once nothing waits or is being written.
    void waitUntilWritten();

private:
    void run();

    Failed failed_;
    std::mutex mutex_; // guards the three below
    std::condition_variable changed_;
    std::optional<std::pair<std::filesystem::path, EditorProjectData>> waiting_;
    bool writing_ = false;
    bool ending_ = false;
    std::thread thread_; // started by the first write
};

} // namespace tavren
