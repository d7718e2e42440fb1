/*
 * Builds the item list of the cursor panel from the document's cursor settings. cursorPanel reads
 * the settings and appends titles, toggles, sliders and choice rows in display order, leaving out
 * controls whose governing setting is off. The two row helpers turn an enum's cases into choices,
 * marked as selected from the settings at build time and carrying a closure that writes the option
 * back through editRecord. The list is a snapshot: the closures take the view model as an argument
 * when they run and do not hold the settings read here.
 */
#include "models/AnalyticsService.h"
#include "ui/editor/sidebar/PanelBuilders.h"

namespace tavren {

using namespace panels;

namespace {

// The enum's text goes into the symbol and the title stays empty: the tile uses the symbol to find
// its SVG under Cursors and, for want of a title, as its accessible name.
ChoiceRow styleRow(const CursorSettings& settings)
{
    ChoiceRow row{"Style", ChoiceLook::cursorStyle, {}, false, false};
    for (const auto& entry : EnumCases<CursorStyle>::cases) {
        // Copied out of the loop entry so that the closure below can hold it by value; it runs on
        // a later click, after this loop has ended.
        const CursorStyle style = entry.value;
        const std::string raw(entry.text);
        row.choices.push_back(Choice{{}, raw, settings.cursorStyle == style,
                                     [style](EditorViewModel& m) {
                                         editRecord(m, cursorRecord, [&](CursorSettings& s) { s.cursorStyle = style; });
                                     },
                                     usage(std::string(AnalyticsEvent::cursorStyleChanged), "style", raw), {}});
    }
    return row;
}

// The field comes as a member pointer, so one template serves both the click effect and the click
// sound: `chosen` marks the selected tile and `field` says where a click writes. Here the enum's
// text is the visible title and the symbol stays empty, the reverse of styleRow.
template <typename Option>
ChoiceRow optionRow(std::string heading, Option chosen, Option CursorSettings::*field, std::string_view event,
                    std::string key)
{
    ChoiceRow row{std::move(heading), ChoiceLook::option, {}, false, false};
    for (const auto& entry : EnumCases<Option>::cases) {
        const Option option = entry.value;
        const std::string label(entry.text);
        row.choices.push_back(Choice{label, {}, chosen == option,
                                     [option, field](EditorViewModel& m) {
                                         editRecord(m, cursorRecord, [&](CursorSettings& s) { s.*field = option; });
                                     },
                                     usage(std::string(event), key, label), {}});
    }
    return row;
}

} // namespace

std::vector<PanelItem> cursorPanel(const EditorViewModel& model)
{
    const CursorSettings& settings = model.document().value().cursorSettings;
    std::vector<PanelItem> items{title("Cursor"), item(toggle("Show Cursor", cursorRecord, &CursorSettings::isVisible))};
    // A hidden cursor ends the panel here, so the list is then just the title and this toggle.
    if (!settings.isVisible) {
        return items;
    }
    // The reset value is read from a default-constructed CursorSettings and so follows the
    // struct's default; the other sliders here give theirs as numbers.
    items.push_back(item(slider("Size", cursorRecord, &CursorSettings::size, 1, 8, CursorSettings{}.size,
                                decimalUnit("x"))));
    items.push_back(item(styleRow(settings)));
    items.push_back(item(toggle("Hide Cursor if Not Moving", cursorRecord, &CursorSettings::hideWhenNotMoving)));
    if (settings.hideWhenNotMoving) {
        items.push_back(item(slider("Hide After", cursorRecord, &CursorSettings::hideDelay, 0.5, 5, 2.0,
                                    decimalUnit("s"))));
    }
    items.push_back(item(toggle("Cursor Sway", cursorRecord, &CursorSettings::cursorSway)));
    items.push_back(item(toggle("Click Bounce", cursorRecord, &CursorSettings::clickBounce)));
    items.push_back(item(DividerItem{}));
    items.push_back(item(optionRow("Click Effect", settings.clickEffect, &CursorSettings::clickEffect,
                                   AnalyticsEvent::clickEffectChanged, "effect")));
    if (settings.clickEffect != ClickEffectStyle::none) {
        // Yellow is the fallback in both directions: Color{1, 1, 0} when the stored text is read,
        // and #FFFF00, the same colour as text, when a picked colour is written.
        ColourControl picker{settings.clickEffectColor,
                             colourOrFallback(settings.clickEffectColor, Color{1, 1, 0}), defaultSwatchColour(), true,
                             [](EditorViewModel& m, const Color& c) {
                                 editRecord(m, cursorRecord,
                                            [&](CursorSettings& s) { s.clickEffectColor = colourText(c, "#FFFF00"); });
                             }};
        items.push_back(item(ColourRow{"Effect Color", {picker}, 1}));
        items.push_back(item(slider("Effect Size", cursorRecord, &CursorSettings::clickEffectSize, 0.5, 2, 1.0,
                                    wholePercent())));
        items.push_back(item(slider("Effect Opacity", cursorRecord, &CursorSettings::clickEffectOpacity, 0, 1, 1.0,
                                    wholePercent())));
        items.push_back(item(slider("Effect Duration", cursorRecord, &CursorSettings::clickEffectDuration, 0.2, 1,
                                    0.4, decimalUnit("s"))));
    }
    ChoiceRow sounds = optionRow("Click Sound", settings.clickSound, &CursorSettings::clickSound,
                                 AnalyticsEvent::clickSoundChanged, "sound");
    // optionRow leaves the play button off; it is turned on here when there is a sound to preview.
    // The volume slider below depends on the same test.
    sounds.playButton = settings.clickSound != ClickSound::none;
    items.push_back(item(std::move(sounds)));
    if (settings.clickSound != ClickSound::none) {
        items.push_back(item(slider("Volume", cursorRecord, &CursorSettings::clickSoundVolume, 0, 1, 0.25,
                                    wholePercent())));
    }
    items.push_back(item(DividerItem{}));
    items.push_back(text("Stop cursor movement at the end of the video", TextLook::emphasis));
    items.push_back(text("Near the end of the video, the last mouse movement often leads to clicking \"Stop "
                         "Recording,\" which you might not want to be visible.",
                         TextLook::note, 8));
    // With an empty title the slider hides its title label and takes "value" as its accessible
    // name; the two texts above act as its heading.
    items.push_back(item(slider("", cursorRecord, &CursorSettings::stopBeforeEnd, 0, 5, 0.0, decimalUnit("s")), 8));
    return items;
}

} // namespace tavren
