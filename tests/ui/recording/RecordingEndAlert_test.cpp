/*
 * Checks which alert, if any, follows the end of a recording. The outcome holds how it ended,
 * whether it was saved, a reason for an interruption, warnings and the project folder, and
 * endAlertFor turns these into one title and text or nothing.
 */
#include "ui/recording/RecordingEndAlert.h"

#include <gtest/gtest.h>

using namespace tavren;

// The cases fix an order of precedence. Restart and delete give no alert, whatever else is set.
// After a stop, a failed save comes first, then an interruption, then warnings, and the warnings
// are dropped when one of the others applies.
TEST(RecordingEndAlert, AtMostOneAlertForEachWayARecordingEnds)
{
    // The folder is named only when nothing was saved; with an empty path the text speaks of the
    // projects folder instead.
    const std::filesystem::path folder = "/home/u/Tavren Projects/recording-1.tavren";
    struct Case {
        const char* name;
        RecordingOutcome outcome;
        std::optional<AlertText> expected;
    };
    const Case cases[] = {
        {"clean stop", {RecordingEnd::stop, true, {}, {}, folder}, std::nullopt},
        {"stop with warnings", {RecordingEnd::stop, true, {}, "Microphone \"USB\" failed.\nNo pointer.", folder},
         AlertText{"Part of This Recording May Be Missing", "Microphone \"USB\" failed.\nNo pointer."}},
        {"interrupted, saved, warnings too", {RecordingEnd::stop, true, "The display went away.", "No pointer.", folder},
         AlertText{"Recording Stopped Early",
                   "The display went away.\n\nEverything recorded up to that point was saved."}},
        {"nothing saved", {RecordingEnd::stop, false, {}, "No pointer.", folder},
         AlertText{"Recording Couldn't Be Saved", "Anything that was saved is in " + folder.string() + "."}},
        {"nothing saved, folder unknown", {RecordingEnd::stop, false, {}, {}, {}},
         AlertText{"Recording Couldn't Be Saved", "Anything that was saved is in your projects folder."}},
        {"interrupted and nothing saved", {RecordingEnd::stop, false, "The display went away.", {}, folder},
         AlertText{"Recording Couldn't Be Saved",
                   "The display went away.\n\nAnything that was saved is in " + folder.string() + "."}},
        {"restart", {RecordingEnd::restart, false, {}, "No pointer.", folder}, std::nullopt},
        {"delete", {RecordingEnd::deleteRecording, true, "The display went away.", {}, folder}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endAlertFor(c.outcome), c.expected) << c.name;
    }
    EXPECT_EQ(startFailureAlert("Screen recording permission is required"),
              (AlertText{"Couldn't Start Recording", "Screen recording permission is required"}));
}
