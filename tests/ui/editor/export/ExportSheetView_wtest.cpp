// The export sheet over a generated project: the form stores every choice, Export asks for
// a file and runs the export to its completion face, a cancelled panel changes nothing,
// Cancel during the export leaves nothing behind, and Try Again right after a failure
// starts the new export once the old one's road has ended.

#include "ui/editor/export/ExportSheetView.h"

#include "models/AnalyticsService.h"
#include "platform/DebugLog.h"
#include "platform/PreferencesStore.h"
#include "platform/SavePanel.h"
#include "support/KeptSignals.h"
#include "support/ScopedEnvironment.h"
#include "ui/editor/OpenedProject.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/SegmentedPicker.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Plays the user at the save panel from a script. Each run records the options it was given in
// asked, then takes the front entry of answers: a path is a file the user picked, an empty
// optional is a cancel.
class FakeSavePanel final : public SavePanel {
public:
    std::optional<std::filesystem::path> run(const SavePanelOptions& options) override
    {
        asked.push_back(options);
        // No entry left counts as a cancel too, so a test that sets no answers gets a dismissed
        // panel, and front() is not called on an empty vector.
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::filesystem::path> answer = answers.front();
        // Used up, so that the next run gets the next entry: with two answers, a first export goes
        // to the first path and its retry to the second.
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<std::filesystem::path>> answers;
    std::vector<SavePanelOptions> asked;
};

// The sheet is given addresses of the preferences, the panel and the signals, and a reference into
// the project. The window is declared last and so is destroyed first, while all of these still
// exist.
struct SheetTest : ::testing::Test {
    OpenedProject project;
    InMemoryPreferencesStore preferences;
    FakeSavePanel savePanel;
    KeptSignals analytics;
    std::vector<std::filesystem::path> shown;
    QWidget window;

    // Gives a bare pointer to a sheet that may delete itself, so the tests hold it in a QPointer,
    // which turns null when that happens. Sheets made one after the other in a test share the same
    // preferences, which is how a second one can show what the first stored.
    ExportSheetView* makeSheet()
    {
        window.resize(1200, 800);
        auto* sheet = new ExportSheetView(*project.viewModel,
                                          {&preferences, &savePanel, &analytics,
                                           [this](const std::filesystem::path& file) { shown.push_back(file); }, {}},
                                          &window);
        sheet->show();
        return sheet;
    }

    // A dismissed sheet deletes itself once its export's road has ended.
    static bool isDeletedSoon(const QPointer<ExportSheetView>& sheet)
    {
        return spinUntil(
            [&] {
                // Spinning the event loop from inside a test does not carry out deleteLater, so
                // the pending deletions are sent by hand on each turn. Without this the pointer
                // would stay set until the time runs out.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return sheet.isNull();
            },
            std::chrono::seconds(60));
    }

    // Waits for one face only: an export that ends on another face keeps this waiting for the full
    // 120 seconds before it returns false. Callers print the message label then, since it may tell
    // why.
    static bool waitForFace(ExportSheetView& sheet, ExportSheetFace face)
    {
        return spinUntil([&] { return sheet.face() == face; }, std::chrono::seconds(120));
    }
};

TEST_F(SheetTest, FormShowsStoresAndKeepsEveryChoicePerFormat)
{
    QPointer<ExportSheetView> sheet = makeSheet();
    EXPECT_EQ(sheet->face(), ExportSheetFace::form);
    EXPECT_EQ(sheet->width(), 760);
    EXPECT_EQ(sheet->frameRateButton()->text(), "30 FPS");
    EXPECT_EQ(sheet->pixelLine()->text(), QString::fromUtf8("1920px \u00D7 1080px"));
    EXPECT_TRUE(sheet->qualityPicker()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->loopForeverSwitch()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->estimatedSizeLine()->text().contains(", up to "));
    EXPECT_FALSE(preferences.contains(ExportSettings::formatKey)) << "loading stores nothing";

    // The form opens on MP4, so this rate belongs to MP4 and must land under its key, not under
    // the one for GIF.
    sheet->chooseFrameRate(ExportFrameRate::fps60);
    // Emitting the picker's signal takes the place of a click on a segment. Index 1 is GIF and
    // index 0 is MP4.
    emit sheet->formatPicker()->selectedIndexChanged(1);
    EXPECT_EQ(preferences.string(ExportSettings::formatKey), "GIF");
    EXPECT_EQ(preferences.integer(ExportSettings::mp4FrameRateKey), 60);
    // GIF shows its own rate here, untouched by the 60 just chosen for MP4.
    EXPECT_EQ(sheet->frameRateButton()->text(), "15 FPS");
    EXPECT_TRUE(sheet->gifSizePicker()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->mp4SizePicker()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->qualityPicker()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->loopForeverSwitch()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->pixelLine()->text(), QString::fromUtf8("854px \u00D7 480px"));
    EXPECT_TRUE(sheet->estimatedSizeLine()->text().endsWith(", more if the video is very busy"));
    EXPECT_FALSE(sheet->longGIFWarning()->isVisibleTo(sheet)) << "two seconds of GIF";
    // Without the quality column the GIF form narrows instead of leaving half of it empty.
    EXPECT_TRUE(spinUntil([&] { return sheet->width() == 460; })) << sheet->width();
    for (const QLabel* shown : {sheet->estimatedSizeLine(), sheet->pixelLine()}) {
        // Measures where the whole text would end, from the size hint and not from the label's
        // present width, so a label squeezed below its text fails as well. At a width of 460 the
        // text must end by 436.
        EXPECT_LE(shown->mapTo(sheet.data(), QPoint(shown->sizeHint().width(), 0)).x(), sheet->width() - 24)
            << shown->text().toStdString() << " within the margin";
    }
    sheet->loopForeverSwitch()->setChecked(false);
    EXPECT_EQ(preferences.boolean(ExportSettings::gifLoopForeverKey), false);
    sheet->chooseFrameRate(ExportFrameRate::fps10);
    EXPECT_EQ(preferences.integer(ExportSettings::gifFrameRateKey), 10);

    emit sheet->formatPicker()->selectedIndexChanged(0);
    EXPECT_EQ(sheet->frameRateButton()->text(), "60 FPS") << "each format keeps its own rate";
    EXPECT_TRUE(spinUntil([&] { return sheet->width() == 760; })) << sheet->width();

    // The aspect ratio of the project shapes the pixel line.
    project.viewModel->document().set(&EditorStateSnapshot::outputAspectRatio, OutputAspectRatio::vertical9x16);
    // Only the document was changed, with no call on the sheet, so the sheet has to follow the
    // document by itself: 1920 × 1080 turns into 1080 × 1920.
    EXPECT_EQ(sheet->pixelLine()->text(), QString::fromUtf8("1080px \u00D7 1920px"));

    sheet->reject(); // Escape on the form
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(isDeletedSoon(sheet));

    // A new sheet over the same preferences must read back what the first one stored. The rates 60
    // and 10 differ from the 30 and 15 the first sheet opened with, so defaults cannot pass for
    // stored values.
    QPointer<ExportSheetView> again = makeSheet();
    EXPECT_EQ(again->settings().mp4FrameRate, ExportFrameRate::fps60);
    EXPECT_EQ(again->settings().gifFrameRate, ExportFrameRate::fps10);
    EXPECT_FALSE(again->settings().gifSettings.loopForever);
    delete again;
}

TEST_F(SheetTest, ExportRunsToTheCompletionFaceAndStoresTheFolder)
{
    const std::filesystem::path destination = project.root / "Exports" / "clip.mp4";
    // The folder has to exist: a destination in a missing folder is how the retry test below makes
    // an export fail.
    std::filesystem::create_directories(destination.parent_path());
    savePanel.answers = {destination};
    // Playing before the sheet is made, so that the pause checked below is the sheet's doing.
    project.viewModel->play();
    QPointer<ExportSheetView> sheet = makeSheet();
    EXPECT_FALSE(project.viewModel->isPlaying()) << "the sheet pauses the editor";
    emit sheet->mp4SizePicker()->selectedIndexChanged(0); // 720p

    sheet->chooseDestinationAndExport();
    ASSERT_EQ(savePanel.asked.size(), 1U);
    EXPECT_TRUE(savePanel.asked[0].fileName.starts_with("Tavren_"));
    EXPECT_TRUE(savePanel.asked[0].fileName.ends_with(".mp4"));
    EXPECT_EQ(savePanel.asked[0].extension, "mp4");
    EXPECT_EQ(sheet->face(), ExportSheetFace::progress);
    EXPECT_TRUE(spinUntil([&] { return sheet->width() == 340; })) << "the sheet narrows while it works";
    // The same call closes the sheet while the form shows; during the export it must be ignored.
    sheet->reject();
    EXPECT_TRUE(sheet->isVisible()) << "Escape does not dismiss a running export";

    ASSERT_TRUE(waitForFace(*sheet, ExportSheetFace::completion)) << sheet->messageLabel()->text().toStdString();
    EXPECT_EQ(preferences.string(ExportSettings::exportFolderKey), destination.parent_path().string());
    EXPECT_EQ(sheet->percentLabel()->text(), "100%");
    const std::string probe = runFfprobe("-select_streams v:0 -show_entries stream=width,height -of csv=p=0", destination);
    // The probe's text ends in a newline, which is cut before comparing. If ffprobe printed
    // nothing, find_last_not_of gives npos, npos + 1 wraps to 0, and the empty text fails the
    // comparison without throwing.
    EXPECT_EQ(probe.substr(0, probe.find_last_not_of("\n") + 1), "1280,720");

    sheet->showExportedFile();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], destination);
    EXPECT_TRUE(sheet->isVisible()) << "Show in Folder leaves the sheet open";
    sheet->dismiss();
    EXPECT_TRUE(isDeletedSoon(sheet));
}

TEST_F(SheetTest, CancelledSavePanelLeavesTheFormAndStoresNoFolder)
{
    QPointer<ExportSheetView> sheet = makeSheet();
    // No answers were set, so the panel reports a cancel.
    sheet->chooseDestinationAndExport();
    EXPECT_EQ(savePanel.asked.size(), 1U);
    EXPECT_EQ(sheet->face(), ExportSheetFace::form);
    EXPECT_FALSE(preferences.contains(ExportSettings::exportFolderKey));
    EXPECT_FALSE(sheet->session().isRunning());
    delete sheet;
}

TEST_F(SheetTest, CancelDuringTheExportLeavesNoFileAndNoStagingFolder)
{
    const std::filesystem::path temporary = project.root / "tmp";
    std::filesystem::create_directories(temporary);
    // Set before the export starts, so that what it puts in the temporary folder lands in one that
    // only this test uses and that can be checked for being empty.
    ScopedEnvironment tmpdir("TMPDIR", temporary.c_str());
    const std::filesystem::path destination = project.root / "clip.gif";
    savePanel.answers = {destination};
    QPointer<ExportSheetView> sheet = makeSheet();
    emit sheet->formatPicker()->selectedIndexChanged(1);

    sheet->chooseDestinationAndExport();
    ASSERT_EQ(sheet->face(), ExportSheetFace::progress);
    sheet->cancelExport();
    EXPECT_FALSE(sheet->isVisible()) << "Cancel closes the sheet";
    ASSERT_EQ(analytics.sent.back().first, AnalyticsEvent::exportCancelled);
    EXPECT_EQ(analytics.sent.back().second, makeSignalParameters({{"format", "GIF"}}));

    // The sheet goes once the export's road has ended and torn everything down.
    ASSERT_TRUE(isDeletedSoon(sheet));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "staging folder or temporary video left behind";
}

TEST_F(SheetTest, TryAgainAtOnceAfterAFailureStartsWhenTheOldRoadHasEnded)
{
    const std::filesystem::path unreachable = project.root / "missing" / "clip.mp4";
    const std::filesystem::path destination = project.root / "clip.mp4";
    // The first path lies in a folder that does not exist, so the first export fails; the retry
    // takes the second path, which can be written.
    savePanel.answers = {unreachable, destination};
    QPointer<ExportSheetView> sheet = makeSheet();
    emit sheet->mp4SizePicker()->selectedIndexChanged(0); // 720p

    DebugLogCapture log;
    bool retried = false;
    bool oldRoadRunning = false;
    QObject::connect(&sheet->session().progress(), &ExportProgress::phaseChanged, sheet, [&] {
        // The retry changes the phase itself and so may come back into this handler; the flag
        // keeps it to a single retry.
        if (!retried && sheet->face() == ExportSheetFace::failure) {
            retried = true;
            // Pressed the moment the failure shows, while the failed road still tears down.
            oldRoadRunning = sheet->session().isRunning();
            sheet->tryAgain();
            sheet->chooseDestinationAndExport();
        }
    });
    sheet->chooseDestinationAndExport();
    // Waits for the flag and not for the failure face, because the handler has already moved the
    // sheet on from that face by the time the loop looks.
    ASSERT_TRUE(spinUntil([&] { return retried; }, std::chrono::seconds(120)));
    EXPECT_TRUE(oldRoadRunning) << "the retry came before the old road ended";
    ASSERT_TRUE(waitForFace(*sheet, ExportSheetFace::completion)) << sheet->messageLabel()->text().toStdString();
    EXPECT_TRUE(std::filesystem::exists(destination));
    // A retry that ran into the old export instead of waiting for it would show up in the log as
    // this refusal.
    EXPECT_FALSE(log.contains("Export already in progress"));
    delete sheet;
}

} // namespace
} // namespace tavren::test
