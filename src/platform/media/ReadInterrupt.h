#pragma once
// Ends the reads of a job that may be cancelled (an export): the job opens a scope on each
// of its threads, and every file the media layer opens on that thread while the scope
// lives asks the scope's function before each read, as FFmpeg's interrupt callback does
// between its steps. An asked read ends at once with a MediaError. A read that the system
// itself holds up (a stalled file system) cannot be cut short: the job must not wait for it.

#include <functional>
#include <stop_token>

namespace tavren::media {

// Asked on the reading thread; true ends the read.
using ReadInterrupt = std::function<bool()>;

class ReadInterruptScope {
public:
    explicit ReadInterruptScope(ReadInterrupt interrupt);
    // Reads end once a stop of the job's `cancellation` is requested. The files keep only
    // the token, never the job, so a reader that outlives the job holds nothing of it.
    explicit ReadInterruptScope(std::stop_token cancellation);
    ~ReadInterruptScope();
    ReadInterruptScope(const ReadInterruptScope&) = delete;
    ReadInterruptScope& operator=(const ReadInterruptScope&) = delete;

private:
    ReadInterrupt previous_;
};

// The function of the innermost scope on this thread; empty outside any.
const ReadInterrupt& currentReadInterrupt();

} // namespace tavren::media
