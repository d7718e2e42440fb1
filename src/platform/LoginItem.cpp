/*
 * Turns starting at login on and off through a desktop autostart entry. The entry file is the only
 * state: registerItem() writes it, unregisterItem() deletes it, and isEnabled() reads it afresh on
 * each call, so changes made by the desktop itself are seen.
 */
#include "platform/LoginItem.h"

#include "platform/FileIO.h"
#include "platform/StandardFolders.h"

#include <algorithm>
#include <sstream>
#include <system_error>

namespace tavren {
namespace {

constexpr std::uint64_t maximumEntryBytes = 64 * 1024;

// The program as one argument of an Exec key: quoted when it holds anything the key
// reserves, with the characters that quoting still reserves escaped, then escaped once more
// as the key's string value, and with % doubled (a lone % starts a field code).
std::string execArgument(const std::string& path)
{
    constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";
    constexpr std::string_view escapedInQuotes = "\"`$\\";
    // The characters escaped below are all in the reserved set too, so an unquoted path needs no
    // escaping apart from %. For example, /opt/my app/100% becomes "/opt/my app/100%%", with the
    // quotes.
    const bool quoted = path.find_first_of(reserved) != std::string::npos;
    std::string argument;
    for (const char c : path) {
        if (quoted && escapedInQuotes.find(c) != std::string_view::npos) {
            // Two layers are undone on reading. A $ is written as two backslashes and $, which the
            // string value turns into one backslash and $, and the quoting into $. A backslash
            // needs four for the same reason.
            argument += c == '\\' ? "\\\\\\\\" : std::string("\\\\") + c;
        } else if (c == '%') {
            argument += "%%";
        } else {
            argument += c;
        }
    }
    return quoted ? "\"" + argument + "\"" : argument;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text must leave here, since substr() throws for a start at npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

} // namespace

std::string autostartEntry(const std::filesystem::path& executable)
{
    const std::string path = executable.string();
    // A newline in the path would begin a new line of the entry. The unsigned parameter keeps
    // UTF-8 bytes from 0x80 up from comparing as negative and being refused.
    if (std::any_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        throw FileError("The program's path \"" + path + "\" cannot be written into an autostart entry");
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavren\n"
           "Comment=Screen recorder and video editor\n"
           "Exec=" + execArgument(path) + " " + std::string(loginLaunchArgument) + "\n"
           "Icon=tavren\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartLoginItem::AutostartLoginItem(std::filesystem::path entryFile, std::filesystem::path executable)
    : entryFile_(std::move(entryFile))
    , executable_(std::move(executable))
{
}

std::filesystem::path AutostartLoginItem::defaultEntryFile()
{
    return configurationFolder() / "autostart" / "tavren.desktop";
}

// A file that cannot be read counts as disabled. One that can be read counts as enabled unless it
// is hidden, whatever program its Exec line names.
bool AutostartLoginItem::isEnabled() const
{
    std::string text;
    try {
        text = readFile(entryFile_, maximumEntryBytes);
    } catch (const FileError&) {
        return false;
    }
    // Only the main group counts; Hidden=true there is how a desktop turns an entry off.
    std::istringstream lines(text);
    bool inMainGroup = false;
    for (std::string line; std::getline(lines, line);) {
        const std::string content = trimmed(line);
        if (content.starts_with('[')) {
            inMainGroup = content == "[Desktop Entry]";
        } else if (inMainGroup && content.starts_with("Hidden")) {
            const auto equals = content.find('=');
            // The exact comparison rules out longer keys that merely start the same way. Spaces
            // around the equals sign are allowed, but the value must be lower-case true.
            if (equals != std::string::npos && trimmed(content.substr(0, equals)) == "Hidden"
                && trimmed(content.substr(equals + 1)) == "true") {
                return false;
            }
        }
    }
    return true;
}

void AutostartLoginItem::registerItem()
{
    // Built before the disk is touched, so a path that is refused leaves no new folder behind.
    const std::string entry = autostartEntry(executable_);
    std::error_code error;
    std::filesystem::create_directories(entryFile_.parent_path(), error);
    if (error) {
        throw FileError("Cannot create the folder " + entryFile_.parent_path().string() + ": " + error.message());
    }
    // The new text has no Hidden line, so registering also turns an entry back on that the desktop
    // had hidden.
    writeFileAtomically(entryFile_, entry);
}

void AutostartLoginItem::unregisterItem()
{
    std::error_code error;
    // Removing a file that does not exist sets no error, so unregistering twice succeeds.
    std::filesystem::remove(entryFile_, error);
    if (error) {
        throw FileError("Cannot remove " + entryFile_.string() + ": " + error.message());
    }
}

} // namespace tavren
