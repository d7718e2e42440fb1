/*
 * Translates the loaded displays, the main display's number and the selection into what the picker
 * shows.
 */
#include "ui/recording/DisplayPickerModel.h"

namespace tavren {

std::string displayName(std::uint32_t displayID, std::uint32_t mainDisplayID)
{
    return displayID == mainDisplayID ? "Main Display" : "Display " + std::to_string(displayID);
}

DisplayPickerContent displayPickerContent(const std::optional<std::vector<ShareableDisplay>>& displays,
                                          std::uint32_t mainDisplayID, std::optional<std::uint32_t> selectedDisplayID)
{
    DisplayPickerContent content;
    // The face is still loading, its default, and there are no rows.
    if (!displays) {
        return content;
    }
    if (displays->empty()) {
        content.face = DisplayPickerContent::Face::empty;
        return content;
    }
    content.face = DisplayPickerContent::Face::list;
    for (const ShareableDisplay& display : *displays) {
        // Rows keep the order of the displays. An empty selection equals no number, so no row is
        // marked, and the same holds for a selected display that is not listed.
        content.rows.push_back({display.displayID, displayName(display.displayID, mainDisplayID),
                                std::to_string(display.frame.width) + " \u00d7 " + std::to_string(display.frame.height),
                                selectedDisplayID == display.displayID});
    }
    return content;
}

} // namespace tavren
