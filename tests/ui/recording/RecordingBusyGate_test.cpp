/*
 * Checks which requests are let through in each phase of a recording. The phase is given by four
 * flags, and one set flag is enough to count as busy. Every case tries all the requests against a
 * row of expected answers.
 */
#include "ui/recording/RecordingBusyGate.h"

#include <gtest/gtest.h>

using namespace tavren;

TEST(RecordingBusyGate, EachPhaseTakesOnlyItsRequests)
{
    using R = RecordingRequest;
    // The order is tied to the accepted columns below: a request added or moved here needs the
    // same change in every row.
    const R requests[] = {R::showControlBar, R::startCountdown, R::openProject, R::stop,
                          R::restart,        R::deleteRecording, R::pauseOrResume, R::changeDevice};
    struct Case {
        const char* phase;
        RecordingActivity activity;
        bool busy;
        // In the order of `requests`.
        bool accepted[8];
    };
    // Fields: counting down, starting, capturing, stopping.
    const Case cases[] = {
        {"idle", {false, false, false, false}, false, {true, true, true, false, false, false, false, true}},
        {"counting down", {true, false, false, false}, true, {false, false, false, false, false, false, false, true}},
        {"starting", {false, true, false, false}, true, {false, false, false, false, false, false, false, false}},
        {"starting, first frames in", {false, true, true, false}, true,
         {false, false, false, false, false, false, false, false}},
        {"recording", {false, false, true, false}, true, {false, false, false, true, true, true, true, false}},
        {"stopping", {false, false, true, true}, true, {false, false, false, false, false, false, false, false}},
        {"stopped, files finishing", {false, false, false, true}, true,
         {false, false, false, false, false, false, false, false}},
        {"restart counting down while the panel shows", {true, false, false, false}, true,
         {false, false, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRecordingBusy(c.activity), c.busy) << c.phase;
        for (std::size_t i = 0; i < std::size(requests); ++i) {
            // The index in the message is the request's place in the list above.
            EXPECT_EQ(accepts(c.activity, requests[i]), c.accepted[i]) << c.phase << ", request " << i;
        }
    }
}
