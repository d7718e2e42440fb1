/*
 * Builds the item lists of two panels from the view model as it stands. Conditions such as a
 * missing recording are decided while the list is built, whereas the read and write callbacks
 * receive the model when they are called, so no item holds on to it. A project without the
 * matching recording gets a title and one message instead of controls.
 */
#include "models/AnalyticsService.h"
#include "ui/editor/sidebar/PanelBuilders.h"

namespace tavren {

using namespace panels;

std::vector<PanelItem> microphonePanel(const EditorViewModel& model)
{
    std::vector<PanelItem> items{title("Microphone")};
    if (!model.project().hasMicrophoneRecording) {
        items.push_back(text("No microphone recording in this project", TextLook::message));
        return items;
    }
    // The flag sits directly in the document, not in a settings record, so the binding is spelled
    // out here. No signal is given, so the default yields none and a flip sends nothing.
    items.push_back(item(ToggleControl{"Mute Microphone",
                                       [](const EditorViewModel& m) { return m.document().value().isMicrophoneMuted; },
                                       [](EditorViewModel& m, bool muted) {
                                           m.document().set(&EditorStateSnapshot::isMicrophoneMuted, muted);
                                       }}));
    return items;
}

std::vector<PanelItem> keyboardPanel(const EditorViewModel& model)
{
    std::vector<PanelItem> items{title("Shortcuts")};
    if (!model.project().hasKeyboardData) {
        items.push_back(text("No keyboard data in this project", TextLook::message));
        return items;
    }
    items.push_back(item(toggle("Show shortcuts", keyboardRecord, &KeyboardSettings::showShortcuts, [](bool on) {
        return std::optional(usage(std::string(AnalyticsEvent::keyboardShortcutsToggled), "enabled", signalValue(on)));
    })));
    items.push_back(text("Show pressed shortcut labels in the video.", TextLook::note, 4));
    // Read while building, so the controls below appear or go only when the list is built again
    // after a flip.
    if (!model.document().value().keyboardSettings.showShortcuts) {
        return items;
    }
    // The record stores a factor and the slider shows percent: 1.25 reads as 125, and a drag to 80
    // stores 0.8. Both callbacks must keep the same factor of 100.
    items.push_back(item(SliderControl{"Shortcut labels size", 50, 200, 100,
                                       [](const EditorViewModel& m) { return readRecord(m, keyboardRecord).labelScale * 100; },
                                       [](EditorViewModel& m, double shown) {
                                           editRecord(m, keyboardRecord,
                                                      [&](KeyboardSettings& s) { s.labelScale = shown / 100; });
                                       },
                                       wholeUnit("%")}));
    items.push_back(item(toggle("Show single key shortcuts", keyboardRecord, &KeyboardSettings::showSingleKeys)));
    items.push_back(text("By default, only 2+ key shortcuts are shown. Enable this option to show single letter "
                         "shortcuts as well. Single letters must be turned on in Settings before recording.",
                         TextLook::note, 4));
    return items;
}

} // namespace tavren
