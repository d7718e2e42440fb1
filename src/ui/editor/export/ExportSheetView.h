#pragma once
// The export sheet over the editor window (window-modal): a frameless dialog that hangs from
// under the editor's toolbar and follows the window, so that the window manager gives it no
// buttons to minimise or maximise it apart from its window. The form with the export choices
// and their live estimates, then the progress, completion or failure face, as
// ExportSheetModel says for the export's phase. It owns one export service for its life.
// Every change of a choice is stored at once; the folder of the chosen file is stored too.
// The GIF size estimate comes from a sample of the export's own frames written through the
// GIF writer, measured on the worker pool after the choices and edits have settled.
//
// Its exports run in an ExportSession, which says when the sheet is dismissed (it hides at
// once) and when it may go (it deletes itself then), and what becomes of it when the
// project goes away.

#include "export/ExportService.h"
#include "export/ExportSettings.h"
#include "platform/BackgroundTask.h"
#include "ui/editor/export/ExportSession.h"
#include "ui/editor/export/ExportSheetModel.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <filesystem>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;

namespace tavren {

class AnalyticsClient;
class EditorViewModel;
class HoverButton;
class PreferencesStore;
class SavePanel;
class SegmentedPicker;

struct ExportSheetServices {
    PreferencesStore* preferences = nullptr;
    SavePanel* savePanel = nullptr;
    AnalyticsClient* analytics = nullptr; // null: AnalyticsClient::shared()
    // Shows the finished file; null: the desktop's file manager.
    std::function<void(const std::filesystem::path&)> showInFolder;
    ExportServiceOptions exportOptions;
};

class ExportSheetView final : public QDialog {
    Q_OBJECT

public:
    ExportSheetView(EditorViewModel& viewModel, ExportSheetServices services, QWidget* window);

    ExportSheetFace face() const { return session_.face(); }
    bool isExporting() const { return session_.isExporting(); }
    const ExportSettings& settings() const { return settings_; }
    const ExportSession& session() const { return session_; }

    // The buttons' actions.
    void chooseDestinationAndExport(); // form: Export (Return)
    void cancelExport();               // progress: Cancel
    void tryAgain();                   // failure: Try Again
    void showExportedFile();           // completion: Show in Folder
    void dismiss();                    // Done, the form's and the failure's Cancel, Escape
    // Escape: dismisses the sheet unless an export is working.
    void reject() override;

    // The form's controls, for tests and screenshots.
    SegmentedPicker* formatPicker() const { return formatPicker_; }
    SegmentedPicker* mp4SizePicker() const { return mp4SizePicker_; }
    SegmentedPicker* gifSizePicker() const { return gifSizePicker_; }
    SegmentedPicker* qualityPicker() const { return qualityPicker_; }
    HoverButton* frameRateButton() const { return frameRateButton_; }
    QCheckBox* loopForeverSwitch() const { return loopForever_; }
    QLabel* pixelLine() const { return pixelLine_; }
    QLabel* estimatedTimeLine() const { return timeLine_; }
    QLabel* estimatedSizeLine() const { return sizeLine_; }
    QWidget* longGIFWarning() const { return warningRow_; }
    QLabel* percentLabel() const { return percent_; }
    QLabel* messageLabel() const { return message_; }
    // Chooses a frame rate as the rate menu does.
    void chooseFrameRate(ExportFrameRate rate);

signals:
    void dismissed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeForm();
    QWidget* makeProgressFace();
    QWidget* makeCompletionFace();
    QWidget* makeFailureFace();
    void changeSettings(const std::function<void(ExportSettings&)>& change);
    void refreshForm();
    void refreshEstimates();
    void refreshFace();
    void fitToWidth(int width);
    // Animates to the width of the face and format shown, or takes it at once while hidden.
    void followWidth();
    // Where the sheet hangs on the editor window now.
    void place();
    void openFrameRateMenu();
    void startGifSample();

    // What a GIF sample was measured for: the GIF's size and rate, and the edits made.
    struct GifSampleKey {
        GIFOutputSize size = GIFOutputSize::sd480;
        ExportFrameRate rate = ExportFrameRate::fps15;
        std::uint64_t edits = 0;
        bool operator==(const GifSampleKey&) const = default;
    };
    void gifSampled(const GifSampleKey& key, const std::optional<GifFrameSizes>& frames);

    QPointer<EditorViewModel> viewModel_;
    ExportSheetServices services_;
    ExportSettings settings_;
    ExportSession session_;
    QVariantAnimation widthAnimation_;

    std::uint64_t edits_ = 0;
    QTimer gifSampleDelay_;
    std::optional<GifSampleKey> samplingFor_;
    std::optional<GifSampleKey> sampledFor_;
    std::optional<GifFrameSizes> gifFrames_; // of sampledFor_; none when it could not be measured
    std::shared_ptr<BackgroundTask<std::optional<GifFrameSizes>>> gifSample_;

    QWidget* form_ = nullptr;
    QWidget* progressFace_ = nullptr;
    QWidget* completionFace_ = nullptr;
    QWidget* failureFace_ = nullptr;

    SegmentedPicker* formatPicker_ = nullptr;
    HoverButton* frameRateButton_ = nullptr;
    SegmentedPicker* mp4SizePicker_ = nullptr;
    SegmentedPicker* gifSizePicker_ = nullptr;
    QLabel* pixelLine_ = nullptr;
    QCheckBox* loopForever_ = nullptr;
    QWidget* qualityColumn_ = nullptr;
    SegmentedPicker* qualityPicker_ = nullptr;
    QLabel* qualityDescription_ = nullptr;
    QLabel* timeLine_ = nullptr;
    QLabel* sizeLine_ = nullptr;
    QWidget* warningRow_ = nullptr;

    QProgressBar* progressBar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QLabel* fileName_ = nullptr;
    QLabel* message_ = nullptr;
};

} // namespace tavren
