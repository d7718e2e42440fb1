#include "support/DesktopSession.h"

#include "support/WindowProbe.h"
#include "support/XdoTool.h"

namespace tavren::test {

namespace {

bool windowManagerRuns()
{
    const auto root = runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    if (!root || !root->contains("window id")) {
        return false;
    }
    // A manager that has gone leaves the property behind; its check window goes with it.
    const QString id = root->section('#', -1).trimmed();
    return runTool("xwininfo", {"-id", id}).has_value();
}

void stop(std::unique_ptr<QProcess>& process)
{
    if (process && process->state() != QProcess::NotRunning) {
        process->terminate();
        waitUntil([&] { return process->state() == QProcess::NotRunning; }, 20000);
    }
    process.reset();
}

} // namespace

DesktopSession::DesktopSession()
{
    if (windowManagerRuns()) {
        return;
    }
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->start("openbox", {"--sm-disable", "--config-file", TAVREN_TEST_SUPPORT_DIR "/openbox-rc.xml"});
    waitUntil([] { return windowManagerRuns(); }, 20000);
    compositor_ = std::make_unique<QProcess>();
    compositor_->start("xcompmgr", {});
    compositor_->waitForStarted(20000);
}

DesktopSession::~DesktopSession()
{
    stop(compositor_);
    stop(windowManager_);
}

void DesktopSession::stopCompositor()
{
    stop(compositor_);
}

bool DesktopSession::isReady() const
{
    return windowManagerRuns();
}

} // namespace tavren::test
