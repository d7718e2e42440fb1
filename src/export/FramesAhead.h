#pragma once
// Draws the frames of an export in order on a thread of its own while its caller writes
// the frame before: drawing overlaps writing, yet the frames are still drawn strictly one
// at a time in increasing order, each only after the one two before it was taken.

#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace tavren {

class FramesAhead {
public:
    // Output frame `index`, drawn; none when no slice shows it.
    using Draw = std::function<std::optional<QImage>(std::int64_t index)>;

    // Starts drawing frame 0 of `total`.
    FramesAhead(std::int64_t total, Draw draw);
    // Stops after the frame being drawn, and waits for it.
    ~FramesAhead();
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    // The next frame in index order, once it is drawn. Rethrows the failure of its
    // drawing, after which nothing more is drawn. At most `total` calls.
    std::optional<QImage> next();

private:
    struct Drawn {
        std::optional<QImage> image;
        std::exception_ptr error;
    };

    void drawAll(const std::stop_token& stop);

    const std::int64_t total_;
    const Draw draw_;
    std::int64_t taken_ = 0;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Drawn> ready_;
    // Last, so that it starts after and stops before what it uses.
    std::jthread thread_;
};

} // namespace tavren
