#pragma once
// The pictures of the desktop's cursor theme: the Xcursor files that programs load their
// named cursors from. A program that loads a theme cursor without naming it shows one of
// these pictures, so the pictures tell such a cursor's shape.

#include "platform/input/CursorShapeSource.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

// Every picture size of the first frame of an Xcursor file (CursorImage::name is left
// empty). A file that breaks the format gives what was read before the fault, usually nothing.
std::vector<CursorImage> readXcursorFile(std::string_view bytes);

class XcursorTheme {
public:
    // The theme the desktop asks for: XCURSOR_THEME, else "default"; searched along
    // XCURSOR_PATH, else the usual icon folders.
    static XcursorTheme fromEnvironment();

    XcursorTheme(std::string theme, std::vector<std::filesystem::path> searchPath);

    // The pictures of the named cursor in this theme or the themes it inherits from.
    std::vector<CursorImage> cursorImages(std::string_view name) const;

private:
    std::vector<CursorImage> find(std::string_view theme, std::string_view name, int depth) const;
    std::vector<std::string> inheritedThemes(std::string_view theme) const;

    std::string theme_;
    std::vector<std::filesystem::path> searchPath_;
};

} // namespace tavren
