/*
 * Keeps two maps keyed by path: entries_ holds the last adopted picture with its file stamp, and
 * running_ holds the check under way. A refresh hands the known stamp to a task, whose static
 * check reads the file without touching either map. Its result is posted back to the cache, where
 * adopt ends the run and stores the outcome, so both maps change on the main thread alone.
 */
#include "rendering/ImageFileCache.h"

#include "platform/MainThread.h"

#include <system_error>

namespace tavren {

ImageFileCache::ImageFileCache(QObject* parent)
    : QObject(parent)
{
}

ImageFileCache::~ImageFileCache()
{
    // Letting go of a task drops a read still queued and waits for one under way; a read
    // of a capped file is short.
    running_.clear();
}

std::optional<QImage> ImageFileCache::cached(const std::string& path) const
{
    const auto found = entries_.find(path);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second.image;
}

void ImageFileCache::refresh(const std::string& path)
{
    if (running_.contains(path)) {
        return;
    }
    std::optional<FileStamp> known;
    if (const auto found = entries_.find(path); found != entries_.end()) {
        known = found->second.stamp;
    }
    // The known stamp travels by value, so the worker can compare against it without reading
    // entries_.
    running_[path] = BackgroundTask<Check>::start(
        [path, known](std::stop_token) { return check(path, known); },
        [cache = QPointer<ImageFileCache>(this), path](const Check& result) {
            postTo(cache, [path, result](ImageFileCache& self) { self.adopt(path, result); });
        });
}

void ImageFileCache::readOnce(const std::string& path)
{
    if (!entries_.contains(path)) {
        refresh(path);
    }
}

BackgroundRenderer::Picture ImageFileCache::lookUp(const std::string& path)
{
    // This comes before the return so that the very first call for a path already reports its
    // check as running.
    readOnce(path);
    return {cached(path), isChecking(path)};
}

ImageFileCache::Check ImageFileCache::check(const std::string& path, std::optional<FileStamp> known)
{
    Check result;
    std::error_code error;
    const std::filesystem::path file(path);
    if (std::filesystem::is_regular_file(file, error)) {
        const auto size = std::filesystem::file_size(file, error);
        const auto modified = error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, error);
        if (!error) {
            result.stamp = FileStamp{size, modified};
        }
    }
    if (result.stamp && result.stamp == known) {
        result.unchanged = true;
        return result;
    }
    // The loader checks the file kind and size again right where it opens it.
    result.image = BackgroundRenderer::loadCustomImage(path);
    return result;
}

void ImageFileCache::adopt(const std::string& path, Check result)
{
    running_.erase(path);
    if (result.unchanged) {
        return;
    }
    // A failed read makes an entry too, which stops readOnce from starting another check for that
    // path.
    Entry& entry = entries_[path];
    const bool hadImage = entry.image.has_value();
    // Without a picture no stamp is kept, so the next refresh reads the file again instead of
    // reporting it unchanged.
    entry.stamp = result.image ? result.stamp : std::nullopt;
    entry.image = std::move(result.image);
    if (hadImage || entry.image) {
        emit updated(path);
    }
}

} // namespace tavren
