#pragma once
// Starting the application when the user logs in. The desktop's autostart folder holds one
// entry for us, $XDG_CONFIG_HOME/autostart/tavren.desktop; the item is on while that file
// exists and does not say Hidden=true. The entry's command carries loginLaunchArgument, so
// that a launch at login can tell itself from one the user started. Main thread only.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavren {

// The argument an autostart launch is given.
inline constexpr std::string_view loginLaunchArgument = "--login-item";

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // Both throw FileError when the entry cannot be written or removed; the entry is then
    // as it was before the call.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

class AutostartLoginItem final : public LoginItemService {
public:
    // `executable` is the program the entry starts.
    AutostartLoginItem(std::filesystem::path entryFile, std::filesystem::path executable);

    // tavren.desktop in the autostart folder of the user's configuration folder.
    static std::filesystem::path defaultEntryFile();

    bool isEnabled() const override;
    void registerItem() override;
    void unregisterItem() override;

    const std::filesystem::path& entryFile() const { return entryFile_; }

private:
    std::filesystem::path entryFile_;
    std::filesystem::path executable_;
};

// The desktop entry that starts `executable` with loginLaunchArgument. Throws FileError for
// a path that no entry can hold (one with a line break or another control character).
std::string autostartEntry(const std::filesystem::path& executable);

} // namespace tavren
