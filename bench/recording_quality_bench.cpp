// How faithful a recording is to what the screen showed. A window of our own shows a new
// numbered picture every 1/60 s (text, thin lines, a moving ball, and the picture's number
// as two rows of black and white blocks); the real recorder records it; every recorded
// picture is read back, its number read from the blocks, and compared with the picture of
// that number as it was drawn. The figures are therefore the whole recording's: timing,
// grabbing, conversion and encoding together.
//
// The comparison is made in the file's own form, 8-bit 4:2:0 YUV (BT.709, limited range),
// with the drawn picture converted as the recorder converts it: PSNR over all three planes
// from the mean squared error of all recorded pictures (as FFmpeg's psnr filter averages),
// and SSIM over 8x8 windows four pixels apart, the planes weighted by their size (as
// FFmpeg's ssim filter does). Pictures whose number cannot be read, or whose two copies
// of the number disagree (a torn picture), are counted and left out.
//
//   BM_DisplayQuality/Q    a 1920x1080 display at 60 fps, the window covering it
//   BM_WindowQuality/Q     a 640x420 window recording at 60 fps
//     Q: 0 "Standard", 1 "High", 2 "Maximum"
//   BM_NumberedScene       only shows the pictures (for a recording made by another program)
//   BM_MovieQuality        compares TAVREN_BENCH_MOVIE, a recording of BM_NumberedScene
//                          of TAVREN_BENCH_SIZE (e.g. 1920x1080), with the drawn pictures
//   BM_DrawnPictures       writes the drawn pictures of TAVREN_BENCH_SIZE as the recorder
//                          converts them (raw 4:2:0 YUV, 60 fps) to TAVREN_BENCH_MOVIE, for
//                          trying encoder settings apart from the recorder
//   TAVREN_BENCH_OUTPUT=folder keeps the recordings there.
// Needs an X display (scripts/test-env.sh gives one) with MIT-SHM.
#include "capture/MovieCaptureWriter.h"
#include "capture/RecordingQuality.h"
#include "capture/ScreenCaptureService.h"
#include "platform/PreferencesStore.h"
#include "platform/media/BgraToYuv.h"
#include "platform/media/MovieProbe.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11ShareableContent.h"

#include "OffscreenBenchMain.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

using namespace tavren;

namespace {

constexpr int kSeconds = 10;
constexpr int kFrameRate = 60;

// The number: 16 bits, most significant first, as blocks of kBlock pixels, with the
// complement in the row below so that a block that reads neither black nor white is found.
constexpr int kBits = 16;
constexpr int kBlock = 16;

// --- The pictures -----------------------------------------------------------------------

// Draws picture `number` of a given size: a still page of text and lines drawn once, and
// on it what changes with every picture (the ball, a line of text, the number's blocks).
class NumberedPictures {
public:
    NumberedPictures(int width, int height) : width_(width), height_(height), page_(width, height, QImage::Format_RGB32)
    {
        drawPage();
    }

    int width() const { return width_; }
    int height() const { return height_; }

    // Draws picture `number` into `target` (width x height, Format_RGB32).
    void draw(QImage& target, int number) const
    {
        std::memcpy(target.bits(), page_.constBits(), static_cast<std::size_t>(page_.sizeInBytes()));
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);

        // A ball that crosses the window and bounces, about 7 pixels a picture.
        const int radius = std::max(12, height_ / 20);
        const int spanX = width_ - 2 * radius - 40;
        const int spanY = height_ - 2 * radius - 120;
        const int travelX = (number * 7) % (2 * spanX);
        const int travelY = (number * 4) % (2 * spanY);
        const double x = 20 + radius + (travelX < spanX ? travelX : 2 * spanX - travelX);
        const double y = 60 + radius + (travelY < spanY ? travelY : 2 * spanY - travelY);
        painter.setPen(QPen(QColor(90, 20, 20), 2));
        painter.setBrush(QColor(220, 60, 50));
        painter.drawEllipse(QPointF(x, y), radius, radius);

        // A line of text that changes with every picture, as a clock or a counter would.
        painter.setPen(QColor(30, 30, 40));
        QFont font("DejaVu Sans");
        font.setPixelSize(15);
        painter.setFont(font);
        const double seconds = static_cast<double>(number) / kFrameRate;
        painter.drawText(QPointF(kBits * kBlock + 16, 24),
                         QString("Picture %1   %2 s").arg(number, 6, 10, QChar('0')).arg(seconds, 0, 'f', 2));
        painter.end();

        drawNumber(target, number, 0, 0);
        drawNumber(target, number, width_ - kBits * kBlock, height_ - 2 * kBlock);
    }

private:
    void drawPage()
    {
        page_.fill(QColor(246, 246, 248));
        QPainter painter(&page_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);

        // Thin lines: a grid of one-pixel rules and a fan of slanted ones.
        painter.setPen(QPen(QColor(200, 204, 212), 1));
        for (int x = 0; x < width_; x += 40) {
            painter.drawLine(x, 40, x, height_ - 40);
        }
        for (int y = 40; y < height_ - 40; y += 40) {
            painter.drawLine(0, y, width_, y);
        }
        painter.setPen(QPen(QColor(40, 90, 200), 1));
        for (int i = 0; i < 12; ++i) {
            painter.drawLine(QPointF(width_ * 0.55, height_ * 0.9), QPointF(width_ * (0.6 + i * 0.03), height_ * 0.45));
        }

        // A column of text in two sizes and colours, like a document or a code editor.
        QFont body("DejaVu Sans");
        body.setPixelSize(13);
        QFont mono("DejaVu Sans Mono");
        mono.setPixelSize(12);
        const char* lines[] = {
            "The quick brown fox jumps over the lazy dog. 0123456789",
            "Recording a screen keeps small text readable only when every edge survives.",
            "void drawNumber(QImage& target, int number, int left, int top);",
            "    for (int bit = 0; bit < kBits; ++bit) { /* black or white */ }",
            "Sphinx of black quartz, judge my vow: (){}[]<>;:,.!?@#$%^&*",
            "Thin strokes: il1| IlI O0o 8B rn m vv w -- == ~~ ...",
        };
        int y = 64;
        for (int row = 0; y < height_ - 60; ++row, y += 19) {
            const bool code = row % 3 == 2;
            painter.setFont(code ? mono : body);
            painter.setPen(code ? QColor(20, 110, 60) : QColor(35, 35, 45));
            painter.drawText(QPointF(24, y), QString::fromUtf8(lines[row % std::size(lines)]));
            if (width_ > 1200) {
                painter.drawText(QPointF(width_ / 2 + 40, y), QString::fromUtf8(lines[(row + 3) % std::size(lines)]));
            }
        }
    }

    static void drawNumber(QImage& target, int number, int left, int top)
    {
        for (int bit = 0; bit < kBits; ++bit) {
            const bool set = (number >> (kBits - 1 - bit)) & 1;
            for (int row = 0; row < 2; ++row) {
                const QRgb colour = (set != (row == 1)) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                for (int y = top + row * kBlock; y < top + (row + 1) * kBlock; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
                    std::fill(line + left + bit * kBlock, line + left + (bit + 1) * kBlock, colour);
                }
            }
        }
    }

    int width_;
    int height_;
    QImage page_;
};

// The number shown at (left, top) of a luma plane, or nothing when a block reads neither
// black nor white or disagrees with its complement.
std::optional<int> readNumber(const std::uint8_t* luma, std::ptrdiff_t stride, int left, int top)
{
    const auto mean = [&](int x0, int y0) {
        int sum = 0;
        for (int y = y0 + 4; y < y0 + kBlock - 4; ++y) {
            for (int x = x0 + 4; x < x0 + kBlock - 4; ++x) {
                sum += luma[y * stride + x];
            }
        }
        return sum / ((kBlock - 8) * (kBlock - 8));
    };
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int value = mean(left + bit * kBlock, top);
        const int complement = mean(left + bit * kBlock, top + kBlock);
        // Limited range: black 16, white 235.
        const bool white = value > 170;
        if ((!white && value > 80) || (white == (complement > 170)) || (complement > 80 && complement < 170)) {
            return std::nullopt;
        }
        number = number * 2 + (white ? 1 : 0);
    }
    return number;
}

// --- The window that shows them ---------------------------------------------------------

// An undecorated window at (x, y) that shows picture n at n/60 s after it opened, drawn
// into shared memory and put on the screen in one request, so a grab sees either the
// whole of one picture or the whole of the next.
class NumberedWindow {
public:
    NumberedWindow(int x, int y, int width, int height) : pictures_(width, height)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t values[] = {1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
        gc_ = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc_, window_, 0, nullptr);
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        memory_ = static_cast<std::uint8_t*>(shmat(shmId_, nullptr, 0));
        segment_ = xcb_generate_id(connection_);
        xcb_shm_attach(connection_, segment_, static_cast<uint32_t>(shmId_), 0);
        xcb_map_window(connection_, window_);
        sync();
        shmctl(shmId_, IPC_RMID, nullptr); // freed once both sides let go
        thread_ = std::thread([this] { run(); });
    }

    ~NumberedWindow()
    {
        stop_ = true;
        thread_.join();
        xcb_shm_detach(connection_, segment_);
        xcb_destroy_window(connection_, window_);
        sync();
        xcb_disconnect(connection_);
        shmdt(memory_);
    }

    xcb_window_t id() const { return window_; }
    const NumberedPictures& pictures() const { return pictures_; }
    int shown() const { return shown_; }

private:
    void sync()
    {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    void run()
    {
        const int width = pictures_.width();
        const int height = pictures_.height();
        QImage image(memory_, width, height, width * 4, QImage::Format_RGB32);
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::nanoseconds(1'000'000'000 / kFrameRate);
        int last = -1;
        while (!stop_) {
            const int number = static_cast<int>((std::chrono::steady_clock::now() - start) / period);
            if (number == last) {
                std::this_thread::sleep_until(start + period * (number + 1));
                continue;
            }
            pictures_.draw(image, number);
            xcb_shm_put_image(connection_, window_, gc_, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0,
                              static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0, 24,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
            // The server has read the memory once it answers; only then is it drawn over.
            sync();
            last = number;
            ++shown_;
        }
    }

    NumberedPictures pictures_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_shm_seg_t segment_ = 0;
    int shmId_ = -1;
    std::uint8_t* memory_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> shown_{0};
    std::thread thread_;
};

// --- The comparison ---------------------------------------------------------------------

struct Planes {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // Y, then U, then V, each tightly packed
    const std::uint8_t* plane(int index) const
    {
        const std::size_t luma = static_cast<std::size_t>(width) * height;
        return data.data() + (index == 0 ? 0 : luma + (index - 1) * luma / 4);
    }
    std::uint8_t* plane(int index) { return const_cast<std::uint8_t*>(std::as_const(*this).plane(index)); }
};

Planes toYuv(const QImage& image)
{
    Planes planes{image.width(), image.height(), std::vector<std::uint8_t>(image.width() * image.height() * 3 / 2)};
    const int w = image.width();
    media::bgraToYuv420(image.constBits(), image.bytesPerLine(), w, image.height(),
                        media::YuvPlanes{planes.plane(0), planes.plane(1), planes.plane(2), w, w / 2, w / 2});
    return planes;
}

struct PlaneScore {
    double squaredError = 0;
    double ssimSum = 0;
    int windows = 0;
};

// SSIM over 8x8 windows four samples apart, built from sums over 4x4 blocks.
PlaneScore comparePlane(const std::uint8_t* a, const std::uint8_t* b, int width, int height)
{
    PlaneScore score;
    for (int i = 0; i < width * height; ++i) {
        const int d = a[i] - b[i];
        score.squaredError += d * d;
    }
    const int bw = width / 4;
    const int bh = height / 4;
    struct Sums {
        double a = 0, b = 0, aa = 0, bb = 0, ab = 0;
    };
    std::vector<Sums> blocks(static_cast<std::size_t>(bw) * bh);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            Sums s;
            for (int y = by * 4; y < by * 4 + 4; ++y) {
                for (int x = bx * 4; x < bx * 4 + 4; ++x) {
                    const double p = a[y * width + x];
                    const double q = b[y * width + x];
                    s.a += p;
                    s.b += q;
                    s.aa += p * p;
                    s.bb += q * q;
                    s.ab += p * q;
                }
            }
            blocks[by * bw + bx] = s;
        }
    }
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    for (int by = 0; by + 1 < bh; ++by) {
        for (int bx = 0; bx + 1 < bw; ++bx) {
            Sums s;
            for (const int i : {by * bw + bx, by * bw + bx + 1, (by + 1) * bw + bx, (by + 1) * bw + bx + 1}) {
                s.a += blocks[i].a;
                s.b += blocks[i].b;
                s.aa += blocks[i].aa;
                s.bb += blocks[i].bb;
                s.ab += blocks[i].ab;
            }
            const double n = 64;
            const double ma = s.a / n;
            const double mb = s.b / n;
            const double va = s.aa / n - ma * ma;
            const double vb = s.bb / n - mb * mb;
            const double cov = s.ab / n - ma * mb;
            score.ssimSum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++score.windows;
        }
    }
    return score;
}

struct Quality {
    int recorded = 0;
    int compared = 0;
    int unreadable = 0;
    int torn = 0;
    int distinct = 0;      // different pictures among those compared
    double psnr = 0;       // dB, from the mean squared error of all compared pictures
    double ssim = 0;       // mean over compared pictures
    double worstPsnr = 0;  // dB, of the worst picture
    double worstSsim = 0;
};

double psnrOf(double meanSquaredError)
{
    return meanSquaredError > 0 ? 10 * std::log10(255.0 * 255.0 / meanSquaredError) : 100.0;
}

// Reads every picture of `movie` (width x height) and compares it with the drawn one.
Quality compareRecording(const std::filesystem::path& movie, const NumberedPictures& pictures)
{
    const int width = pictures.width();
    const int height = pictures.height();
    // Each picture once, as stored: the rate ffmpeg guesses from a recording's uneven stamps
    // (120 fps for some) would repeat pictures to fill it, and the recording's length and
    // bit rate would be read from the repeats.
    const std::string command = "ffmpeg -nostdin -v error -i '" + movie.string() +
                                "' -map 0:v:0 -fps_mode passthrough -enc_time_base -1 -f rawvideo -pix_fmt yuv420p -";
    Quality quality;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return quality;
    }
    const std::size_t lumaSize = static_cast<std::size_t>(width) * height;
    Planes recorded{width, height, std::vector<std::uint8_t>(lumaSize * 3 / 2)};
    QImage drawn(width, height, QImage::Format_RGB32);
    std::optional<std::pair<int, Planes>> reference; // a picture recorded twice is converted once
    std::set<int> seen;
    double squaredError = 0;
    double ssimSum = 0;
    quality.worstPsnr = 1000;
    quality.worstSsim = 1;
    while (std::fread(recorded.data.data(), 1, recorded.data.size(), pipe) == recorded.data.size()) {
        ++quality.recorded;
        const auto top = readNumber(recorded.plane(0), width, 0, 0);
        const auto bottom = readNumber(recorded.plane(0), width, width - kBits * kBlock, height - 2 * kBlock);
        if (!top || !bottom) {
            ++quality.unreadable;
            continue;
        }
        if (*top != *bottom) {
            ++quality.torn;
            continue;
        }
        if (!reference || reference->first != *top) {
            pictures.draw(drawn, *top);
            reference.emplace(*top, toYuv(drawn));
        }
        seen.insert(*top);
        double frameError = 0;
        double frameSsim = 0;
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? width : width / 2;
            const int h = plane == 0 ? height : height / 2;
            const PlaneScore score = comparePlane(recorded.plane(plane), reference->second.plane(plane), w, h);
            frameError += score.squaredError;
            // Weighted by size: luma counts four times as much as each chroma plane.
            frameSsim += (plane == 0 ? 4.0 / 6 : 1.0 / 6) * score.ssimSum / std::max(1, score.windows);
        }
        const double frameMse = frameError / static_cast<double>(recorded.data.size());
        squaredError += frameMse;
        ssimSum += frameSsim;
        quality.worstPsnr = std::min(quality.worstPsnr, psnrOf(frameMse));
        quality.worstSsim = std::min(quality.worstSsim, frameSsim);
        ++quality.compared;
    }
    pclose(pipe);
    quality.distinct = static_cast<int>(seen.size());
    if (quality.compared > 0) {
        quality.psnr = psnrOf(squaredError / quality.compared);
        quality.ssim = ssimSum / quality.compared;
    }
    return quality;
}

void report(benchmark::State& state, const Quality& quality, const std::filesystem::path& movie)
{
    state.counters["recorded"] = quality.recorded;
    state.counters["compared"] = quality.compared;
    state.counters["distinct"] = quality.distinct;
    state.counters["unreadable"] = quality.unreadable;
    state.counters["torn"] = quality.torn;
    state.counters["psnr_db"] = quality.psnr;
    state.counters["ssim"] = quality.ssim;
    state.counters["worst_psnr_db"] = quality.worstPsnr;
    state.counters["worst_ssim"] = quality.worstSsim;
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(movie, ignored);
    // Over the recording's length: a busy machine records fewer pictures in the same time.
    const double seconds = probeMovie(movie).duration.seconds();
    state.counters["kbit_per_s"] = seconds > 0 ? bytes * 8.0 / 1000 / seconds : 0;
}

std::filesystem::path outputFolder()
{
    const char* kept = std::getenv("TAVREN_BENCH_OUTPUT");
    return kept ? std::filesystem::path(kept) : std::filesystem::temp_directory_path();
}

// --- The recordings ---------------------------------------------------------------------

void recordAndCompare(benchmark::State& state, bool wholeDisplay)
{
    const auto quality = static_cast<RecordingQuality>(state.range(0));
    const int width = wholeDisplay ? 1920 : 640;
    const int height = wholeDisplay ? 1080 : 420;
    const std::filesystem::path movie =
        outputFolder() / (std::string(wholeDisplay ? "display-" : "window-") + std::string(enumToText(quality)) + ".mov");
    X11ScreenCapture backend;
    InMemoryPreferencesStore preferences;
    preferences.set("systemAudioMode", std::string("none"));
    preferences.set(recordingQualityKey, std::string(enumToText(quality)));
    XConnection x;
    const std::uint32_t display = listDisplays(x).at(0).displayID;
    for (auto _ : state) {
        NumberedWindow window(wholeDisplay ? 0 : 300, wholeDisplay ? 0 : 200, width, height);
        // A user's screen shows something before the recording starts. A recording that
        // began on the window's empty first picture would code the next second's pictures
        // as changes from it, which the figures would count against every recording.
        while (window.shown() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ScreenCaptureService::Dependencies dependencies;
        dependencies.backend = &backend;
        dependencies.makeWriter = makeMovieCaptureWriter;
        dependencies.preferences = &preferences;
        ScreenCaptureService service(std::move(dependencies));
        ScreenCaptureService::CaptureConfiguration configuration{.width = width, .height = height, .frameRate = kFrameRate};
        if (wholeDisplay) {
            configuration.displayID = display;
        } else {
            configuration.windowID = window.id();
        }
        service.startCapture(configuration, movie, [] {});
        while (!service.isReady()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        service.beginSynchronizedRecording(service.firstFrameTime());
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        service.stopCapture();
        state.counters["shown"] = window.shown();
        report(state, compareRecording(movie, window.pictures()), movie);
    }
    if (!std::getenv("TAVREN_BENCH_OUTPUT")) {
        std::filesystem::remove(movie);
    }
}

void BM_DisplayQuality(benchmark::State& state) { recordAndCompare(state, true); }
void BM_WindowQuality(benchmark::State& state) { recordAndCompare(state, false); }
BENCHMARK(BM_DisplayQuality)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WindowQuality)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// TAVREN_BENCH_SIZE "WxH"; a window at (0, 0) when it is the display's size, else at (300, 200).
std::pair<int, int> sceneSize()
{
    const char* size = std::getenv("TAVREN_BENCH_SIZE");
    int width = 1920;
    int height = 1080;
    if (size) {
        std::sscanf(size, "%dx%d", &width, &height);
    }
    return {width, height};
}

void BM_NumberedScene(benchmark::State& state)
{
    const auto [width, height] = sceneSize();
    const bool full = width == 1920 && height == 1080;
    for (auto _ : state) {
        NumberedWindow window(full ? 0 : 300, full ? 0 : 200, width, height);
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds + 5));
    }
}
BENCHMARK(BM_NumberedScene)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MovieQuality(benchmark::State& state)
{
    const char* movie = std::getenv("TAVREN_BENCH_MOVIE");
    if (!movie) {
        state.SkipWithError("TAVREN_BENCH_MOVIE names no movie");
        return;
    }
    const auto [width, height] = sceneSize();
    const NumberedPictures pictures(width, height);
    for (auto _ : state) {
        report(state, compareRecording(movie, pictures), movie);
    }
}
BENCHMARK(BM_MovieQuality)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Writes the drawn pictures of TAVREN_BENCH_SIZE, converted as the recorder converts them,
// as raw 4:2:0 YUV to TAVREN_BENCH_MOVIE: the input for trying encoder settings alone.
void BM_DrawnPictures(benchmark::State& state)
{
    const char* path = std::getenv("TAVREN_BENCH_MOVIE");
    if (!path) {
        state.SkipWithError("TAVREN_BENCH_MOVIE names no file");
        return;
    }
    const auto [width, height] = sceneSize();
    const NumberedPictures pictures(width, height);
    QImage drawn(width, height, QImage::Format_RGB32);
    for (auto _ : state) {
        FILE* file = std::fopen(path, "wb");
        for (int number = 0; number < kSeconds * kFrameRate; ++number) {
            pictures.draw(drawn, number);
            const Planes planes = toYuv(drawn);
            std::fwrite(planes.data.data(), 1, planes.data.size(), file);
        }
        std::fclose(file);
    }
}
BENCHMARK(BM_DrawnPictures)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
