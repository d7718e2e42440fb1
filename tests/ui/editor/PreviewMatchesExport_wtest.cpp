// The preview draws what the export writes: a generated project with a wallpaper, a shadow,
// a 2x zoom frame, a visible pointer, a click effect and a shortcut label, shown in the
// preview canvas at the output size and compared with the export's frames at five times.

#include "editor/EditorExportProject.h"
#include "editor/FFmpegEditorMedia.h"
#include "export/ExportTimelineCalculator.h"
#include "export/FrameCompositor.h"
#include "export/OutputFrameAssembly.h"
#include "models/BuiltInWallpaper.h"
#include "models/KeyboardData.h"
#include "models/RecordingMetadata.h"
#include "rendering/RenderingFixtures.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/PreviewCanvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <vector>

namespace tavren::test {
namespace {

constexpr int videoWidth = 1920;
constexpr int videoHeight = 1080;
constexpr int videoRate = 10;
constexpr double recordingSeconds = 6;
constexpr int outputRate = 30;
const QSize outputSize(1280, 720);

// Mean absolute difference per channel, in levels of 255.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            sum += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column])) +
                   std::abs(qBlue(p[column]) - qBlue(q[column]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

void writeProject(const TempDir& folder)
{
    writeScreenMovie(folder / "screen.mov", videoWidth, videoHeight, videoRate,
                     static_cast<int>(recordingSeconds * videoRate));

    // The recorded area is half the video in points (a scale of 2). The pointer moves in,
    // rests, and clicks where it rests.
    CursorData(CursorData::currentVersion, Date{700000000}, 0, 0, videoWidth / 2.0, videoHeight / 2.0, 2, 60,
               {testing::pointerEvent(0.2, 200, 150), testing::pointerEvent(0.5, 620, 330),
                testing::click(2.0, 620, 330)})
        .write(folder / "cursor.json");

    KeyboardData keys;
    keys.recordingStartTime = Date{700000000};
    KeyboardEvent press;
    press.timestamp = 2.1;
    press.keyCode = 8;
    press.charactersIgnoringModifiers = "c";
    press.modifiers.command = true;
    keys.events.push_back(press);
    keys.write(folder / "keyboard.json");

    RecordingMetadata metadata;
    metadata.recordingStartTime = Date{700000000};
    metadata.duration = recordingSeconds;
    metadata.width = videoWidth;
    metadata.height = videoHeight;
    metadata.frameRate = videoRate;
    metadata.write(folder / "metadata.json");
}

void applyEdits(EditorViewModel& model)
{
    BackgroundSettings background = model.document().value().backgroundSettings;
    background.backgroundType = BackgroundType::wallpaper;
    background.selectedWallpaper = BuiltInWallpaper::all().front().id;
    background.padding = 10;
    background.cornerRadius = 12;
    background.shadow.intensity = 60;
    background.shadow.blur = 40;
    background.shadow.isDirectional = true;
    model.document().set(&EditorStateSnapshot::backgroundSettings, background);

    CursorSettings pointer = model.document().value().cursorSettings;
    pointer.isVisible = true;
    pointer.hideWhenNotMoving = false;
    pointer.clickEffect = ClickEffectStyle::circle;
    pointer.size = 1.5;
    model.document().set(&EditorStateSnapshot::cursorSettings, pointer);

    KeyboardSettings keys = model.document().value().keyboardSettings;
    keys.showShortcuts = true;
    model.document().set(&EditorStateSnapshot::keyboardSettings, keys);

    ZoomSettings zoom = model.document().value().zoomSettings;
    zoom.isEnabled = true;
    model.document().set(&EditorStateSnapshot::zoomSettings, zoom);
    model.setZoomKeyframes({testing::zoomFrame(1.0, 5.0, 2.0)});
}

EditorServices mediaServices()
{
    EditorServices services;
    services.media = std::make_shared<FFmpegEditorMedia>();
    return services;
}

// Writes the project into `folder`, opens it in `model` and edits it; false (and a failure
// noted) when it does not open.
bool openEditedProject(EditorViewModel& model, const TempDir& folder)
{
    writeProject(folder);
    bool ended = false;
    model.loadProject(folder.path(), [&] { ended = true; });
    EXPECT_TRUE(spinUntil([&] { return ended; }, std::chrono::seconds(60)));
    EXPECT_TRUE(model.project().isLoaded) << model.project().loadError.value_or("");
    if (!model.project().isLoaded) {
        return false;
    }
    applyEdits(model);
    return true;
}

// The largest mean difference between the preview and the export at output frames
// `indices` (increasing); each also checked against the bound. Each frame is grabbed once
// the preview shows it with the picture it asked its player for (the part and size it
// copies where it shows): until that picture arrives the preview scales the one before,
// made for another size or part, which is close but not the same.
double largestDifference(const std::vector<std::int64_t>& indices)
{
    TempDir folder;
    EditorViewModel model(mediaServices());
    if (!openEditedProject(model, folder)) {
        return 0;
    }

    // The export's frames, composed as an export composes them, one after another from
    // the start so that the zoom glides as it does in a file.
    const ExportProject project = makeExportProject(model);
    const ExportTimelineCalculator timeline(project.slices, project.pauseTimeline, outputRate);
    FrameCompositor compositor;
    compositor.prepare(*project.videoURL, std::nullopt, QSizeF(outputSize), project.maxZoomLevel);
    ZoomSmoother zoomSmoother;
    std::map<std::int64_t, QImage> exported;
    for (std::int64_t index = 0; index <= indices.back(); ++index) {
        const std::optional<OutputFrameValues> values = outputFrameValues(project, timeline, zoomSmoother, index);
        EXPECT_TRUE(values);
        if (values && std::find(indices.begin(), indices.end(), index) != indices.end()) {
            exported[index] = composeFrame(compositor, project, *values);
        }
    }

    PreviewCanvas canvas(model);
    canvas.setFixedSize(outputSize);
    canvas.show();
    // The wallpaper is read off the main thread after the first frame asks for it.
    EXPECT_TRUE(spinUntil([&] { return canvas.framesDrawn() > 0 && !canvas.renderer().awaitsPictures(); }));
    double largest = 0;
    for (const std::int64_t index : indices) {
        const double time = static_cast<double>(index) / outputRate;
        // Frame 0 is compared as the project opened, before any seek or play: the preview
        // shows the recording's own first picture, as the export's first frame does.
        if (index != 0) {
            model.seek(time);
        }
        // A seek shows the picture on screen at that instant.
        EXPECT_TRUE(spinUntil([&] { return std::abs(model.screenPicture().time - time) < 1e-6; }))
            << "the player shows the picture at " << time << " s, not " << model.screenPicture().time;
        // The zoom and the pointer glide on the preview's clock until they rest.
        EXPECT_TRUE(spinUntil([&] {
            canvas.step();
            return !canvas.renderer().tick(QSizeF(outputSize));
        })) << time;
        EXPECT_TRUE(spinUntil([&] {
            canvas.repaint();
            const std::optional<PreviewRenderer::NeededPicture> needed =
                canvas.renderer().neededPicture(QSizeF(outputSize));
            if (!needed) {
                return false;
            }
            // The player tells the part it converted, within the video (all of it as none),
            // made at the size asked when the part has that many pixels, else at its own.
            const QRect whole(0, 0, videoWidth, videoHeight);
            const QRect part = needed->area.isEmpty() ? whole : needed->area & whole;
            const QRect told = part == whole ? QRect() : part;
            const QSize size = part.width() >= needed->size.width() && part.height() >= needed->size.height()
                                   ? needed->size
                                   : part.size();
            const EditorPlayer::Picture shown = model.screenPicture();
            return shown.image.size() == size && shown.area == told && std::abs(shown.time - time) < 1e-6;
        })) << "the picture asked for at " << time << " s";
        const QImage preview = canvas.grab().toImage();
        EXPECT_EQ(preview.size(), outputSize);
        const double difference = meanDifference(preview, exported[index]);
        largest = std::max(largest, difference);
        EXPECT_LT(difference, 2.0) << "at " << time << " s";
        if (difference >= 2.0) {
            preview.save(QString::fromStdString((folder / ("preview-" + std::to_string(index) + ".png")).string()));
        }
    }
    return largest;
}

TEST(PreviewMatchesExport, PreviewFramesEqualExportedFramesAtFiveTimes)
{
    const double largest = largestDifference({61, 65, 71, 91, 125});
    std::printf("[ PreviewMatchesExport ] largest mean difference: %.3f levels of 255\n", largest);
    RecordProperty("largestMeanDifference", std::to_string(largest));
}

// The project as it opens, before any play or seek: the preview shows the recording's own
// first picture, as the export's first frame does.
TEST(PreviewMatchesExport, TheFirstFrameBeforeAnyPlayEqualsTheExportedFirstFrame)
{
    const double largest = largestDifference({0});
    std::printf("[ PreviewMatchesExport ] first frame, mean difference: %.3f levels of 255\n", largest);
}

// Before and after the zoom the preview copies the whole picture, made at the size the video
// is drawn at, instead of scaling it: it must still cover the video to its edges and sit
// where the export draws it.
TEST(PreviewMatchesExport, UnzoomedPreviewFramesCopyingTheirPictureEqualExportedFrames)
{
    const double largest = largestDifference({12, 170});
    std::printf("[ PreviewMatchesExport ] unzoomed, largest mean difference: %.3f levels of 255\n", largest);
    RecordProperty("largestMeanDifference", std::to_string(largest));
}

// The canvas draws straight into its window's pixels: the X server must show the same frame
// where the canvas sits in the window, and a widget laid over it must stay on top.
TEST(PreviewMatchesExport, TheWindowShowsTheCanvasFrameWhereTheCanvasSitsUnderWhatCoversIt)
{
    TempDir folder;
    EditorViewModel model(mediaServices());
    ASSERT_TRUE(openEditedProject(model, folder));

    QWidget window;
    window.resize(outputSize + QSize(60, 50));
    PreviewCanvas canvas(model);
    canvas.setParent(&window);
    canvas.setGeometry(QRect(QPoint(40, 30), outputSize));
    QWidget cover(&window);
    cover.setAutoFillBackground(true);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    const QRect covered(QPoint(300, 200), QSize(160, 120)); // in the canvas
    cover.setGeometry(covered.translated(canvas.pos()));
    cover.raise();
    window.show();
    ASSERT_TRUE(spinUntil([&] { return canvas.framesDrawn() > 0 && !canvas.renderer().awaitsPictures(); }));
    const double time = 170.0 / outputRate;
    model.seek(time);
    ASSERT_TRUE(spinUntil([&] { return std::abs(model.screenPicture().time - time) < 1e-6; }));
    ASSERT_TRUE(spinUntil([&] {
        canvas.step();
        return !canvas.renderer().tick(QSizeF(outputSize));
    }));

    const auto shown = [&] {
        const QPoint origin = canvas.mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), canvas.width(), canvas.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Drawn off screen, the frame without the cover.
    QImage expected;
    QImage seen;
    const auto coverRed = [&] {
        expected = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&expected);
        painter.fillRect(covered, Qt::red);
        painter.end();
        canvas.repaint();
        seen = shown();
        return seen.size() == expected.size() && meanDifference(seen, expected) < 0.5;
    };
    // The server shows what was flushed last; the next flush shows the frame.
    EXPECT_TRUE(spinUntil(coverRed)) << "mean difference " << meanDifference(seen, expected);
    EXPECT_EQ(seen.pixel(covered.center()), QColor(Qt::red).rgb());
    EXPECT_NE(seen.pixel(covered.topLeft() - QPoint(2, 2)), QColor(Qt::red).rgb());
}

} // namespace
} // namespace tavren::test
