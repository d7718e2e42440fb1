/*
 * Turns the export service's phase into the sheet's face and passes the user's actions on to the
 * service. A start goes to launch() at once or waits in pending_ until roadEnded. Dismissal and
 * the end of the road can come in either order, so both call finishIfIdle(), which announces
 * finished once both hold.
 */
#include "ui/editor/export/ExportSession.h"

#include "models/AnalyticsService.h"
#include "platform/ErrorText.h"
#include "platform/Logger.h"

namespace tavren {
namespace {

constexpr Logger logger("ExportSession");

} // namespace

ExportSession::ExportSession(ExportServiceOptions options, QObject* parent)
    : QObject(parent), analytics_(options.analytics ? *options.analytics : AnalyticsClient::shared()),
      service_(std::move(options))
{
    ExportProgress& progress = service_.progress();
    connect(&progress, &ExportProgress::phaseChanged, this, &ExportSession::refreshFace);
    connect(&progress, &ExportProgress::processedFramesChanged, this, &ExportSession::refreshFace);
    connect(&service_, &ExportService::roadEnded, this, [this] {
        if (pending_) {
            // pending_ is emptied before launch(), so a road ending inside that call finds nothing
            // to start a second time.
            Pending next = std::move(*std::exchange(pending_, std::nullopt));
            launch(std::move(next.project), next.settings, next.destination);
        }
        // A launch just made keeps the service running, so this announces the end only when
        // nothing followed.
        finishIfIdle();
    });
    face_ = exportSheetFace(progress.phase());
}

void ExportSession::refreshFace()
{
    face_ = exportSheetFace(service_.progress().phase());
    emit changed();
}

void ExportSession::start(ExportProject project, const ExportSettings& settings, std::filesystem::path destination)
{
    if (isDismissed_ || !hasProject_ || face_ != ExportSheetFace::form) {
        return;
    }
    // The previous export has shown its end but its road may still be tearing down its
    // writers; the new one starts as soon as that road has ended.
    if (service_.isRunning()) {
        pending_ = Pending{std::move(project), settings, std::move(destination)};
        return;
    }
    launch(std::move(project), settings, destination);
}

void ExportSession::launch(ExportProject project, const ExportSettings& settings,
                           const std::filesystem::path& destination)
{
    // An exception thrown by the call itself is only logged here, and so does not escape into the
    // signal handler or button click that led to it.
    try {
        service_.exportProject(std::move(project), settings, destination, [](const ExportResult& result) {
            if (!result.succeeded()) {
                logger.info("Export failed: " + describeError(result.error));
            }
        });
    } catch (...) {
        logger.info("Export failed: " + describeError(std::current_exception()));
    }
}

void ExportSession::cancel()
{
    // Dropped before the face is looked at: a waiting start sits behind the form, where the rest
    // of this method does not apply.
    pending_.reset();
    if (face_ != ExportSheetFace::progress) {
        return;
    }
    // The format comes from the service's settings, those of the running export, as the form's may
    // differ.
    const char* format = service_.settings().format == ExportFormat::gif ? "GIF" : "MP4";
    analytics_.signal(AnalyticsEvent::exportCancelled, makeSignalParameters({{"format", format}}));
    service_.cancelExport();
    dismiss();
}

void ExportSession::tryAgain()
{
    // Without its project the form has nothing left to export.
    if (!hasProject_) {
        dismiss();
        return;
    }
    service_.reset();
}

void ExportSession::dismiss()
{
    if (isDismissed_) {
        return;
    }
    // Set before the signal, so a slot that calls dismiss() again returns at once.
    isDismissed_ = true;
    pending_.reset();
    emit dismissed();
    finishIfIdle();
}

void ExportSession::escape()
{
    if (exportSheetDismissable(face_)) {
        dismiss();
    }
}

void ExportSession::projectGone()
{
    hasProject_ = false;
    pending_.reset();
    // A running export stays under its progress face; hasProject_ is already false, so a later Try
    // Again dismisses instead of showing the form.
    if (!isExporting()) {
        dismiss();
    }
}

void ExportSession::finishIfIdle()
{
    // isFinished_ keeps the signal single, since dismiss() and roadEnded can both arrive here with
    // the service idle.
    if (isDismissed_ && !isFinished_ && !service_.isRunning()) {
        isFinished_ = true;
        emit finished();
    }
}

} // namespace tavren
