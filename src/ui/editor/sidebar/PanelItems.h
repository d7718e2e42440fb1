#pragma once
// What a sidebar panel shows, as plain values: the panels are lists of items built from the
// view model's current state, and the widgets only draw them and report gestures. Each
// control carries what it reads, what it writes and which usage signal follows its commit;
// SidebarEditing applies the commit rules. Main thread only.

#include "editor/EditorViewModel.h"
#include "models/Color.h"
#include "models/SidebarPanel.h"
#include "platform/AnalyticsClient.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavren {

class SidebarEditing;

struct UsageSignal {
    std::string event;
    SignalParameters parameters;
    bool operator==(const UsageSignal&) const = default;
};

enum class TextLook {
    panelTitle,   // 14 pt semibold, white
    sectionTitle, // 13 pt semibold, white
    label,        // 12 pt, white at 80 %
    emphasis,     // 12 pt medium, white at 90 %
    message,      // 12 pt, white at 50 %
    note,         // 11 pt, white at 50 %, wrapping
    hint,         // 10 pt, white at 40 %, wrapping
    monospaced,   // 12 pt monospaced, white at 50 %
};

struct TextItem {
    std::string text;
    TextLook look = TextLook::label;
    // A small accent badge at the trailing end of the row ("Custom"), when set.
    std::string badge;
};

struct DividerItem {};

// A labelled switch: flipping writes the field, then commits, then sends the signal.
struct ToggleControl {
    std::string title;
    std::function<bool(const EditorViewModel&)> read;
    std::function<void(EditorViewModel&, bool)> write;
    std::function<std::optional<UsageSignal>(bool)> signal = [](bool) { return std::nullopt; };
};

// A continuous slider: every value is written at once, one commit ends a drag, and the
// reset button (when there is a reset value) writes it and commits.
struct SliderControl {
    std::string title; // empty: the header holds only the value text and the reset button
    double minimum = 0;
    double maximum = 1;
    std::optional<double> resetValue;
    std::function<double(const EditorViewModel&)> read;
    std::function<void(EditorViewModel&, double)> write;
    std::function<std::string(double)> text;
    bool enabled = true;
    // The value text on the row under the slider instead of its header (the zoom level).
    bool textBelow = false;
};

enum class ChoiceLook { option, cursorStyle, backgroundType, animation, speed, wallpaper, gradientPreset };

struct Choice {
    std::string title;
    std::string symbol; // icon of animation tiles, artwork of cursor styles, picture of wallpapers
    bool selected = false;
    std::function<void(EditorViewModel&)> choose;
    std::optional<UsageSignal> signal;
    // The two colours of a gradient preset tile.
    std::vector<Color> colours;
};

struct ChoiceRow {
    std::string title; // the section heading above the row; empty for none
    ChoiceLook look = ChoiceLook::option;
    std::vector<Choice> choices;
    // A tap on the chosen tile does nothing at all (the background kinds); elsewhere it
    // writes, commits and signals again.
    bool ignoresChosen = false;
    // A play button at the end of the heading: the preview of the chosen click sound.
    bool playButton = false;
};

// One colour swatch with its hex field. The text is what the field shows; the swatch shows
// the colour it reads, or `swatchFallback`. Edits write at once; the commit comes when the
// gesture or the text entry ends.
struct ColourControl {
    std::string text;
    Color colour;         // what the popup starts from (the read colour or the row's fallback)
    Color swatchFallback; // shown while the text reads as no colour
    bool writable = true;
    std::function<void(EditorViewModel&, const Color&)> write;
};

struct ColourRow {
    std::string title;
    std::vector<ColourControl> pickers;
    int columns = 2; // the solid colour takes one of two shares, like one gradient picker
};

enum class ButtonLook {
    back,        // a leading arrow and a title, as wide as its content
    wide,        // full width, quiet, centred content
    wideWhite,   // full width, white at 10 % behind, with hover
    destructive, // full width, red
    link,        // small red text
};

struct ButtonControl {
    std::string title;
    std::string symbol;
    ButtonLook look = ButtonLook::wide;
    bool enabled = true;
    std::function<void(SidebarEditing&)> action;
    // Asks for a picture file first; the action is then chooseImage with its path.
    bool choosesImage = false;
};

// The picture box of the image background: the picture at `path` when it reads.
struct ImageBox {
    std::optional<std::string> path;
};

// Shows or hides the panel's detailed controls (view state only).
struct DisclosureItem {
    std::string title;
    bool expanded = false;
};

using PanelElement = std::variant<TextItem, DividerItem, ToggleControl, SliderControl, ChoiceRow, ColourRow,
                                  ButtonControl, ImageBox, DisclosureItem>;

struct PanelItem {
    PanelElement element;
    int gapAbove = 24; // points between this item and the one above
    int indent = 0;
};

// The panel's own view state, reset whenever the panel is shown anew.
struct PanelState {
    bool showAdvanced = false;
};

// The items of one panel for the view model as it is now.
std::vector<PanelItem> panelItems(SidebarPanel panel, const EditorViewModel& model, const PanelState& state);
// The parts of the edit document the panel's items are made from: a change of any other
// part leaves the panel as it is.
DocumentParts panelParts(SidebarPanel panel);

// The panels one by one (each in its own file).
std::vector<PanelItem> cursorPanel(const EditorViewModel& model);
std::vector<PanelItem> cameraPanel(const EditorViewModel& model);
std::vector<PanelItem> microphonePanel(const EditorViewModel& model);
std::vector<PanelItem> keyboardPanel(const EditorViewModel& model);
std::vector<PanelItem> slicePanel(const EditorViewModel& model);
std::vector<PanelItem> backgroundPanel(const EditorViewModel& model, const PanelState& state);
std::vector<PanelItem> animationPanel(const EditorViewModel& model);
std::vector<PanelItem> zoomFramePanel(const EditorViewModel& model);

// The title of the item, or its text, for finding it (tests, accessibility names).
std::string itemName(const PanelItem& item);

} // namespace tavren
