/*
 * Picks the end message by testing the outcome from gravest to mildest and returning at the first
 * match, so the order of the tests decides what the user reads.
 */
#include "ui/recording/RecordingEndAlert.h"

namespace tavren {

std::optional<AlertText> endAlertFor(const RecordingOutcome& outcome)
{
    if (outcome.end != RecordingEnd::stop) {
        return std::nullopt;
    }
    if (!outcome.saved) {
        const std::string place = outcome.sessionFolder ? outcome.sessionFolder->string() : "your projects folder";
        const std::string cause = outcome.interruption ? *outcome.interruption + "\n\n" : "";
        // An interruption comes first as its own paragraph; without one the message begins
        // directly with the place of the partial files.
        return AlertText{"Recording Couldn't Be Saved", cause + "Anything that was saved is in " + place + "."};
    }
    // Tested before the warning, so a saved recording that has both reports only the interruption.
    if (outcome.interruption) {
        return AlertText{"Recording Stopped Early",
                         *outcome.interruption + "\n\nEverything recorded up to that point was saved."};
    }
    if (outcome.warning) {
        return AlertText{"Part of This Recording May Be Missing", *outcome.warning};
    }
    return std::nullopt;
}

AlertText startFailureAlert(const std::string& errorDescription)
{
    return {"Couldn't Start Recording", errorDescription};
}

} // namespace tavren
