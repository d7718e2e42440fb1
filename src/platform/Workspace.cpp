#include "platform/Workspace.h"

#include "platform/Logger.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <optional>
#include <vector>

namespace tavren {

namespace {

constexpr Logger logger("Workspace");

struct SettingsProgram {
    const char* desktop; // as XDG_CURRENT_DESKTOP names it
    const char* program;
};

// The settings applications of the common desktops. Only these are ever started, by their
// path and without arguments: the privacy panes the links name have no stable counterpart.
constexpr SettingsProgram settingsPrograms[] = {
    {"GNOME", "gnome-control-center"}, {"KDE", "systemsettings"},       {"XFCE", "xfce4-settings-manager"},
    {"MATE", "mate-control-center"},   {"X-Cinnamon", "cinnamon-settings"}, {"LXQt", "lxqt-config"},
};

// The running desktop's own settings application when it is installed, else the first
// installed one of the list.
std::optional<QString> desktopSettingsProgram()
{
    const QStringList current = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    std::vector<const char*> candidates;
    for (const SettingsProgram& entry : settingsPrograms) {
        if (current.contains(QString::fromLatin1(entry.desktop), Qt::CaseInsensitive)) {
            candidates.push_back(entry.program);
        }
    }
    for (const SettingsProgram& entry : settingsPrograms) {
        candidates.push_back(entry.program);
    }
    for (const char* program : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace

bool isSystemSettingsLink(std::string_view url)
{
    return url.starts_with("x-apple.systempreferences:");
}

bool DesktopWorkspace::openURL(const std::string& url)
{
    if (isSystemSettingsLink(url)) {
        const std::optional<QString> program = desktopSettingsProgram();
        if (!program || !QProcess::startDetached(*program, {})) {
            logger.info("This desktop has no settings application to open for " + url);
            return false;
        }
        logger.info("Opened the desktop's settings (" + program->toStdString() + ") for " + url);
        return true;
    }
    const QUrl link(QString::fromStdString(url));
    if (!link.isValid() || !QDesktopServices::openUrl(link)) {
        logger.info("Nothing opened " + url);
        return false;
    }
    return true;
}

} // namespace tavren
