#include "platform/Workspace.h"

#include "platform/Logger.h"

#include <QDesktopServices>
#include <QUrl>

namespace tavren {

namespace {
constexpr Logger logger("Workspace");
} // namespace

bool isSystemSettingsLink(std::string_view url)
{
    return url.starts_with("x-apple.systempreferences:");
}

void DesktopWorkspace::openURL(const std::string& url)
{
    if (isSystemSettingsLink(url)) {
        logger.info("This desktop has no settings pane for " + url);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace tavren
