/*
 * Supplies the texts of the shell's notices and decides which one follows a link that did not
 * open. A failed link is first compared with the known settings links: a match gives advice for
 * that permission, anything else a general notice that names the link. The release notes are read
 * from a bundled resource, and their absence is an ordinary result rather than an error.
 */
#include "ui/shell/ShellNotices.h"

#include "capture/PermissionsManager.h"
#include "platform/Alerts.h"
#include "platform/AppResources.h"
#include "platform/FileIO.h"
#include "platform/Workspace.h"

#include <exception>

namespace tavren {

AlertText updatesNotice(std::string_view version)
{
    return {"Updates Come with Your System",
            "This is Tavren " + std::string(version)
                + ". Tavren does not look for updates itself: new versions arrive through the package manager "
                  "of your system, together with its other updates."};
}

AlertText linkNotOpenedNotice(std::string_view url)
{
    return {"Nothing Could Open the Link",
            "This desktop has no application for " + std::string(url)
                + ". Open it in a browser or mail application yourself."};
}

// Each known permission gets the same title and opening sentence, followed by what the user can
// check without a settings application. A value outside the listed kinds falls through to the
// opening alone.
AlertText noSettingsApplicationNotice(PermissionKind kind)
{
    const std::string title = "No Settings Application";
    const std::string opening = "This desktop has no settings application that Tavren can open. ";
    switch (kind) {
    case PermissionKind::screenRecording:
        return {title, opening
                           + "Tavren records the X11 display it runs on; it cannot record a Wayland session. "
                             "Log in to an X11 session and start Tavren there."};
    case PermissionKind::microphone:
        return {title, opening
                           + "Tavren records microphones through the sound server (PulseAudio, or PipeWire's "
                             "PulseAudio service). Make sure it runs and lists a microphone, for example in "
                             "pavucontrol."};
    case PermissionKind::camera:
        return {title, opening
                           + "Tavren records cameras that appear as /dev/video devices. Connect a camera and make "
                             "sure your user may open it (usually by being in the \"video\" group)."};
    case PermissionKind::accessibility:
        return {title, opening
                           + "Global shortcuts, the keyboard display and the cursor effects need the X server's "
                             "input extension (XInput 2), which X11 sessions normally have."};
    }
    return {title, opening};
}

// The link must match in full; one with anything added is treated as an ordinary link. A new
// permission with its own settings link needs an entry here, or its failure gets the general
// notice.
std::optional<PermissionKind> permissionOfSettingsLink(std::string_view link)
{
    const std::pair<const char*, PermissionKind> links[] = {
        {PermissionsManager::screenRecordingSettingsLink, PermissionKind::screenRecording},
        {PermissionsManager::microphoneSettingsLink, PermissionKind::microphone},
        {PermissionsManager::cameraSettingsLink, PermissionKind::camera},
        {PermissionsManager::accessibilitySettingsLink, PermissionKind::accessibility},
    };
    for (const auto& [known, kind] : links) {
        // Compares the characters, not the pointers, because one side is a string_view.
        if (link == known) {
            return kind;
        }
    }
    return std::nullopt;
}

// Says nothing when the workspace reports that the link opened. Otherwise a failed microphone
// settings link, for example, leads to the sound server advice, while a web address leads to the
// notice that repeats the address.
void openLinkOrSayWhy(Workspace& workspace, Alerts& alerts, const std::string& link)
{
    if (workspace.openURL(link)) {
        return;
    }
    const std::optional<PermissionKind> permission = permissionOfSettingsLink(link);
    const AlertText notice = permission ? noSettingsApplicationNotice(*permission) : linkNotOpenedNotice(link);
    alerts.showInformation(notice.title, notice.message);
}

// Gives no notes both when the resource is not found and when reading it throws a standard
// exception, so callers have one case to handle and cannot tell the two apart.
std::optional<std::string> whatsNewNotes()
{
    const auto file = applicationResource("whats-new", "md");
    if (!file) {
        return std::nullopt;
    }
    try {
        return readFile(*file, 1 << 20);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace tavren
