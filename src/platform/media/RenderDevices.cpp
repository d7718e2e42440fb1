/*
 * Lists a folder's entries, keeps those named as render nodes and sorts them by number.
 */
#include "platform/media/RenderDevices.h"

#include <algorithm>
#include <string>

namespace tavren {

std::vector<std::filesystem::path> renderDevices(const std::filesystem::path& folder)
{
    constexpr std::string_view prefix = "renderD";
    std::vector<std::filesystem::path> devices;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // At least one digit must follow the prefix and nothing else may, so "renderD" and
        // "renderD128x" are both passed over.
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            devices.push_back(entry.path());
        }
    }
    // By number, so that renderD128 (the first device) comes before renderD1000.
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        const std::string x = a.filename().string();
        const std::string y = b.filename().string();
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return devices;
}

} // namespace tavren
