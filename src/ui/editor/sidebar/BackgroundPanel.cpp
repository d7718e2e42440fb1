/*
 * Builds the background panel: a type row, the section for the chosen type, then padding, corners
 * and shadow, which show for each type. The items hold handlers that look the background record up
 * again in the model they are given, so nothing in them refers to the settings the panel was built
 * from. Choices, sliders and colour pickers only write, whereas buttons that change the document
 * also commit. What the list contains depends on the stored type, the custom image and the
 * advanced switch, so a change to one of these needs a new list.
 */
#include "models/AnalyticsService.h"
#include "models/BuiltInWallpaper.h"
#include "ui/editor/sidebar/BackgroundChoices.h"
#include "ui/editor/sidebar/PanelBuilders.h"
#include "ui/editor/sidebar/SidebarEditing.h"

#include <random>

namespace tavren {

using namespace panels;

namespace {

// Shared by the random button and the grid, so both store the same thing: the wallpaper's id, not
// its file name.
void setWallpaper(EditorViewModel& model, const std::string& id)
{
    editRecord(model, backgroundRecord, [&](BackgroundSettings& s) { s.selectedWallpaper = id; });
}

ChoiceRow typeRow(const BackgroundSettings& settings)
{
    ChoiceRow row{{}, ChoiceLook::backgroundType, {}, true, false};
    for (const auto& entry : EnumCases<BackgroundType>::cases) {
        const BackgroundType type = entry.value;
        const std::string label(entry.text);
        // The handler changes only the type. The wallpaper, colours and image of the other types
        // stay stored, so switching back finds them as they were.
        row.choices.push_back(Choice{label, {}, settings.backgroundType == type,
                                     [type](EditorViewModel& m) {
                                         editRecord(m, backgroundRecord,
                                                    [&](BackgroundSettings& s) { s.backgroundType = type; });
                                     },
                                     usage(std::string(AnalyticsEvent::backgroundTypeChanged), "type", label), {}});
    }
    return row;
}

void wallpaperSection(const BackgroundSettings& settings, std::vector<PanelItem>& items)
{
    items.push_back(text("Wallpaper", TextLook::emphasis));
    items.push_back(item(ButtonControl{"Pick random wallpaper", "wand.and.stars", ButtonLook::wide, true,
                                       [](SidebarEditing& editing) {
                                           const auto& all = BuiltInWallpaper::all();
                                           // randomIndex needs a count of at least 1, so an empty
                                           // wallpaper list ends here with no edit and no commit.
                                           if (all.empty()) {
                                               return;
                                           }
                                           // Static, so the generator is seeded once and later
                                           // clicks continue its sequence. The draw does not
                                           // exclude the current wallpaper, so a click can pick
                                           // the same one again.
                                           static std::mt19937 random{std::random_device{}()};
                                           setWallpaper(editing.model(), all[randomIndex(all.size(), random)].id);
                                           editing.commit();
                                       }},
                         12));
    ChoiceRow grid{{}, ChoiceLook::wallpaper, {}, false, false};
    for (const BuiltInWallpaper& wallpaper : BuiltInWallpaper::all()) {
        const std::string id = wallpaper.id;
        grid.choices.push_back(Choice{id, wallpaper.thumbnailFileName, settings.selectedWallpaper == id,
                                      [id](EditorViewModel& m) { setWallpaper(m, id); },
                                      usage(std::string(AnalyticsEvent::wallpaperSelected), "wallpaper", id), {}});
    }
    items.push_back(item(std::move(grid), 12));
}

// One of the two gradient colours, by position. If the list is too short, the picker has empty
// text, a fallback colour and is not writable. With one stored colour, for example, index 0 is
// editable while index 1 shows yellow and is disabled.
ColourControl gradientPicker(const BackgroundSettings& settings, std::size_t index)
{
    const auto& colours = settings.customGradientColors;
    const bool present = colours.size() > index;
    const Color fallback = index == 0 ? Color{1, 0, 0} : Color{1, 1, 0};
    const std::string_view unwritable = index == 0 ? "#FF0000" : "#FFFF00";
    return ColourControl{present ? colours[index] : std::string(),
                         present ? colourOrFallback(colours[index], fallback) : fallback, defaultSwatchColour(), present,
                         [index, unwritable](EditorViewModel& m, const Color& c) {
                             editRecord(m, backgroundRecord, [&](BackgroundSettings& s) {
                                 // Checked again at write time, because the stored list may have
                                 // become shorter since the picker was built. The write then
                                 // changes nothing rather than reaching past the end.
                                 if (s.customGradientColors.size() > index) {
                                     s.customGradientColors[index] = colourText(c, unwritable);
                                 }
                             });
                         }};
}

void gradientSection(const BackgroundSettings& settings, std::vector<PanelItem>& items)
{
    items.push_back(item(ColourRow{"Background Gradient", {gradientPicker(settings, 0), gradientPicker(settings, 1)}, 2}));
    items.push_back(text("Gradient Presets", TextLook::emphasis, 16));
    ChoiceRow grid{{}, ChoiceLook::gradientPreset, {}, false, false};
    for (const auto& entry : EnumCases<GradientPreset>::cases) {
        const GradientPreset preset = entry.value;
        const std::vector<std::string> texts = gradientPresetColors(preset);
        std::vector<Color> colours;
        for (const std::string& text : texts) {
            // A preset text that cannot be read as a colour still yields a swatch, in grey, so the
            // list keeps one colour per text.
            colours.push_back(colourOrFallback(text, Color{0.56, 0.56, 0.58}));
        }
        // The ring follows the stored colours, not the stored gradientPreset. Editing either of
        // the first two colours by hand therefore removes it, and typing a preset's exact colours
        // brings it back.
        grid.choices.push_back(Choice{std::string(entry.text), {}, isPresetRinged(settings.customGradientColors, preset),
                                      [preset, texts](EditorViewModel& m) {
                                          // The colours and the preset are two separate writes,
                                          // colours first. Anything that reads the record between
                                          // them sees the new colours with the previous preset.
                                          editRecord(m, backgroundRecord,
                                                     [&](BackgroundSettings& s) { s.customGradientColors = texts; });
                                          editRecord(m, backgroundRecord,
                                                     [&](BackgroundSettings& s) { s.gradientPreset = preset; });
                                      },
                                      usage(std::string(AnalyticsEvent::gradientSelected), "gradient",
                                            std::string(entry.text)),
                                      colours});
    }
    items.push_back(item(std::move(grid), 12));
}

void colourSection(const BackgroundSettings& settings, std::vector<PanelItem>& items)
{
    // An unreadable stored text appears as black in the picker but is still passed on as the
    // control's text. The control is writable in any case, so picking a colour replaces that text.
    ColourControl picker{settings.solidColor, colourOrFallback(settings.solidColor, Color{0, 0, 0}),
                         defaultSwatchColour(), true, [](EditorViewModel& m, const Color& c) {
                             editRecord(m, backgroundRecord,
                                        [&](BackgroundSettings& s) { s.solidColor = colourText(c, "#000000"); });
                         }};
    items.push_back(item(ColourRow{"Background Color", {picker}, 2}));
}

void imageSection(const BackgroundSettings& settings, std::vector<PanelItem>& items)
{
    items.push_back(text("Custom Image", TextLook::emphasis));
    items.push_back(item(ImageBox{settings.customImagePath}, 12));
    // This button carries no handler of its own, only the flag at its end; chooseImage is the
    // function that stores a path.
    items.push_back(item(ButtonControl{"Browse...", "folder", ButtonLook::wide, true, {}, true}, 12));
    // The link exists only while a path is stored, so removing the image also removes the link
    // from the next list.
    if (settings.customImagePath) {
        items.push_back(item(ButtonControl{"Remove image", {}, ButtonLook::link, true,
                                           [](SidebarEditing& editing) {
                                               chooseImage(editing, std::nullopt);
                                           }},
                             12));
    }
}

} // namespace

// Writing and committing happen together, so choosing or removing a picture is one complete edit.
// An empty optional clears the stored path.
void chooseImage(SidebarEditing& editing, std::optional<std::string> path)
{
    editRecord(editing.model(), backgroundRecord, [&](BackgroundSettings& s) { s.customImagePath = std::move(path); });
    editing.commit();
}

std::vector<PanelItem> backgroundPanel(const EditorViewModel& model, const PanelState& state)
{
    // A reference into the document, used only while the list is built. Handlers must not capture
    // it, since they run later.
    const BackgroundSettings& settings = model.document().value().backgroundSettings;
    std::vector<PanelItem> items{title("Background"), item(typeRow(settings))};
    switch (settings.backgroundType) {
    case BackgroundType::wallpaper:
        wallpaperSection(settings, items);
        break;
    case BackgroundType::gradient:
        gradientSection(settings, items);
        break;
    case BackgroundType::color:
        colourSection(settings, items);
        break;
    case BackgroundType::image:
        imageSection(settings, items);
        break;
    }
    items.push_back(item(DividerItem{}));
    // Blur is offered only for the two picture types. For a gradient or a plain colour the slider
    // is left out and the stored blur keeps its value.
    if (settings.backgroundType == BackgroundType::wallpaper || settings.backgroundType == BackgroundType::image) {
        items.push_back(item(slider("Background blur", backgroundRecord, &BackgroundSettings::blur, 0, 100, 0.0,
                                    wholeUnit("%"))));
        items.push_back(item(DividerItem{}));
    }
    // The padding is stored as a share of half the output's width, which no one reads off a
    // slider: it shows how far along its range it is, where its handle stands.
    items.push_back(item(slider("Padding", backgroundRecord, &BackgroundSettings::padding, 0, 35, 0.0,
                                [](double v) { return shareText(v, 0, 35); })));
    items.push_back(item(slider("Rounded corners", backgroundRecord, &BackgroundSettings::cornerRadius, 0, 50, 0.0,
                                wholeUnit("px"))));
    items.push_back(item(DividerItem{}));

    // Makes a slider for one field of the nested shadow record, which needs its own pair of
    // accessors because the field lies one level below the background settings. Each slider starts
    // at 0 and gets its own maximum and reset value; the angle, for example, runs from 0 to 360
    // and resets to 135.
    auto shadowSlider = [](std::string name, double ShadowSettings::*field, double maximum, double reset,
                           std::string unit) {
        return SliderControl{std::move(name),
                             0,
                             maximum,
                             reset,
                             [field](const EditorViewModel& m) { return readRecord(m, backgroundRecord).shadow.*field; },
                             [field](EditorViewModel& m, double v) {
                                 editRecord(m, backgroundRecord, [&](BackgroundSettings& s) { s.shadow.*field = v; });
                             },
                             wholeUnit(std::move(unit))};
    };
    items.push_back(item(shadowSlider("Shadow", &ShadowSettings::intensity, 100, 50, "%")));
    items.push_back(item(DisclosureItem{"Advanced shadow settings", state.showAdvanced}, 16));
    // The switch decides only which controls are listed. Closing the section leaves direction,
    // distance, angle and blur stored as they are.
    if (state.showAdvanced) {
        items.push_back(item(ToggleControl{"Directional shadow",
                                           [](const EditorViewModel& m) {
                                               return readRecord(m, backgroundRecord).shadow.isDirectional;
                                           },
                                           [](EditorViewModel& m, bool on) {
                                               editRecord(m, backgroundRecord, [&](BackgroundSettings& s) {
                                                   s.shadow.isDirectional = on;
                                               });
                                           }},
                             16, 8));
        items.push_back(item(shadowSlider("Shadow Distance", &ShadowSettings::distance, 100, 25, ""), 12, 8));
        items.push_back(item(shadowSlider("Shadow Angle", &ShadowSettings::angle, 360, 135, "°"), 12, 8));
        items.push_back(item(shadowSlider("Shadow Blur", &ShadowSettings::blur, 100, 50, ""), 12, 8));
    }
    return items;
}

} // namespace tavren
