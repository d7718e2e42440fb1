#pragma once
// Stand-in recordings for the compositor: pictures made in the test and read failures at
// chosen reads, which real movie files cannot produce on demand.

#include "export/FrameCompositor.h"
#include "platform/media/MediaError.h"
#include "platform/media/ReadInterrupt.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavren::testing {

struct FakeRecording {
    std::optional<QSizeF> trackSize; // none: the file has no video track
    QImage picture;                  // every successful read returns it
    std::set<int> failingReads;      // 1-based numbers of the reads that throw
    int reads = 0;
    std::vector<MediaTime> times;    // asked for, in order
    std::optional<QSizeF> decodeSize; // what the compositor asked the reader for
    // Runs on the reading thread: slow or hold a read. It gets the interrupt the reader was
    // opened under, which a held read may ask as the media layer's reads do.
    std::function<void(int read, const media::ReadInterrupt& interrupt)> beforeRead;
};

class FakeReader final : public RecordingFrameReader {
public:
    explicit FakeReader(std::shared_ptr<FakeRecording> recording)
        : recording_(std::move(recording)), interrupt_(media::currentReadInterrupt())
    {
    }
    std::optional<QImage> frame(MediaTime time) override
    {
        const int read = ++recording_->reads;
        recording_->times.push_back(time);
        if (recording_->beforeRead) {
            recording_->beforeRead(read, interrupt_);
        }
        if (recording_->failingReads.contains(read)) {
            throw MediaError("damaged sample " + std::to_string(read));
        }
        return recording_->picture;
    }

private:
    std::shared_ptr<FakeRecording> recording_;
    media::ReadInterrupt interrupt_;
};

// Recordings by file name; any other file cannot be read.
inline RecordingOpener fakeOpener(std::map<std::string, std::shared_ptr<FakeRecording>> files)
{
    auto find = [files](const std::filesystem::path& path) {
        const auto found = files.find(path.string());
        if (found == files.end()) {
            throw MediaError("cannot open " + path.string());
        }
        return found->second;
    };
    RecordingOpener opener;
    opener.videoTrackSize = [find](const std::filesystem::path& path) { return find(path)->trackSize; };
    opener.open = [find](const std::filesystem::path& path,
                         std::optional<QSizeF> decodeSize) -> std::unique_ptr<RecordingFrameReader> {
        std::shared_ptr<FakeRecording> recording = find(path);
        if (!recording->trackSize) {
            return nullptr;
        }
        recording->decodeSize = decodeSize;
        return std::make_unique<FakeReader>(recording);
    };
    return opener;
}

inline QImage solidPicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
inline QImage quadrantPicture(QSize size)
{
    QImage image = solidPicture(size, Qt::red);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(QRect(w, 0, size.width() - w, h), Qt::green);
    painter.fillRect(QRect(0, h, w, size.height() - h), Qt::blue);
    painter.fillRect(QRect(w, h, size.width() - w, size.height() - h), Qt::white);
    return image;
}

} // namespace tavren::testing
