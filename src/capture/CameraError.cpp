/*
 * Gives each camera failure a fixed text, which the constructor hands to std::runtime_error, so
 * what() and description() agree while the case stays available for comparison.
 */
#include "capture/CameraError.h"

namespace tavren {

CameraError::CameraError(Case which) : std::runtime_error(description(which)), case_(which) {}

const char* CameraError::description(Case which)
{
    switch (which) {
    case Case::alreadyCapturing:
        return "Camera capture is already in progress";
    case Case::sessionCreationFailed:
        return "Failed to create capture session";
    case Case::inputCreationFailed:
        return "Failed to create camera input";
    case Case::outputCreationFailed:
        return "Failed to create camera output";
    case Case::noCamera:
        return "No camera available";
    case Case::assetWriterSetupFailed:
        return "Failed to setup video file writer";
    }
    // Reached only by a value that matches no case above.
    return "";
}

} // namespace tavren
