#pragma once
// The wallpapers shipped with the application, identified by `id`. `fileName` and
// `thumbnailFileName` name images among the application's resources.

#include <string>
#include <string_view>
#include <vector>

namespace tavren {

struct BuiltInWallpaper {
    std::string id;
    std::string fileName;
    std::string thumbnailFileName;

    // All 17, in picker order; built once, read-only afterwards.
    static const std::vector<BuiltInWallpaper>& all();
    // Exact match on `id`; null when no wallpaper has it.
    static const BuiltInWallpaper* find(std::string_view id);

    bool operator==(const BuiltInWallpaper&) const = default;
};

} // namespace tavren
