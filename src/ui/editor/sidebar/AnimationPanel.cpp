/*
 * Builds the animation panel and routes a sidebar panel to its builder and to the document parts
 * it stands for. A builder reads the current settings and returns a flat list of items whose
 * handlers carry the edits, so the marks in the list are a snapshot and a changed choice shows
 * once the list is built again. Style choices write through the view model alone, while the Reset
 * button also commits its edit. The routing functions and itemName serve the sidebar as a whole,
 * not just this panel.
 */
#include "models/AnalyticsService.h"
#include "ui/editor/sidebar/PanelBuilders.h"
#include "ui/editor/sidebar/SidebarEditing.h"

namespace tavren {

using namespace panels;

namespace {

// One template serves both style enums: the member pointer selects the setting that is compared
// and written, and the event names what is reported. The row has one choice per entry of
// EnumCases, in that order.
template <typename Style>
ChoiceRow styleRow(Style chosen, Style AnimationSettings::*field, std::string_view event)
{
    ChoiceRow row{{}, ChoiceLook::animation, {}, false, false};
    for (const auto& entry : EnumCases<Style>::cases) {
        const Style style = entry.value;
        const std::string label(entry.text);
        row.choices.push_back(Choice{label, std::string(animationSymbol(style)), chosen == style,
                                     [style, field](EditorViewModel& m) {
                                         // style and field are captured by value because the
                                         // handler is stored in the row and runs after this loop
                                         // has ended.
                                         editRecord(m, animationRecord, [&](AnimationSettings& s) { s.*field = style; });
                                     },
                                     usage(std::string(event), "style", label), {}});
    }
    return row;
}

} // namespace

std::vector<PanelItem> animationPanel(const EditorViewModel& model)
{
    const AnimationSettings& settings = model.document().value().animationSettings;
    return {
        text("Screen animation style", TextLook::sectionTitle, 0),
        item(styleRow(settings.screenAnimationStyle, &AnimationSettings::screenAnimationStyle,
                      AnalyticsEvent::screenAnimationChanged),
             16),
        text(std::string(animationDescription(settings.screenAnimationStyle)), TextLook::note, 16),
        item(ButtonControl{"Reset", {}, ButtonLook::wide, true,
                           [](SidebarEditing& editing) {
                               // A button's handler receives the editing object rather than the
                               // model, so it ends its own edit with commit(). Only the screen
                               // style goes back to focused; the cursor style keeps its value.
                               editRecord(editing.model(), animationRecord, [](AnimationSettings& s) {
                                   s.screenAnimationStyle = ScreenAnimationStyle::focused;
                               });
                               editing.commit();
                           }},
             16),
        item(DividerItem{}, 32),
        text("Cursor animation style", TextLook::sectionTitle, 32),
        item(styleRow(settings.cursorAnimationStyle, &AnimationSettings::cursorAnimationStyle,
                      AnalyticsEvent::cursorAnimationChanged),
             16),
    };
}

std::vector<PanelItem> panelItems(SidebarPanel panel, const EditorViewModel& model, const PanelState& state)
{
    switch (panel) {
    case SidebarPanel::cursor:
        return cursorPanel(model);
    case SidebarPanel::camera:
        return cameraPanel(model);
    case SidebarPanel::background:
        return backgroundPanel(model, state);
    case SidebarPanel::animation:
        return animationPanel(model);
    case SidebarPanel::microphone:
        return microphonePanel(model);
    case SidebarPanel::keyboard:
        return keyboardPanel(model);
    case SidebarPanel::zoom:
        return zoomFramePanel(model);
    case SidebarPanel::segment:
        return slicePanel(model);
    }
    // Reached only for a value outside the named cases. The switch has no default, so a compiler
    // can warn when a new panel is added without a case.
    return {};
}

DocumentParts panelParts(SidebarPanel panel)
{
    switch (panel) {
    case SidebarPanel::cursor:
    case SidebarPanel::camera:
    case SidebarPanel::background:
    case SidebarPanel::animation:
    case SidebarPanel::keyboard:
        return DocumentPart::look;
    case SidebarPanel::microphone:
        return DocumentPart::audio;
    case SidebarPanel::zoom:
        return DocumentPart::zoom;
    case SidebarPanel::segment:
        return DocumentPart::slices;
    }
    return {};
}

// Gives an item a readable name from whichever alternative it holds. The last branch needs a title
// member, so a new item type without one fails to compile until it gets a branch here. A row built
// with an empty title has an empty name.
std::string itemName(const PanelItem& item)
{
    return std::visit(
        [](const auto& element) -> std::string {
            using T = std::decay_t<decltype(element)>;
            if constexpr (std::is_same_v<T, TextItem>) {
                return element.text;
            } else if constexpr (std::is_same_v<T, DividerItem>) {
                return "—";
            } else if constexpr (std::is_same_v<T, ImageBox>) {
                return "image";
            } else {
                return element.title;
            }
        },
        item.element);
}

} // namespace tavren
