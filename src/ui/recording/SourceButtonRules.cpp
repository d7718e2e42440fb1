/*
 * Decides from the open pickers alone what a press changes, and returns it as data for the caller
 * to carry out; nothing is closed or opened here.
 */
#include "ui/recording/SourceButtonRules.h"

namespace tavren {

bool isOpen(const OpenPickers& pickers, AppState::RecordingSource source)
{
    switch (source) {
    case AppState::RecordingSource::display:
        return pickers.display;
    case AppState::RecordingSource::window:
        return pickers.window;
    case AppState::RecordingSource::area:
        return pickers.area;
    }
    return false;
}

SourceButtonOutcome pressSourceButton(AppState::RecordingSource button, const OpenPickers& pickers)
{
    if (isOpen(pickers, button)) {
        // Only the pressed button's own picker is marked for closing.
        OpenPickers close;
        switch (button) {
        case AppState::RecordingSource::display:
            close.display = true;
            break;
        case AppState::RecordingSource::window:
            close.window = true;
            break;
        case AppState::RecordingSource::area:
            close.area = true;
            break;
        }
        return {close, std::nullopt, std::nullopt};
    }
    // The open pickers double as the list to close: with the window picker open, pressing area
    // closes window, then selects and opens area.
    return {pickers, button, button};
}

} // namespace tavren
