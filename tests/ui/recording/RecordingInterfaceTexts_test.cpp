// The overlay's texts, the source buttons, the recording preferences and the panel's face.
#include "ui/recording/DisplayOverlayText.h"
#include "ui/recording/RecordingControlsFace.h"
#include "ui/recording/RecordingPreferences.h"
#include "ui/recording/SourceButtonRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavren;

TEST(DisplayOverlayText, NameModeAndRate)
{
    const std::vector<NamedDisplay> screens{{66, "DP-1"}, {70, "HDMI-1"}};
    // The name is looked up by display id, not by position in the list: 70 finds the second entry.
    // An id that no entry has, such as 7, still gets a readable name made from the number.
    EXPECT_EQ(overlayScreenName(screens, 70), "HDMI-1");
    EXPECT_EQ(overlayScreenName(screens, 7), "Display 7");

    // Fractions are dropped, not rounded, so 59.94 shows as 59 and 119.88 as 119. Zero, negative,
    // NaN and infinite rates cannot be shown as they are and fall back to 60.
    const struct {
        double hertz;
        int shown;
    } rates[] = {{60, 60}, {59.94, 59}, {119.88, 119}, {0, 60}, {-1, 60},
                 {std::numeric_limits<double>::quiet_NaN(), 60}, {std::numeric_limits<double>::infinity(), 60}};
    for (const auto& r : rates) {
        EXPECT_EQ(overlayRefreshRate(r.hertz), r.shown) << r.hertz;
    }
    // The rate goes through the same truncation and the same fallback as above: 59.94 reads 59FPS
    // here and a rate of 0 reads 60FPS below.
    EXPECT_EQ(overlayResolutionText(ShareableDisplay{66, "DP-1", {0, 0, 2560, 1600}, 59.94}),
              "2560x1600 \u2022 59FPS");
    EXPECT_EQ(overlayResolutionText(ShareableDisplay{66, "DP-1", {0, 0, 1920, 1080}, 0}), "1920x1080 \u2022 60FPS");
    // With no display under discussion the text is empty, not a placeholder.
    EXPECT_EQ(overlayResolutionText(std::nullopt), "");
}

TEST(SourceButtonRules, SecondPressClosesOtherPressesSwitch)
{
    using S = AppState::RecordingSource;
    struct Case {
        const char* name;
        S button;
        OpenPickers open;
        SourceButtonOutcome expected;
    };
    // In each expected outcome the first braces mark the pickers that were open and are affected
    // by the press, and the two sources after them are empty when the press only closes. In the
    // last case area's own picker is open, so only the third flag is set and the display overlay's
    // flag is left out. In the case before it area's own picker is shut, so both open ones are
    // marked and area takes over.
    const Case cases[] = {
        {"display with nothing open", S::display, {}, {{}, S::display, S::display}},
        {"display with its overlay open", S::display, {true, false, false}, {{true, false, false}, {}, {}}},
        {"window with the display overlay open", S::window, {true, false, false},
         {{true, false, false}, S::window, S::window}},
        {"area with every picker open", S::area, {true, true, false}, {{true, true, false}, S::area, S::area}},
        {"area while the area picker and another are open", S::area, {true, false, true},
         {{false, false, true}, {}, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressSourceButton(c.button, c.open), c.expected) << c.name;
    }
}

TEST(RecordingPreferences, CountdownRestartAndDockIcon)
{
    struct Case {
        const char* name;
        std::optional<PreferenceValue> countdown;
        long long seconds;
        bool keepsPanel;
    };
    // Only a stored integer counts. The text "5" is not parsed and the real number 0.0 is not
    // converted, so both give the default of 3. The panel stays through a restart when the
    // resulting countdown is zero or less, which is why -2 is passed through unchanged and keeps
    // it, while 0.0 does not.
    const Case cases[] = {
        {"absent", std::nullopt, 3, false},
        {"one", PreferenceValue{std::int64_t{1}}, 1, false},
        {"zero", PreferenceValue{std::int64_t{0}}, 0, true},
        {"negative", PreferenceValue{std::int64_t{-2}}, -2, true},
        {"text five", PreferenceValue{std::string("5")}, 3, false},
        {"a real number", PreferenceValue{0.0}, 3, false},
    };
    for (const Case& c : cases) {
        InMemoryPreferencesStore preferences;
        // The absent case leaves the key unset, so that it tests the default and not a stored
        // value.
        if (c.countdown) {
            preferences.set(recordingCountdownKey, *c.countdown);
        }
        EXPECT_EQ(countdownSeconds(preferences), c.seconds) << c.name;
        EXPECT_EQ(restartKeepsPanel(preferences), c.keepsPanel) << c.name;
    }
    InMemoryPreferencesStore preferences;
    // Hiding is the default, and a value of the wrong type, such as the text "no", counts as
    // unset. Only a stored false turns it off.
    EXPECT_TRUE(hidesDockIconWhileRecording(preferences));
    preferences.set(hideDockIconWhileRecordingKey, std::string("no"));
    EXPECT_TRUE(hidesDockIconWhileRecording(preferences));
    preferences.set(hideDockIconWhileRecordingKey, false);
    EXPECT_FALSE(hidesDockIconWhileRecording(preferences));
}

TEST(RecordingControlsFace, RunningPausedAndStarting)
{
    // The flags are positional: the third is set while a recording runs, the second while a
    // restart is bringing up the new one.
    const RecordingActivity recording{false, false, true, false};
    const RecordingActivity restarting{false, true, false, false};

    // The clock drops the fraction: 75.4 seconds is one minute and 15 seconds, shown as 1:15.
    const auto running = recordingControlsFace(75.4, false, std::nullopt, recording, false);
    EXPECT_EQ(running, (RecordingControlsFace{"1:15", RecordingTint::red, "REC", "Recording", "pause.fill", true, false,
                                              true, true, true, true}));

    // Pausing changes the tint, both texts and the icon, but the time stays and the four trailing
    // flags remain true, so the controls can still be used.
    const auto paused = recordingControlsFace(75.4, true, "No pointer.", recording, false);
    EXPECT_EQ(paused, (RecordingControlsFace{"1:15", RecordingTint::orange, "Paused", "Paused", "play.fill", false, true,
                                             true, true, true, true}));

    // The last argument alone stops the pulse: this recording is running, not paused, and has no
    // warning.
    EXPECT_FALSE(recordingControlsFace(1, false, std::nullopt, recording, true).dotPulses);

    // A restart with no countdown keeps the panel while the new recording starts.
    const auto starting = recordingControlsFace(0, false, std::nullopt, restarting, false);
    EXPECT_FALSE(starting.pauseEnabled);
    EXPECT_FALSE(starting.restartEnabled);
    EXPECT_FALSE(starting.deleteEnabled);
    EXPECT_FALSE(starting.stopEnabled);
}
