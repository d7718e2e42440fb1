/*
 * Builds the wallpaper list from the numbers 1 to 17 on first use and finds an id by scanning it.
 */
#include "models/BuiltInWallpaper.h"

namespace tavren {

const std::vector<BuiltInWallpaper>& BuiltInWallpaper::all()
{
    static const std::vector<BuiltInWallpaper> wallpapers = [] {
        std::vector<BuiltInWallpaper> list;
        for (int i = 1; i <= 17; ++i) {
            const std::string number = std::to_string(i);
            const std::string fileName = "wallpaper-macos-" + number;
            // For i = 3: id "macos-3", file "wallpaper-macos-3", thumbnail
            // "wallpaper-macos-3-thumb".
            list.push_back({"macos-" + number, fileName, fileName + "-thumb"});
        }
        return list;
    }();
    return wallpapers;
}

const BuiltInWallpaper* BuiltInWallpaper::find(std::string_view id)
{
    for (const auto& wallpaper : all()) {
        if (wallpaper.id == id) {
            // Points into the static list, so the caller must not delete it.
            return &wallpaper;
        }
    }
    return nullptr;
}

} // namespace tavren
