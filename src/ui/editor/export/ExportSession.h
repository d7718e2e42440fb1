#pragma once
// One export sheet's exports, without the sheet: it owns the export service, starts an
// export once the previous one's road has ended, cancels, tries again after a failure, and
// decides when the sheet is dismissed and when it may go. The sheet shows what this says.
//
// The sheet hides as soon as it is dismissed but may go only once its export's road has
// ended (`finished`), so closing never waits for a writer on the main thread. The export
// works on its own copy of the project: when the project goes away (the editor closes or
// opens another), a sheet that is not exporting is dismissed, and a running export runs on
// to its end; whoever replaces the project asks the user first and cancels it when told to.
// Main thread only.

#include "export/ExportService.h"
#include "export/ExportSettings.h"
#include "ui/editor/export/ExportSheetModel.h"

#include <QObject>

#include <filesystem>
#include <optional>

namespace tavren {

class ExportSession final : public QObject {
    Q_OBJECT

public:
    explicit ExportSession(ExportServiceOptions options, QObject* parent = nullptr);

    ExportSheetFace face() const { return face_; }
    const ExportProgress& progress() const { return service_.progress(); }
    // An export runs under the progress face and the user has not asked to stop it.
    bool isExporting() const { return face_ == ExportSheetFace::progress && !isDismissed_; }
    bool isDismissed() const { return isDismissed_; }
    bool hasProject() const { return hasProject_; }
    // Whether the last export's road is still tearing down (a new one waits for it).
    bool isRunning() const { return service_.isRunning(); }

    // The user chose `destination` on the form: the export starts now, or as soon as the
    // previous export's road has ended. Nothing starts once dismissed or without a project.
    void start(ExportProject project, const ExportSettings& settings, std::filesystem::path destination);
    // The progress face's Cancel: stops the export, sends the usage signal, and dismisses.
    // A start waiting for the old road is dropped on every face.
    void cancel();
    // The failure's Try Again: back to the form, or dismissed once the project has gone.
    void tryAgain();
    // Done, the form's and the failure's Cancel.
    void dismiss();
    // Escape and closing the window: dismisses on every face but the progress face.
    void escape();
    // The project the sheet exports went away.
    void projectGone();

signals:
    // The face or the progress figures changed.
    void changed();
    // The sheet hides now.
    void dismissed();
    // Dismissed and no road runs: the sheet may go. Announced once.
    void finished();

private:
    void refreshFace();
    void launch(ExportProject project, const ExportSettings& settings, const std::filesystem::path& destination);
    void finishIfIdle();

    struct Pending {
        ExportProject project;
        ExportSettings settings;
        std::filesystem::path destination;
    };

    AnalyticsClient& analytics_;
    ExportService service_;
    ExportSheetFace face_ = ExportSheetFace::form;
    // A start asked for while the previous export's road was still ending.
    std::optional<Pending> pending_;
    bool isDismissed_ = false;
    bool hasProject_ = true;
    bool isFinished_ = false;
};

} // namespace tavren
