// The autostart entry: its command line for awkward program paths, when it counts as on,
// and its atomic writing.
#include "platform/LoginItem.h"

#include "platform/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

namespace fs = std::filesystem;

// Returns the value of the Exec line, or an empty string if there is none. Searching with the
// leading newline keeps a key that merely ends in Exec from matching. That match is 6 characters
// long, so the value starts at start + 6, and the closing newline is sought from start + 1 so as
// not to find the first one again.
std::string execLine(const std::string& entry)
{
    const auto start = entry.find("\nExec=");
    return start == std::string::npos ? std::string() : entry.substr(start + 6, entry.find('\n', start + 1) - start - 6);
}

TEST(LoginItem, TheEntryStartsTheProgramMarkedAsALoginLaunch)
{
    // A percent sign is doubled because a single one starts a field code, and it needs no quotes.
    // Read without the C++ escapes, $x becomes \\$x: one backslash from the quoting, doubled by
    // the value. The single backslash in b\c becomes two, then four.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/tavren", "/usr/bin/tavren --login-item"},
        {"/opt/My Apps/tavren", "\"/opt/My Apps/tavren\" --login-item"},
        {"/home/a/100%/tavren", "/home/a/100%%/tavren --login-item"},
        // Inside quotes " ` $ and \ are escaped, and the value escapes each backslash again.
        {"/home/a/\"q\"/tavren", "\"/home/a/\\\\\"q\\\\\"/tavren\" --login-item"},
        {"/home/a/$x/tavren", "\"/home/a/\\\\$x/tavren\" --login-item"},
        {"/home/a/b\\c/tavren", "\"/home/a/b\\\\\\\\c/tavren\" --login-item"},
        {"/home/a/it's/tavren", "\"/home/a/it's/tavren\" --login-item"},
    };
    for (const auto& c : cases) {
        const std::string entry = autostartEntry(c.path);
        EXPECT_EQ(execLine(entry), c.exec) << c.path;
        EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n")) << entry;
    }
    // A line break would end the Exec line early, so such a path is refused.
    EXPECT_THROW(autostartEntry("/home/a/line\nbreak/tavren"), FileError);
}

TEST(LoginItem, OnWhileTheEntryExistsAndIsNotHidden)
{
    const test::TempDir folder;
    const fs::path file = folder / "autostart" / "tavren.desktop";
    AutostartLoginItem item(file, "/usr/bin/tavren");
    EXPECT_FALSE(item.isEnabled());
    // The autostart folder does not exist yet, so registering has to create it.
    item.registerItem();
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(readFile(file, 1 << 16), autostartEntry("/usr/bin/tavren"));

    // Only a Hidden key set to true in the [Desktop Entry] group turns the item off; blanks around
    // the equals sign and a carriage return do not matter. An empty file hides nothing and so
    // counts as on.
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nExec=tavren\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\r\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nHiddenFromMenus=true\n", true},
        {"[Desktop Entry]\nExec=tavren\n[Desktop Action New]\nHidden=true\n", true},   // another group's
        {"", true},
    };
    for (const auto& c : cases) {
        // Written past the item object, which therefore has to read the file anew at each
        // isEnabled.
        writeFile(file, c.text);
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.text;
    }
    // Registering again writes our entry over a hidden one.
    writeFile(file, "[Desktop Entry]\nHidden=true\n");
    item.registerItem();
    EXPECT_TRUE(item.isEnabled());

    item.unregisterItem();
    EXPECT_FALSE(fs::exists(file));
    item.unregisterItem();   // nothing to remove is no failure
    // Only the last two path components are compared, so the test does not depend on where the
    // configuration folder lies.
    EXPECT_EQ(AutostartLoginItem::defaultEntryFile().filename(), "tavren.desktop");
    EXPECT_EQ(AutostartLoginItem::defaultEntryFile().parent_path().filename(), "autostart");
}

} // namespace
} // namespace tavren
