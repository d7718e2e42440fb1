/*
 * Checks the texts that the shell shows when it has something to explain: where updates come from,
 * why a link did not open, and what is new in this version. A fake Workspace decides whether a
 * link opens, and a fake Alerts keeps what was shown. openLinkOrSayWhy is run between the two for
 * web, mail and permission links. The remaining checks read the returned texts directly, for
 * phrases that must be there and phrases that must not.
 */
#include "ui/shell/ShellNotices.h"

#include "capture/PermissionsManager.h"
#include "platform/Alerts.h"
#include "platform/Workspace.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Stores the kind of alert with its text, so a warning shown in place of an information fails the
// comparison.
class Notices final : public Alerts {
public:
    void showWarning(const std::string& title, const std::string& message) override
    {
        shown.push_back({"warning", title, message});
    }
    void showInformation(const std::string& title, const std::string& message) override
    {
        shown.push_back({"information", title, message});
    }
    struct Shown {
        std::string look, title, message;
        // Lets a test compare the whole list at once, which also catches a notice that is shown
        // twice.
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
};

// The link is kept even when opening fails, so the test can tell a failed attempt from no attempt.
class Links final : public Workspace {
public:
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return opens;
    }
    bool opens = true;
    std::vector<std::string> opened;
};

} // namespace

TEST(ShellNotices, TheUpdateAnswerClaimsNoCheckAndSaysWhereUpdatesComeFrom)
{
    const AlertText notice = updatesNotice("0.1.0");
    EXPECT_EQ(notice.title, "Updates Come with Your System");
    EXPECT_EQ(notice.message,
              "This is Tavren 0.1.0. Tavren does not look for updates itself: new versions arrive through the package "
              "manager of your system, together with its other updates.");
    // Tavren makes no check of its own, so neither title nor message may sound like the result of
    // one.
    for (const char* claim : {"up to date", "newest", "latest"}) {
        EXPECT_EQ(notice.title.find(claim), std::string::npos) << claim;
        EXPECT_EQ(notice.message.find(claim), std::string::npos) << claim;
    }
}

TEST(ShellNotices, ALinkNothingOpensIsExplainedByWhatItLeadsTo)
{
    struct Case {
        std::string link;
        AlertText told;   // empty: nothing to tell, the link opened
        bool opens;
    };
    // Web and mail links share one kind of notice, while each permission link gets the notice of
    // its own permission. The last row shows that a permission link that opens stays silent too.
    const Case cases[] = {
        {"https://tavren.example/", {}, true},
        {"https://tavren.example/", linkNotOpenedNotice("https://tavren.example/"), false},
        {"mailto:feedback@tavren.example", linkNotOpenedNotice("mailto:feedback@tavren.example"), false},
        {PermissionsManager::screenRecordingSettingsLink, noSettingsApplicationNotice(PermissionKind::screenRecording),
         false},
        {PermissionsManager::microphoneSettingsLink, noSettingsApplicationNotice(PermissionKind::microphone), false},
        {PermissionsManager::cameraSettingsLink, noSettingsApplicationNotice(PermissionKind::camera), false},
        {PermissionsManager::accessibilitySettingsLink, noSettingsApplicationNotice(PermissionKind::accessibility),
         false},
        {PermissionsManager::cameraSettingsLink, {}, true},
    };
    for (const Case& c : cases) {
        // New fakes for each case, so the lists hold only what this one call did.
        Links links;
        links.opens = c.opens;
        Notices notices;
        openLinkOrSayWhy(links, notices, c.link);
        // Exactly one attempt, also when it fails: the link is not tried again.
        EXPECT_EQ(links.opened, std::vector<std::string>{c.link});
        // An empty title marks the cases in which the link opened and nothing may be shown.
        if (c.told.title.empty()) {
            EXPECT_TRUE(notices.shown.empty()) << c.link;
        } else {
            EXPECT_EQ(notices.shown, (std::vector<Notices::Shown>{{"information", c.told.title, c.told.message}}))
                << c.link;
        }
    }
    // Each permission's notice says what that permission stands for on this desktop.
    const std::pair<PermissionKind, const char*> subjects[] = {{PermissionKind::screenRecording, "X11"},
                                                               {PermissionKind::microphone, "sound server"},
                                                               {PermissionKind::camera, "/dev/video"},
                                                               {PermissionKind::accessibility, "XInput 2"}};
    for (const auto& [kind, subject] : subjects) {
        const AlertText notice = noSettingsApplicationNotice(kind);
        EXPECT_EQ(notice.title, "No Settings Application");
        // The opening sentence is the same for all four kinds; the subject searched for next is
        // what tells them apart.
        EXPECT_TRUE(notice.message.starts_with("This desktop has no settings application that Tavren can open. "));
        EXPECT_NE(notice.message.find(subject), std::string::npos) << notice.message;
    }
}

TEST(ShellNotices, TheNotesOfThisVersionShipWithTheApplication)
{
    const std::optional<std::string> notes = whatsNewNotes();
    ASSERT_TRUE(notes);
    // The first three characters of the version are compared, so 0.1.0 needs a heading that starts
    // with "# Tavren 0.1" and a further patch release can keep it.
    EXPECT_TRUE(notes->starts_with("# Tavren " + std::string(TAVREN_VERSION).substr(0, 3))) << notes->substr(0, 40);
    // Written for this desktop: its key names, and nothing promised from the network.
    EXPECT_NE(notes->find("Alt+Super+1"), std::string::npos);
    EXPECT_NE(notes->find("package manager"), std::string::npos);
    // The two escapes are the Mac's Command and Option signs. The search is case-sensitive, hence
    // both spellings of "dock"; "http" also finds https links.
    for (const char* foreign : {"\u2318", "\u2325", "Dock", "dock", "http"}) {
        EXPECT_EQ(notes->find(foreign), std::string::npos) << foreign;
    }
}
