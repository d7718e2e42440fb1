#pragma once
// What the display list shows: a spinner while the list loads, a note when there is none,
// else one row per display with its name, its size and a mark on the chosen one.

#include "platform/screen/ShareableContent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct DisplayRowText {
    std::uint32_t displayID = 0;
    std::string name;       // "Main Display", else "Display " and the number
    std::string sizeText;   // "1920 × 1080"
    bool isSelected = false;

    bool operator==(const DisplayRowText&) const = default;
};

struct DisplayPickerContent {
    enum class Face { loading, empty, list };
    Face face = Face::loading;
    std::vector<DisplayRowText> rows;

    bool operator==(const DisplayPickerContent&) const = default;
};

inline constexpr const char* selectDisplayTitle = "Select Display";
inline constexpr const char* noDisplaysText = "No displays available";

std::string displayName(std::uint32_t displayID, std::uint32_t mainDisplayID);

// `displays` is none while the list loads; a failed load gives an empty list.
DisplayPickerContent displayPickerContent(const std::optional<std::vector<ShareableDisplay>>& displays,
                                          std::uint32_t mainDisplayID, std::optional<std::uint32_t> selectedDisplayID);

} // namespace tavren
