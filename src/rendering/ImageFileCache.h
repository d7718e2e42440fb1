#pragma once
// Pictures from files named by a project document, for views on the main thread. A file
// is read only when it is a regular file under the size cap, on the worker pool, and
// read again only when its size or modification time changed, so a FIFO, a device or a
// huge file never holds up the interface. Main thread only.

#include "platform/BackgroundTask.h"
#include "rendering/BackgroundRenderer.h"

#include <QImage>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tavren {

class ImageFileCache final : public QObject {
    Q_OBJECT

public:
    explicit ImageFileCache(QObject* parent = nullptr);
    ~ImageFileCache() override;

    // The picture last read for `path`; none while nothing was read yet or when the file
    // was missing, too large or no picture at the last check.
    std::optional<QImage> cached(const std::string& path) const;
    // Checks the file again off the main thread; `updated(path)` follows when what
    // cached() gives has changed. A check already running for the path is not repeated.
    void refresh(const std::string& path);
    // Whether a check of `path` has not ended yet.
    bool isChecking(const std::string& path) const { return running_.contains(path); }
    // Starts the first check of a path never seen; a path seen before is left as it is.
    void readOnce(const std::string& path);
    // What a background drawn on the main thread takes for `path`: the picture last read,
    // with a first check started for a path never seen (BackgroundRenderer's picture source).
    BackgroundRenderer::Picture lookUp(const std::string& path);

signals:
    void updated(const std::string& path);

private:
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        std::optional<FileStamp> stamp;
        std::optional<QImage> image;
    };
    struct Check {
        std::optional<FileStamp> stamp;
        bool unchanged = false;
        std::optional<QImage> image;
    };

    static Check check(const std::string& path, std::optional<FileStamp> known);
    void adopt(const std::string& path, Check result);

    std::map<std::string, Entry> entries_;
    std::map<std::string, std::shared_ptr<BackgroundTask<Check>>> running_;
};

} // namespace tavren
