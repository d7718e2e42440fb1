#pragma once
// The user's export choices, kept in the preferences store, and everything that follows
// from them: the output size, the estimates the export sheet shows, the default name and
// folder of the exported file. Plain values and pure functions; main thread.

#include "export/ExportOptions.h"
#include "platform/Date.h"
#include "platform/PreferencesStore.h"

#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

struct GIFSettings {
    bool loopForever = true; // false: the GIF plays once

    bool operator==(const GIFSettings&) const = default;
};

// The bytes the GIF writer wrote for frames of one export, measured on a sample of them
// (GifSizeSample.h): the first, whole frame and the mean of a later frame, which holds only
// what changed since the frame before, and the frames after which the recording's next key
// frame renews its whole picture, each about a whole frame again.
struct GifFrameSizes {
    double firstFrameBytes = 0;
    double laterFrameBytes = 0;
    std::int64_t renewedFrames = 0;
    double renewedFrameBytes = 0;

    bool operator==(const GifFrameSizes&) const = default;
};

// What the export sheet knows about the project when it shows its estimates.
struct ExportEstimateInput {
    double duration = 0;       // output seconds: total frames / frame rate in effect
    QSizeF sourceSize{0, 0};   // screen video pixels; zero until loaded
    double sourceBitrate = 0;  // bits per second of the screen video; zero until loaded
    double aspectRatio = 16.0 / 9.0; // output width / height
    bool hasAudio = false;
    double maxZoomLevel = 1;   // largest enabled zoom, 1 without zooms
    // A GIF's frames as the writer wrote a sample of them at these settings; none until
    // measured.
    std::optional<GifFrameSizes> gifFrames;
};

struct ExportTimeEstimate {
    double seconds = 0;
    double frames = 0;
};

// A default-constructed value holds the defaults: what a new export starts with and what
// every unreadable stored field falls back to.
struct ExportSettings {
    // Preference keys.
    static constexpr std::string_view formatKey = "exportFormat";
    static constexpr std::string_view mp4FrameRateKey = "exportMP4FrameRate";
    static constexpr std::string_view gifFrameRateKey = "exportGIFFrameRate";
    static constexpr std::string_view mp4QualityKey = "exportMP4Quality";
    static constexpr std::string_view mp4OutputSizeKey = "exportMP4OutputSize";
    static constexpr std::string_view gifOutputSizeKey = "exportGIFOutputSize";
    static constexpr std::string_view gifLoopForeverKey = "exportGIFLoopForever";
    // The folder of the last export's file, written by the export sheet.
    static constexpr std::string_view exportFolderKey = "exportFolder";

    ExportFormat format = ExportFormat::mp4;
    ExportFrameRate mp4FrameRate = ExportFrameRate::fps30;
    ExportFrameRate gifFrameRate = ExportFrameRate::fps15; // always one GIF offers
    MP4Quality mp4Quality = MP4Quality::socialMedia;
    MP4OutputSize mp4OutputSize = MP4OutputSize::hd1080;
    GIFOutputSize gifOutputSize = GIFOutputSize::sd480;
    GIFSettings gifSettings;

    // Each field falls back to its default on its own when its key is missing, holds
    // another type or a value the field does not know (a rate the format does not offer).
    static ExportSettings load(const PreferencesStore& store);
    // Writes all seven fields, every time.
    void save(PreferencesStore& store) const;

    // The stored folder when it is a directory now, else the user's Documents folder.
    static std::filesystem::path exportFolder(const PreferencesStore& store);

    ExportFrameRate frameRateInEffect() const { return format == ExportFormat::gif ? gifFrameRate : mp4FrameRate; }

    // "Tavren_yyyy-MM-dd_HH-mm-ss.mp4" (or .gif) in the local time zone, Gregorian
    // calendar, Latin digits whatever the user's locale.
    std::string fileName(Date date) const;

    // Pixel size of the output frames for a canvas of `aspectRatio` (width / height): the
    // preset's box turned to the canvas's orientation and fitted to it, sides even. At
    // "Source" the screen video's own size fitted to the canvas, at most 4096 on the
    // longer side and never enlarged.
    QSize outputDimensions(double aspectRatio, QSizeF sourceSize) const;

    ExportTimeEstimate estimatedExportTime(const ExportEstimateInput& input) const;
    // A GIF with a measured sample of its frames: the first frame, the renewed ones and
    // every other one at the sample's mean; without one, a rate per megapixel and second that knows nothing
    // of what the recording shows.
    std::int64_t typicalFileSize(const ExportEstimateInput& input) const;
    // None for GIF, whose size has no ceiling.
    std::optional<std::int64_t> maximumFileSize(const ExportEstimateInput& input) const;

    // The text after "Estimated export time — about ": "45 seconds", "1 minute 30 seconds".
    static std::string formatDuration(double seconds);

    bool operator==(const ExportSettings&) const = default;
};

} // namespace tavren
