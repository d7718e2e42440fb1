#include "support/DesktopSession.h"

#include "support/TestWindow.h"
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
    // The manager names itself on the root before its start-up ends, and a window mapped in
    // between may stay unmapped for good: its request is dropped. The manager is ready once
    // it shows a window of its own; the request is made again until it does.
    {
        TestWindow probe({.width = 8, .height = 8, .title = "Desktop probe", .mapped = false});
        for (int attempt = 0; attempt < 60 && !isViewable(probe.id()); ++attempt) {
            probe.map();
            waitUntil([&] { return isViewable(probe.id()); }, 1000);
        }
    }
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
