/*
 * Reads and writes the export choices and derives from them the output size, the estimates, the
 * file name and the folder. Loading starts from a default value and overwrites a field only with
 * an accepted entry. The time and typical-size estimates both go through estimateBasis, which
 * calls outputDimensions, so a change to the sizing rules moves the estimates too. Nothing is
 * remembered between calls.
 */
#include "export/ExportSettings.h"

#include "platform/StandardFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tavren {

namespace {

// Leaves `field` untouched when the key is missing or its text unknown, so the caller must have
// put the default there first.
template <typename E>
void loadChoice(const PreferencesStore& store, std::string_view key, E& field)
{
    if (const auto text = store.string(key)) {
        if (const auto value = enumFromText<E>(*text)) {
            field = *value;
        }
    }
}

void loadFrameRate(const PreferencesStore& store, std::string_view key, ExportFormat format, ExportFrameRate& field)
{
    // A missing entry is looked up as 0 and then has to pass the same two tests as a stored
    // number.
    const auto rate = exportFrameRate(store.integer(key).value_or(0));
    const auto offered = availableFrameRates(format);
    // Both formats share one rate type, so a known rate may still be one this format doesn't
    // offer.
    if (rate && std::find(offered.begin(), offered.end(), *rate) != offered.end()) {
        field = *rate;
    }
}

std::string storedText(auto choice) { return std::string(enumToText(choice)); }

// Nearest even number: 853.33 halves to 426.67, rounds to 427 and gives 854.
int evenRounded(double side) { return static_cast<int>(std::round(side / 2) * 2); }

// Rounds down so the result doesn't outgrow the source. The 0.001 absorbs floating-point error:
// 1079.9999999 would otherwise drop to 1078 instead of 1080. The minimum of 2 keeps a very thin
// canvas from losing a side.
int evenFloored(double side) { return std::max(static_cast<int>(std::floor((side + 0.001) / 2) * 2), 2); }

// The preset's box turned to the canvas's orientation, then the canvas fitted inside it.
QSize fittedToBox(SizeBox box, double aspectRatio)
{
    const double boxWidth = aspectRatio < 1 ? box.shorter : box.longer;
    const double boxHeight = aspectRatio < 1 ? box.longer : box.shorter;
    // A canvas wider than the box is limited by its width, any other by its height. In a box of
    // 1920 by 1080, a ratio of 2 gives 1920 by 960 and a ratio of 1 gives 1080 by 1080.
    if (aspectRatio > boxWidth / boxHeight) {
        return {evenRounded(boxWidth), evenRounded(boxWidth / aspectRatio)};
    }
    return {evenRounded(aspectRatio * boxHeight), evenRounded(boxHeight)};
}

// The canvas cut from the source, its longer side at most 4096 pixels.
QSize fittedToSource(QSizeF source, double aspectRatio)
{
    constexpr double longestSide = 4096;
    double width = source.width();
    double height = source.height();
    // Keeps one side of the source whole and cuts the other: 2560 by 1600 at 16:9 keeps its width
    // and becomes 2560 by 1440.
    if (aspectRatio > width / height) {
        height = width / aspectRatio;
    } else {
        width = aspectRatio * height;
    }
    // One scale for both sides keeps the ratio: 5120 by 2880 is scaled by 0.8 to 4096 by 2304. The
    // cap of 1 prevents enlarging.
    const double scale = std::min(longestSide / std::max(width, height), 1.0);
    return {evenFloored(width * scale), evenFloored(height * scale)};
}

// What the time and typical-size estimates start from; the time estimate doesn't use `busyness`.
struct EstimateBasis {
    double fps = 0;
    double outputMegapixels = 0;
    double busyness = 1; // how much busier than usual the source is, at least 1
};

// Per second of sound, 20,000 bytes. Typical and maximum size add the same amount, which keeps the
// first from passing the second.
constexpr double audioMegabits = 0.16;
constexpr double bytesPerMegabit = 1'000'000 * 0.125;

EstimateBasis estimateBasis(const ExportSettings& settings, const ExportEstimateInput& input)
{
    const QSize output = settings.outputDimensions(input.aspectRatio, input.sourceSize);
    // An unknown source (zero, or Qt's invalid -1 by -1) has no megapixels.
    const QSizeF source = input.sourceSize;
    const double sourceMegapixels =
        source.width() > 0 && source.height() > 0 ? source.width() * source.height() / 1'000'000 : 0;
    EstimateBasis basis;
    basis.fps = framesPerSecond(settings.frameRateInEffect());
    basis.outputMegapixels = static_cast<double>(output.width()) * output.height() / 1'000'000;
    // Skipping an unknown source avoids dividing by zero and leaves `busyness` at 1. Two
    // megapixels at 3 megabits per second give 3 / 2 / 0.75 = 2; at 1 megabit per second the 0.67
    // is raised to 1.
    if (sourceMegapixels > 0) {
        // Screen video above 0.75 megabits per second per megapixel is busier than usual
        // and compresses worse in proportion.
        basis.busyness = std::max(input.sourceBitrate / 1'000'000 / sourceMegapixels / 0.75, 1.0);
    }
    return basis;
}

} // namespace

ExportSettings ExportSettings::load(const PreferencesStore& store)
{
    ExportSettings settings;
    loadChoice(store, formatKey, settings.format);
    loadFrameRate(store, mp4FrameRateKey, ExportFormat::mp4, settings.mp4FrameRate);
    loadFrameRate(store, gifFrameRateKey, ExportFormat::gif, settings.gifFrameRate);
    loadChoice(store, mp4QualityKey, settings.mp4Quality);
    loadChoice(store, mp4OutputSizeKey, settings.mp4OutputSize);
    loadChoice(store, gifOutputSizeKey, settings.gifOutputSize);
    // This fallback is written out here, so it must be kept equal to the default in GIFSettings.
    settings.gifSettings.loopForever = store.boolean(gifLoopForeverKey).value_or(true);
    return settings;
}

// Choices go out as text and rates as frames per second, the forms `load` reads back. The export
// folder's key is not touched.
void ExportSettings::save(PreferencesStore& store) const
{
    store.set(formatKey, storedText(format));
    store.set(mp4FrameRateKey, std::int64_t{framesPerSecond(mp4FrameRate)});
    store.set(gifFrameRateKey, std::int64_t{framesPerSecond(gifFrameRate)});
    store.set(mp4QualityKey, storedText(mp4Quality));
    store.set(mp4OutputSizeKey, storedText(mp4OutputSize));
    store.set(gifOutputSizeKey, storedText(gifOutputSize));
    store.set(gifLoopForeverKey, gifSettings.loopForever);
}

std::filesystem::path ExportSettings::exportFolder(const PreferencesStore& store)
{
    if (const auto path = store.string(exportFolderKey); path && !path->empty()) {
        // With an error code, a path that can't be examined counts as no directory instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_directory(*path, error)) {
            return *path;
        }
    }
    return documentsFolder();
}

std::string ExportSettings::fileName(Date date) const
{
    // Digits and calendar must not follow the user's locale: the name has to sort by
    // time and read the same everywhere.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    // `tm_year` counts from 1900 and `tm_mon` from 0, hence the additions.
    std::snprintf(text, sizeof text, "Tavren_%04d-%02d-%02d_%02d-%02d-%02d.%s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  format == ExportFormat::gif ? "gif" : "mp4");
    return text;
}

QSize ExportSettings::outputDimensions(double aspectRatio, QSizeF sourceSize) const
{
    if (format == ExportFormat::gif) {
        return fittedToBox(sizeBox(gifOutputSize), aspectRatio);
    }
    // Until the source size is known, "Source" falls through to the box sizeBox gives for it.
    if (mp4OutputSize == MP4OutputSize::source && sourceSize.width() > 0 && sourceSize.height() > 0) {
        return fittedToSource(sourceSize, aspectRatio);
    }
    return fittedToBox(sizeBox(mp4OutputSize), aspectRatio);
}

ExportTimeEstimate ExportSettings::estimatedExportTime(const ExportEstimateInput& input) const
{
    const EstimateBasis basis = estimateBasis(*this, input);
    // Milliseconds per frame: a part that grows with the pixels, one for zoom beyond 1 and a fixed
    // one per format. MP4 at 1920 by 1080 with zoom 2 takes 15.55 + 5 + 2 = 22.55; 60 seconds at
    // 30 fps are 1800 frames, about 40.6 seconds before audio.
    const double frameMilliseconds = 7.5 * basis.outputMegapixels + 5 * std::max(input.maxZoomLevel - 1, 0.0) +
                                     (format == ExportFormat::mp4 ? 2.0 : 14.5);
    const double frames = input.duration * basis.fps;
    double seconds = frameMilliseconds * frames / 1000;
    if (format == ExportFormat::mp4 && input.hasAudio) {
        seconds += 0.02 * input.duration + 1; // the audio mix
    }
    return {seconds, frames};
}

std::int64_t ExportSettings::typicalFileSize(const ExportEstimateInput& input) const
{
    const EstimateBasis basis = estimateBasis(*this, input);
    if (format == ExportFormat::gif) {
        if (const std::optional<GifFrameSizes>& frames = input.gifFrames) {
            // A GIF frame keeps only what changed since the one before, so what a frame
            // costs depends on what the recording does: measured, not guessed.
            const double count = std::max(std::round(input.duration * basis.fps), 1.0);
            // One frame is the first, so at most `count - 1` can be renewed; without the cap the
            // number of later frames could turn negative. Ten seconds at 15 fps with 4 renewed
            // frames count as 1 first, 4 renewed and 145 later ones.
            const double renewed = std::min(static_cast<double>(frames->renewedFrames), count - 1);
            return static_cast<std::int64_t>(frames->firstFrameBytes + renewed * frames->renewedFrameBytes +
                                             (count - 1 - renewed) * frames->laterFrameBytes);
        }
        return static_cast<std::int64_t>(basis.outputMegapixels * input.duration * 55'000 * basis.busyness);
    }
    const MP4QualityPreset preset = qualityPreset(mp4Quality);
    // Size grows more slowly than frames or pixels: going from 30 to 60 fps multiplies it by about
    // 1.26, doubling the pixels by about 1.47. The ceiling is applied after `busyness` and before
    // audio, as maximumFileSize expects.
    const double videoMegabits = std::min(preset.sizeFactor * std::pow(basis.fps / 30, 0.33) * 1.26 *
                                              std::pow(basis.outputMegapixels, 0.56) * basis.busyness,
                                          preset.ceilingMegabits);
    const double megabits = videoMegabits + (input.hasAudio ? audioMegabits : 0);
    return static_cast<std::int64_t>(megabits * input.duration * bytesPerMegabit);
}

std::optional<std::int64_t> ExportSettings::maximumFileSize(const ExportEstimateInput& input) const
{
    if (format == ExportFormat::gif) {
        return std::nullopt;
    }
    // Depends on quality, sound and duration alone: a ceiling of 10 megabits with audio over 60
    // seconds gives 10.16 * 60 * 125,000 = 76,200,000 bytes.
    const double megabits = qualityPreset(mp4Quality).ceilingMegabits + (input.hasAudio ? audioMegabits : 0);
    return static_cast<std::int64_t>(megabits * input.duration * bytesPerMegabit);
}

std::string ExportSettings::formatDuration(double seconds)
{
    const auto counted = [](long long n, const char* unit, bool plural) {
        return std::to_string(n) + unit + (plural ? "s" : "");
    };
    if (!(seconds >= 60)) {
        const long long n = std::max(std::llround(seconds), 1LL); // 0 seconds still reads "1 second"
        return counted(n, " second", n >= 2);
    }
    // The cap keeps huge or infinite values within `long long`. Fractions are dropped: 90.9 reads
    // "1 minute 30 seconds", and 120 just "2 minutes".
    const auto whole = static_cast<long long>(std::min(seconds, 1e15));
    const long long minutes = whole / 60;
    const long long rest = whole % 60;
    std::string text = counted(minutes, " minute", minutes != 1);
    if (rest != 0) {
        text += " " + counted(rest, " second", rest != 1);
    }
    return text;
}

} // namespace tavren
