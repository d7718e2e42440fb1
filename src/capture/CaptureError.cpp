/*
 * Gives each screen capture failure a fixed text, which the constructor hands to
 * std::runtime_error, so what() and description() agree.
 */
#include "capture/CaptureError.h"

namespace tavren {

CaptureError::CaptureError(Case which)
    : std::runtime_error(description(which)), case_(which)
{
}

const char* CaptureError::description(Case which)
{
    switch (which) {
    case Case::alreadyCapturing:
        return "A capture session is already in progress";
    case Case::displayNotFound:
        return "The specified display was not found";
    case Case::windowNotFound:
        return "The specified window was not found";
    case Case::invalidConfiguration:
        return "Invalid capture configuration";
    case Case::assetWriterFailed:
        return "Failed to write video file";
    }
    // Reached only by a value that matches no case above.
    return "";
}

} // namespace tavren
