// The settings window on a recording manager with fake recorders: its tabs and size, the
// shortcut recorder driven by key events, the start-at-login switch and the reset on the
// General page, the Recording page's controls and the Permissions page's rows.
#include "ui/shell/SettingsWindow.h"

#include "capture/GlobalShortcutManager.h"
#include "platform/Alerts.h"
#include "platform/FileIO.h"
#include "platform/LoginItem.h"
#include "recording/RecordingFakes.h"
#include "support/SpinUntil.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/shell/GeneralSettingsTab.h"
#include "ui/shell/PermissionsSettingsTab.h"
#include "ui/shell/RecordingSettingsTab.h"
#include "ui/shell/SettingsPieces.h"
#include "ui/shell/ShellNotices.h"
#include "ui/shell/ShortcutsSettingsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

namespace fs = std::filesystem;

// A left click at `point` in `widget`, as the window system delivers it.
void click(QWidget* widget, QPoint point)
{
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but runs
    // on, so callers assert pointers they go on using.
    ASSERT_TRUE(widget);
    const QPointF global = widget->mapToGlobal(QPointF(point));
    // The last button argument is the state after the event: the left button is held after the
    // press, and nothing is held after the release.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &down);
    QApplication::sendEvent(widget, &up);
}

void click(QWidget* widget)
{
    // Checked here as well, because rect() is called on the widget before the other overload could
    // look at it.
    ASSERT_TRUE(widget);
    click(widget, widget->rect().center());
}

// Names keys by the X key codes of a US keyboard, as the session's input does.
class KeyNames final : public InputEventSource {
public:
    // There is no tap and no pointer in these tests: keys come in as Qt events, and this class
    // only translates their codes.
    std::unique_ptr<InputTap> createTap(InputEventMask, Callback) override { return nullptr; }
    std::optional<Point> pointerLocation() override { return std::nullopt; }
    std::optional<std::uint16_t> keyCodeForNativeKey(std::uint32_t nativeKey) override
    {
        // Only the keys that the tests need are known. Control (37) and Q (24) are pressed too and
        // fall to the default.
        switch (nativeKey) {
        case 38:
            return 0;    // A
        case 40:
            return 2;    // D
        case 9:
            return 53;   // Escape
        default:
            return std::nullopt;   // modifiers and anything unknown
        }
    }
};

// Answers questions by button text and keeps what was shown. Titles of questions and texts of
// information go into separate lists, so a test can check either alone; warnings are dropped.
class ScriptedAlerts final : public Alerts {
public:
    void showWarning(const std::string&, const std::string&) override {}
    void showInformation(const std::string& title, const std::string& message) override
    {
        notices.emplace_back(title, message);
    }
    std::vector<std::pair<std::string, std::string>> notices;
    int ask(const std::string& title, const std::string&, const std::vector<std::string>& buttons) override
    {
        titles.push_back(title);
        const auto found = std::find(buttons.begin(), buttons.end(), answer);
        // Returns the index of the button whose text equals the answer, or the last button's index
        // when none does. With the buttons "Cancel" and "Reset" the preset answer gives 1.
        return found == buttons.end() ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(found - buttons.begin());
    }
    std::string answer = "Reset";
    std::vector<std::string> titles;
};

// Gives no folder until a test sets the answer, then the same one on each run.
class FolderAnswer final : public OpenPanel {
public:
    std::optional<fs::path> run(const OpenPanelOptions&) override { return answer; }
    std::optional<fs::path> answer;
};

// Keeps a link before reporting the result, so attempts that fail are counted as well.
class KeptLinks final : public Workspace {
public:
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return opens;
    }
    bool opens = true;   // false: the desktop has nothing to open the link with
    std::vector<std::string> opened;
};

class SettingsWindowTest : public ::testing::Test, public RecordingManagerFixture {
protected:
    // The body runs after all members are built, so the window exists here. The permission is set
    // before the window is first shown.
    SettingsWindowTest()
    {
        appState.setHasAccessibilityPermission(true);
        window.show();
    }

    // This body runs before the members and the base fixture are destroyed, so a start still under
    // way can finish while the objects it may use are alive.
    ~SettingsWindowTest() override
    {
        window.hide();
        spinUntil([&] { return !manager->isStarting(); });
    }

    // Clicks the last pixel of the tab's button, (307, 61) for Recording, so each change of page
    // also proves that the whole button reacts. The result is null when the page has another type,
    // which is why callers assert it.
    template <typename Page>
    Page* open(SettingsTab tab)
    {
        click(&window, settings_geometry::tabButtonFrame(tab).bottomRight());
        EXPECT_EQ(window.selectedTab(), tab);
        return qobject_cast<Page*>(window.page());
    }

    // A key press as it reaches the application, with the X key code of the key: first the
    // question whether a shortcut may take it (counted when something claims the press),
    // then the press itself.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, std::uint32_t nativeKey)
    {
        // Keys go to the widget with the focus, as in the running application, and to the window
        // when nothing has it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent question(QEvent::ShortcutOverride, key, modifiers, nativeKey, 0, 0);
        // Qt creates key events as accepted. Without this reset each question would count as
        // claimed, even if no widget had answered it.
        question.ignore();
        QApplication::sendEvent(target, &question);
        shortcutsClaimed += question.isAccepted() ? 1 : 0;
        // The native code goes in as the scan code, the value that KeyNames translates. The press
        // follows whether or not the question was claimed.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, nativeKey, 0, 0);
        QApplication::sendEvent(target, &event);
    }

    // Runs on through a whole test, so expected values are totals and not counts for a single
    // press.
    int shortcutsClaimed = 0;

    // The order of these members matters. The autostart path needs the folder, the login item
    // needs the path, and the window takes nearly everything above it. Declared last, the window
    // is built last and destroyed first.
    TempDir config;
    fs::path autostart = config / "autostart" / "tavren.desktop";
    AutostartLoginItem loginItem{autostart, "/usr/bin/tavren"};
    GlobalShortcutManager shortcuts{input, preferences, appState};
    ScriptedAlerts alerts;
    FolderAnswer folders;
    KeptLinks links;
    KeyNames keys;
    SettingsWindow window{{appState, preferences, *manager, permissions, shortcuts, loginItem, alerts, folders, links,
                           &keys}};
};

} // namespace

TEST_F(SettingsWindowTest, TabsChoosePagesBuiltAnewInAWindowThatKeepsItsSizeAndPlace)
{
    EXPECT_EQ(window.windowTitle(), "Tavren Settings");
    EXPECT_EQ(window.selectedTab(), SettingsTab::general);
    // Taken while General is shown and compared after each change of tab, so neither position nor
    // size may follow the page.
    const QRect first = window.geometry();
    EXPECT_EQ(first.width(), 620);

    // The window is as tall as the tallest page (the Recording page's nine rows), up to the
    // screen less 140, on every tab; a page shorter than it leaves room below.
    auto* recording = open<RecordingSettingsTab>(SettingsTab::recording);
    ASSERT_TRUE(recording);
    const int content = recording->heightForWidth(620);
    const int screenHeight = window.screen()->availableGeometry().height();
    // On a screen with 1040 available, the page part is the content's height but at most 900;
    // pageTop is added for what lies above the page.
    EXPECT_EQ(first.height(), settings_geometry::pageTop + std::min(content, screenHeight - 140));
    ASSERT_TRUE(open<ShortcutsSettingsTab>(SettingsTab::shortcuts));
    EXPECT_EQ(window.geometry(), first);
    ASSERT_TRUE(open<PermissionsSettingsTab>(SettingsTab::permissions));
    EXPECT_EQ(window.geometry(), first);
    ASSERT_TRUE(open<GeneralSettingsTab>(SettingsTab::general));
    EXPECT_EQ(window.geometry(), first);
    auto* again = open<RecordingSettingsTab>(SettingsTab::recording);
    ASSERT_TRUE(again);
    EXPECT_EQ(window.geometry(), first);
    // A click between two buttons changes nothing.
    click(&window, QPoint(226, 30));
    // General ends at x 223 and Recording starts at 228, so the click at 226 falls into the gap.
    EXPECT_EQ(window.selectedTab(), SettingsTab::recording);

    // Closing only hides; the next showing keeps the page.
    window.close();
    EXPECT_FALSE(window.isVisible());
    window.showCentred();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.selectedTab(), SettingsTab::recording);

    // The names cover the four tabs' icons and the two status icons of the permission rows, among
    // others. Each must lead to an icon file.
    for (const char* name : {"gearshape.fill", "record.circle.fill", "keyboard", "lock.shield.fill", "display",
                             "macwindow", "viewfinder", "plus", "trash", "arrow.counterclockwise",
                             "chevron.up.chevron.down", "checkmark.circle.fill", "xmark.circle.fill"}) {
        EXPECT_TRUE(icons::iconFile(name).has_value()) << name;
    }
}

// Walks one row through its states: the default shortcut, recording, the recorded shortcut, empty,
// and the default again. The manager is read after each change, so the row's text alone cannot
// satisfy the test.
TEST_F(SettingsWindowTest, KeyEventsRecordAShortcutThatTheManagerTakesAtOnce)
{
    auto* page = open<ShortcutsSettingsTab>(SettingsTab::shortcuts);
    ASSERT_TRUE(page);
    ShortcutRowView* display = page->row(ShortcutAction::recordDisplay);
    EXPECT_EQ(display->face().keyBoxText, "Alt+Super+1");
    // The key box stands where the page's geometry says.
    const QRect box = ShortcutsSettingsModel::keyBoxFrame(ShortcutAction::recordDisplay, 620);
    EXPECT_EQ(display->keyBox()->mapTo(page, QPoint(0, 0)).y(), box.y());
    // QRect::right() is the last pixel inside, x + width - 1, hence the 1 added to compare it with
    // x plus width.
    EXPECT_EQ(display->keyBox()->mapTo(page, QPoint(0, 0)).x() + display->keyBox()->width(), box.right() + 1);

    click(display->keyBox());
    EXPECT_EQ(display->face().keyBoxText, "Press shortcut...");
    EXPECT_TRUE(shortcuts.isCapturingShortcut);
    // Alone, keys and modifiers change nothing; no menu shortcut runs meanwhile.
    press(Qt::Key_A, Qt::NoModifier, 38);
    press(Qt::Key_Escape, Qt::NoModifier, 9);
    press(Qt::Key_Control, Qt::ControlModifier, 37);
    press(Qt::Key_Q, Qt::ControlModifier, 24);
    // All four presses were claimed, even Ctrl+Q, whose native code KeyNames does not know.
    // Otherwise a menu shortcut could run while the user is choosing keys.
    EXPECT_EQ(shortcutsClaimed, 4);
    EXPECT_EQ(display->face().look, ShortcutKeyBoxLook::recording);

    press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, 40);
    EXPECT_EQ(display->face().keyBoxText, "Ctrl+Shift+D");
    EXPECT_FALSE(shortcuts.isCapturingShortcut);
    // 2 is the code that KeyNames gives for native key 40, and the second value is the modifier
    // mask kept for Ctrl+Shift.
    const KeyboardShortcut recorded{2, 0x60000};
    EXPECT_EQ(shortcuts.shortcuts().at(ShortcutAction::recordDisplay), recorded);
    EXPECT_TRUE(preferences.contains("shortcut_recordDisplay"));
    // Recording is over: the application's shortcuts may have their keys again.
    press(Qt::Key_Q, Qt::ControlModifier, 24);
    // Four claims from before plus one for Ctrl+Shift+D make five; the Ctrl+Q just sent adds none.
    EXPECT_EQ(shortcutsClaimed, 5);

    // The clear button, then the reset button of the same row.
    click(display->button());
    EXPECT_EQ(display->face().keyBoxText, "Add shortcut");
    // Clearing leaves an empty shortcut in the map and does not remove the entry; at() would throw
    // if the action were missing.
    EXPECT_TRUE(shortcuts.shortcuts().at(ShortcutAction::recordDisplay).isEmpty());
    click(display->button());
    EXPECT_EQ(shortcuts.shortcuts().at(ShortcutAction::recordDisplay),
              KeyboardShortcut::defaultShortcut(ShortcutAction::recordDisplay));
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowUnlessAShortcutIsBeingRecorded)
{
    auto* page = open<ShortcutsSettingsTab>(SettingsTab::shortcuts);
    ASSERT_TRUE(page);
    click(page->row(ShortcutAction::recordArea)->keyBox());
    ASSERT_TRUE(shortcuts.isCapturingShortcut);
    press(Qt::Key_Escape, Qt::NoModifier, 9);
    EXPECT_TRUE(window.isVisible()) << "the key belongs to the shortcut being recorded";

    // A second click on the key box ends the recording without a key, which hands Escape back to
    // the window.
    click(page->row(ShortcutAction::recordArea)->keyBox());   // recording ends
    ASSERT_FALSE(shortcuts.isCapturingShortcut);
    press(Qt::Key_Escape, Qt::NoModifier, 9);
    EXPECT_FALSE(window.isVisible());
    window.showCentred();
    EXPECT_EQ(window.selectedTab(), SettingsTab::shortcuts);
    // From a control inside a page, too.
    auto* general = open<GeneralSettingsTab>(SettingsTab::general);
    ASSERT_TRUE(general);
    auto* launch = general->findChild<QWidget*>("launchAtLogin");
    ASSERT_TRUE(launch);
    launch->setFocus();
    // Sent straight to the focused switch. Qt passes a key event that a widget ignores on to its
    // parent, and that is how Escape gets from a control to the window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0);
    QApplication::sendEvent(launch, &escape);
    EXPECT_FALSE(window.isVisible());
}

// There are two ways to leave, closing the window and changing the tab. Both must end the capture,
// or the manager would go on treating keys as input for a row that is no longer shown.
TEST_F(SettingsWindowTest, LeavingThePageWhileRecordingStoresNothingAndFreesTheShortcuts)
{
    auto* page = open<ShortcutsSettingsTab>(SettingsTab::shortcuts);
    ASSERT_TRUE(page);
    click(page->row(ShortcutAction::recordArea)->keyBox());
    EXPECT_TRUE(shortcuts.isCapturingShortcut);
    window.close();
    EXPECT_FALSE(shortcuts.isCapturingShortcut);
    window.showCentred();
    // The page is fetched again after the showing, since the pointer from before the closing need
    // not be the current page.
    page = qobject_cast<ShortcutsSettingsTab*>(window.page());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->model().recordingAction());

    click(page->row(ShortcutAction::recordWindow)->keyBox());
    EXPECT_TRUE(shortcuts.isCapturingShortcut);
    open<GeneralSettingsTab>(SettingsTab::general);
    EXPECT_FALSE(shortcuts.isCapturingShortcut);
    EXPECT_FALSE(preferences.contains("shortcut_recordWindow"));
    // Keys reach the page no more.
    press(Qt::Key_D, Qt::ControlModifier, 40);
    EXPECT_EQ(shortcuts.shortcuts().at(ShortcutAction::recordWindow),
              KeyboardShortcut::defaultShortcut(ShortcutAction::recordWindow));
}

TEST_F(SettingsWindowTest, TheGeneralPageSwitchesStartAtLoginAndResetsEverything)
{
    // The window starts on General, so the page is there without a click on its tab.
    auto* page = qobject_cast<GeneralSettingsTab*>(window.page());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->launchAtLoginSwitch()->isChecked());
    click(page->launchAtLoginSwitch());
    EXPECT_TRUE(page->launchAtLoginSwitch()->isChecked());
    EXPECT_TRUE(fs::is_regular_file(autostart));

    // Gives the reset something to remove; the switch turned on above is the other half of what it
    // must undo.
    preferences.set("recordingCountdown", std::int64_t{10});
    // The reset asks first, and ScriptedAlerts answers "Reset" unless a test changes that. Exactly
    // one question is expected.
    click(page->resetButton());
    EXPECT_EQ(alerts.titles, std::vector<std::string>{"Reset Preferences"});
    EXPECT_TRUE(preferences.values().empty());
    EXPECT_FALSE(page->launchAtLoginSwitch()->isChecked());
    EXPECT_FALSE(fs::exists(autostart));
    // The displays arrive some time after the reset, so the test waits for them instead of looking
    // once.
    ASSERT_TRUE(spinUntil([&] { return !manager->availableDisplays().empty(); }));

    // A folder that cannot hold the entry: the switch turns itself back.
    fs::remove_all(config / "autostart");
    // With a plain file at the folder's path, the entry below it cannot be created. The switch has
    // to show what was really stored and not what was clicked.
    writeFile(config / "autostart", "a file where the folder should be");
    click(page->launchAtLoginSwitch());
    EXPECT_FALSE(page->launchAtLoginSwitch()->isChecked());

    // While a recording runs the reset waits.
    readyAt(100.02);
    finish(manager->startRecording());
    // The same page object is looked at before and after, so the button must follow the manager's
    // state without the page being opened again.
    EXPECT_FALSE(page->resetButton()->isEnabled());
    finish(manager->stopRecording());
    EXPECT_TRUE(page->resetButton()->isEnabled());
}

TEST_F(SettingsWindowTest, TheRecordingPageShowsAndStoresItsPreferences)
{
    // Stored before the page is opened, so the controls have to start from the preferences and not
    // from their defaults.
    preferences.set("recordingFPS", std::int64_t{30});
    preferences.set("recordSingleKeys", true);
    auto* page = open<RecordingSettingsTab>(SettingsTab::recording);
    ASSERT_TRUE(page);
    auto* rate = qobject_cast<SettingsPopupPicker*>(page->control("Frame rate"));
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->currentIndex(), 0);
    // No countdown was stored, so this is the default choice, the second entry. The highlight
    // switch further down is likewise on by default.
    EXPECT_EQ(qobject_cast<SettingsPopupPicker*>(page->control("Countdown"))->currentIndex(), 1);
    EXPECT_TRUE(qobject_cast<SettingsSwitch*>(page->control("Record single key presses"))->isChecked());
    auto* highlight = qobject_cast<SettingsSwitch*>(page->control("Highlight recorded area during recording"));
    ASSERT_TRUE(highlight);
    EXPECT_TRUE(highlight->isChecked());
    click(highlight);
    EXPECT_EQ(preferences.boolean("highlightRecordedArea"), false);

    auto* resolution = qobject_cast<SegmentedPicker*>(page->control("Maximum camera resolution"));
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->width(), 180);
    EXPECT_EQ(resolution->selectedIndex(), 0);
    // The middle of the picker, x 90 of 180, lies in the segment for "1080p". The choice has to
    // reach both the preferences and the running app state.
    click(resolution, QPoint(resolution->width() / 2, resolution->height() / 2));
    EXPECT_EQ(preferences.string("cameraResolution"), "1080p");
    EXPECT_EQ(appState.cameraResolution(), "1080p");

    auto* path = page->findChild<QLabel*>("projectsPathText");
    ASSERT_TRUE(path);
    // The tooltip carries the full path, while the label's text may be shortened to fit the 180
    // checked at the end.
    EXPECT_EQ(path->toolTip().toStdString(), manager->defaultProjectsFolder().string());
    folders.answer = "/media/videos/Screencasts";
    click(page->findChild<HoverButton*>("chooseProjectsFolder"));
    EXPECT_EQ(preferences.string("projectsPath"), "/media/videos/Screencasts");
    EXPECT_EQ(path->toolTip(), "/media/videos/Screencasts");
    EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), 180);
}

TEST_F(SettingsWindowTest, ThePermissionsPageFollowsTheFlagsAndOpensTheMissingOnesPanes)
{
    // The fake's answers are changed before the page opens. They reach appState later, which is
    // why the test waits for the flags and then for the buttons.
    privacy->cameraPermitted = false;
    privacy->trusted = false;
    const QSize size = window.size();
    auto* page = open<PermissionsSettingsTab>(SettingsTab::permissions);
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return !appState.hasCameraPermission() && appState.hasScreenRecordingPermission(); }));
    ASSERT_TRUE(spinUntil([&] { return page->findChildren<HoverButton*>("openSettings").size() == 2; }));
    // Rows come in the order screen recording, microphone, camera, accessibility. With only camera
    // and accessibility missing, the first button belongs to Camera and the last to Accessibility.
    page->findChildren<HoverButton*>("openSettings").front()->click();
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera");
    EXPECT_TRUE(alerts.notices.empty()) << "the desktop's settings came: nothing to say";

    // A desktop without a settings application: the button says so instead of doing nothing.
    links.opens = false;
    page->findChildren<HoverButton*>("openSettings").back()->click();
    ASSERT_EQ(links.opened.size(), 2u);
    EXPECT_EQ(links.opened[1], "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    ASSERT_EQ(alerts.notices.size(), 1u);
    const AlertText told = noSettingsApplicationNotice(PermissionKind::accessibility);
    // The expected text comes from the function that makes the notice, so a change of wording
    // needs no change here.
    EXPECT_EQ(alerts.notices[0], std::make_pair(told.title, told.message));

    // Allowed meanwhile: the next check turns the rows green without a new page.
    privacy->cameraPermitted = true;
    privacy->trusted = true;
    permissions.checkAllPermissions();
    ASSERT_TRUE(spinUntil([&] { return page->findChildren<HoverButton*>("openSettings").empty(); }));
    // The window keeps its size, and a page that fits shows no scroll bar.
    EXPECT_EQ(window.size(), size);
    // The page still has the full 620; a scroll bar beside it would have taken some of that width.
    EXPECT_EQ(page->width(), 620);
    for (const auto& row : page->rows()) {
        EXPECT_TRUE(row.isGranted) << row.title;
    }
}
