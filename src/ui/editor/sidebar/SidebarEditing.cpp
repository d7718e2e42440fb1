/*
 * Applies the user's gestures to the view model in a fixed order: write through the control's
 * callback, commit, then send the usage signal if there is one. Continuous gestures are split, so
 * slide and pickColour may write many times before endSlide or finishColour commits. Opening or
 * closing a panel changes only the selection and commits nothing.
 */
#include "ui/editor/sidebar/SidebarEditing.h"

#include "ui/editor/sidebar/SidebarIcons.h"

#include <algorithm>

namespace tavren {

void SidebarEditing::send(const std::optional<UsageSignal>& signal)
{
    if (signal) {
        analytics_.signal(signal->event, signal->parameters);
    }
}

void SidebarEditing::flip(const ToggleControl& toggle, bool on)
{
    toggle.write(model_, on);
    commit();
    send(toggle.signal(on));
}

void SidebarEditing::choose(const ChoiceRow& row, const Choice& choice)
{
    // Returning before the write also spares the commit and the signal.
    if (row.ignoresChosen && choice.selected) {
        return;
    }
    choice.choose(model_);
    commit();
    send(choice.signal);
}

void SidebarEditing::slide(const SliderControl& slider, double value, bool finished)
{
    // With a range of 50 to 200, a value of 230 is written as 200. The minimum must not exceed the
    // maximum.
    slider.write(model_, std::clamp(value, slider.minimum, slider.maximum));
    if (finished) {
        commit();
    }
}

void SidebarEditing::reset(const SliderControl& slider)
{
    if (slider.resetValue) {
        slider.write(model_, *slider.resetValue);
    }
    commit();
}

void SidebarEditing::pickColour(const ColourControl& picker, const Color& colour)
{
    if (picker.writable) {
        picker.write(model_, colour);
    }
}

void SidebarEditing::press(const ButtonControl& button)
{
    if (button.enabled && button.action) {
        button.action(*this);
    }
}

void SidebarEditing::openFromIcon(SidebarPanel panel)
{
    const SidebarIcon* icon = sidebarIcon(panel);
    if (icon == nullptr || icon->isDisabled(model_)) {
        return;
    }
    const std::optional<SidebarPanel> shown = model_.selection().sidebarPanel();
    // A click on the icon of the open panel closes it, and no signal is sent.
    if (shown == panel) {
        model_.selection().setSidebarPanel(std::nullopt);
        return;
    }
    model_.selection().setSidebarPanel(panel);
    send(UsageSignal{"sidebar_panel_opened", {{"panel", icon->signalName}}});
}

void SidebarEditing::closeSelection()
{
    model_.selection().setSegmentId(std::nullopt);
    model_.selection().setZoomKeyframeId(std::nullopt);
    model_.selection().showPreviousPanel();
}

} // namespace tavren
