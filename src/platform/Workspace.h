#pragma once
// Opening links on behalf of the user. The privacy panes of the system settings that the
// app links to have no counterpart on a Linux desktop: those links open the desktop's own
// settings application where one is installed, and otherwise nothing. Either way the caller
// learns whether anything opened, so that it can tell the user when nothing did. Tests
// replace the workspace with a recording fake.

#include <string>
#include <string_view>

namespace tavren {

class Workspace {
public:
    virtual ~Workspace() = default;
    // Whether an application was started for the link (a browser, the mail application,
    // the desktop's settings).
    virtual bool openURL(const std::string& url) = 0;
};

class DesktopWorkspace final : public Workspace {
public:
    bool openURL(const std::string& url) override;
};

// Whether `url` names a pane of the system settings.
bool isSystemSettingsLink(std::string_view url);

} // namespace tavren
