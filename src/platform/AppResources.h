#pragma once
// The application's own files (cursor art, wallpapers, click sounds), looked up by name
// and type in the resources folder the build names.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavren {

// "<name>.<type>" among the application's resources when such a regular file exists.
std::optional<std::filesystem::path> applicationResource(std::string_view name, std::string_view type);
// The folder of resources of one kind ("Cursors", "Wallpapers"), whether or not it exists.
std::filesystem::path applicationResourceFolder(std::string_view name);

} // namespace tavren
