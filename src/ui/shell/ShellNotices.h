#pragma once
// What the shell tells the user where an action cannot do what its name suggests on this
// desktop, so that no action claims what it did not do or does nothing without a word:
// the update check (updates come with the system's package manager, nothing is looked
// up), a link nothing could open, and a permission whose settings this desktop has no
// application for. Also the notes of this version, which ship with the application.

#include "ui/recording/RecordingEndAlert.h"
#include "ui/shell/PermissionsContent.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavren {

// The answer of "Check for updates...".
AlertText updatesNotice(std::string_view version);

// Nothing on this desktop opened `url` (no browser, no mail application).
AlertText linkNotOpenedNotice(std::string_view url);

// The desktop has no settings application to open for `kind`: what the permission means
// here, and what the user can do about it.
AlertText noSettingsApplicationNotice(PermissionKind kind);

// The permission whose settings `link` names; none for any other link.
std::optional<PermissionKind> permissionOfSettingsLink(std::string_view link);

class Alerts;
class Workspace;

// Opens `link`; when nothing opened it, tells the user why through `alerts` (the
// permission's notice for a settings link, else the link's).
void openLinkOrSayWhy(Workspace& workspace, Alerts& alerts, const std::string& link);

// The notes of this version (Markdown) from the application's resources; none when the
// installation lacks them.
std::optional<std::string> whatsNewNotes();

} // namespace tavren
