/*
 * Hands each run to waiting helper threads by raising a generation counter under the mutex. The
 * caller works on band 0, then waits until the helpers have counted remaining_ down to zero. That
 * wait lets the bands read the work and row fields without the lock, since these stay unchanged
 * until the last helper is done.
 */
#include "platform/media/RowBands.h"

#include <algorithm>
#include <string>
#include <utility>

#include <pthread.h>

namespace tavren::media {

RowBands::RowBands(int bands)
{
    const int helpers = std::max(1, bands) - 1;
    threads_.reserve(static_cast<std::size_t>(helpers));
    for (int band = 1; band <= helpers; ++band) {
        threads_.emplace_back([this, band] {
            pthread_setname_np(pthread_self(), ("RowBand" + std::to_string(band)).c_str());
            helper(band);
        });
    }
}

RowBands::~RowBands()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

std::pair<int, int> RowBands::rowsOf(int band) const
{
    // Clamped to the row count, so bands past the end come out empty.
    const int first = std::min(rows_, band * bandRows_);
    return {first, std::min(rows_, first + bandRows_)};
}

void RowBands::runBand(int band)
{
    const auto [first, end] = rowsOf(band);
    if (first >= end) {
        return;
    }
    try {
        (*work_)(first, end);
    } catch (...) {
        // Caught on the caller's band too, so run() still waits for helpers that are using `work`.
        std::lock_guard lock(mutex_);
        if (!error_) {
            error_ = std::current_exception();
        }
    }
}

void RowBands::run(int rows, int alignment, const Work& work)
{
    const int step = std::max(1, alignment);
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        rows_ = std::max(0, rows);
        // Rounded up twice: 1080 rows in 4 bands aligned to 16 give 270, then 272, and the last
        // band takes 816 to 1080.
        const int perBand = (rows_ + bands() - 1) / bands();
        bandRows_ = std::max(step, (perBand + step - 1) / step * step);
        remaining_ = static_cast<int>(threads_.size());
        error_ = nullptr;
        ++generation_;
    }
    start_.notify_all();
    runBand(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return remaining_ == 0; });
    work_ = nullptr;
    if (error_) {
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
}

void RowBands::helper(int band)
{
    std::uint64_t seen = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) {
                return;
            }
            seen = generation_;
        }
        runBand(band);
        {
            std::lock_guard lock(mutex_);
            // Counted down even for an empty band, because run() waits for every helper.
            --remaining_;
        }
        done_.notify_one();
    }
}

} // namespace tavren::media
