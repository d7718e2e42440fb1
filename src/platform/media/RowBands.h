#pragma once
// Runs one piece of work over the rows of a picture split into bands: the calling thread
// takes the first band and threads of its own the others, and run() returns when every
// band is done. For work on every picture of a stream that one thread cannot do in a
// picture's time on a busy machine (a 1080p60 recording's colour conversion): the threads
// wait between pictures instead of being started for each.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavren::media {

class RowBands {
public:
    // Splits into at most `bands` bands (at least one), with bands - 1 threads of its own.
    explicit RowBands(int bands);
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    int bands() const { return static_cast<int>(threads_.size()) + 1; }

    // Calls work(first, end) once for each band of rows [0, rows), every band but the last
    // starting and ending on a multiple of `alignment`; bands that would be empty are not
    // run. Passes on the first exception a band threw, once every band has ended. Called
    // from one thread at a time.
    using Work = std::function<void(int first, int end)>;
    void run(int rows, int alignment, const Work& work);

private:
    void helper(int band);
    // Rows [first, end) of `band`.
    std::pair<int, int> rowsOf(int band) const;
    void runBand(int band);

    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    const Work* work_ = nullptr;       // the current run's, guarded by mutex_
    int rows_ = 0;
    int bandRows_ = 0;
    std::uint64_t generation_ = 0;     // counts runs, so that a helper runs each once
    int remaining_ = 0;                // helpers' bands not yet done
    bool stopping_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

} // namespace tavren::media
