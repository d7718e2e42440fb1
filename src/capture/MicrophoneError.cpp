/*
 * Each failure case maps to one fixed English text, which the constructor also hands to
 * std::runtime_error, so what() and description() give the same words for a case.
 */
#include "capture/MicrophoneError.h"

namespace tavren {

MicrophoneError::MicrophoneError(Case which) : std::runtime_error(description(which)), case_(which) {}

const char* MicrophoneError::description(Case which)
{
    switch (which) {
    case Case::alreadyCapturing:
        return "Microphone capture is already in progress";
    case Case::assetWriterSetupFailed:
        return "Failed to setup audio file writer";
    case Case::deviceNotFound:
        return "The selected microphone device was not found";
    }
    return "";
}

} // namespace tavren
