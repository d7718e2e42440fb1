/*
 * Feeds tables of facts to two decision functions: launchStep picks what a launch shows,
 * activationStep what follows when the application becomes active. A row builds its facts, passes
 * them in and compares the returned step, so rows share no state and their order doesn't matter.
 * Fields that a designated initializer leaves out are false, which is how a row says "not granted"
 * or "not visible".
 */
#include "ui/shell/Onboarding.h"

#include <gtest/gtest.h>

namespace tavren::onboarding {
namespace {

TEST(Onboarding, TheLaunchCheckDecidesBetweenBarQuietStartAndPermissions)
{
    // With the permission, the four rows cover each combination of the other two flags: the
    // control bar shows only when both are false.
    const struct {
        LaunchFacts facts;
        LaunchStep step;
    } cases[] = {
        {{.hasScreenRecordingPermission = true}, LaunchStep::completeShowingControlBar},
        {{.hasScreenRecordingPermission = true, .isEditorVisible = true}, LaunchStep::completeSilently},
        {{.hasScreenRecordingPermission = true, .wasLaunchedAtLogin = true}, LaunchStep::completeSilently},
        {{.hasScreenRecordingPermission = true, .isEditorVisible = true, .wasLaunchedAtLogin = true},
         LaunchStep::completeSilently},
        // Without the permission nothing else counts: even at login the window appears.
        {{}, LaunchStep::showPermissionsWindow},
        {{.wasLaunchedAtLogin = true}, LaunchStep::showPermissionsWindow},
        {{.isEditorVisible = true}, LaunchStep::showPermissionsWindow},
    };
    for (const auto& c : cases) {
        // The flags print as three digits in this order, so a failure ending in 101 is the row
        // with the permission and a launch at login.
        EXPECT_EQ(launchStep(c.facts), c.step) << c.facts.hasScreenRecordingPermission << c.facts.isEditorVisible
                                               << c.facts.wasLaunchedAtLogin;
    }
}

TEST(Onboarding, BecomingActiveCompletesOnlyWithAllFourWhileTheWindowShows)
{
    // Set by position, so the values depend on the order of the struct's fields. The first four
    // are the permissions; the last two, false here, are the flags that rows switch on.
    const ActivationFacts all{true, true, true, true, false, false};
    // Takes the facts by value: the change edits a copy, and the next row starts from the
    // untouched set.
    const auto with = [](ActivationFacts facts, auto change) {
        change(facts);
        return facts;
    };
    const struct {
        const char* name;
        ActivationFacts facts;
        ActivationStep step;
    } cases[] = {
        {"all four, window showing", with(all, [](auto& f) { f.permissionsWindowVisible = true; }),
         ActivationStep::completeOnboarding},
        {"screen only, window showing",
         {.hasScreenRecordingPermission = true, .permissionsWindowVisible = true}, ActivationStep::nothing},
        {"three of four, window showing",
         with(all, [](auto& f) { f.permissionsWindowVisible = true; f.hasCameraPermission = false; }),
         ActivationStep::nothing},
        {"after onboarding: shortcuts again", with(all, [](auto& f) { f.hasCompletedOnboarding = true; }),
         ActivationStep::registerShortcutsAgain},
        {"accessibility granted later", {.hasAccessibilityPermission = true, .hasCompletedOnboarding = true},
         ActivationStep::registerShortcutsAgain},
        {"nothing yet, no window", {}, ActivationStep::nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(activationStep(c.facts), c.step) << c.name;
    }
}

} // namespace
} // namespace tavren::onboarding
