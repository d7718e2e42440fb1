/*
 * Turns a pointer to a record and a pointer to one of its fields into read and write callbacks,
 * and wraps controls and texts as panel items. Reads take the document's current value and writes
 * go through a document edit. No helper here commits, so whoever calls a control's write must also
 * see to the commit. The bound callbacks capture member pointers rather than the model, so they
 * can outlive the call that built them.
 */
#pragma once
// Shorthands the panel files share for controls bound to one field of a settings record.

#include "models/WholeNumber.h"
#include "platform/EnumText.h"
#include "ui/editor/sidebar/PanelItems.h"
#include "ui/editor/sidebar/ValueText.h"

#include <utility>

namespace tavren::panels {

// A settings record of the edit document.
template <typename Record>
using RecordBinding = Record EditorStateSnapshot::*;

inline constexpr RecordBinding<CursorSettings> cursorRecord = &EditorStateSnapshot::cursorSettings;
inline constexpr RecordBinding<CameraSettings> cameraRecord = &EditorStateSnapshot::cameraSettings;
inline constexpr RecordBinding<KeyboardSettings> keyboardRecord = &EditorStateSnapshot::keyboardSettings;
inline constexpr RecordBinding<BackgroundSettings> backgroundRecord = &EditorStateSnapshot::backgroundSettings;
inline constexpr RecordBinding<AnimationSettings> animationRecord = &EditorStateSnapshot::animationSettings;

template <typename Record>
const Record& readRecord(const EditorViewModel& model, RecordBinding<Record> record)
{
    return model.document().value().*record;
}

// Changes the record in the document as one edit.
template <typename Record, typename Edit>
void editRecord(EditorViewModel& model, RecordBinding<Record> record, Edit edit)
{
    // The lambda borrows this call's locals by reference, so it must run before edit returns and
    // must not be stored.
    model.document().edit([&](EditorStateSnapshot& value) { edit(value.*record); });
}

// Record is deduced from both pointers, so pairing cursorRecord with a field of CameraSettings
// does not compile. Without a signal argument the flip is written and committed but not reported.
template <typename Record>
ToggleControl toggle(std::string title, RecordBinding<Record> record, bool Record::*field,
                     std::function<std::optional<UsageSignal>(bool)> signal = [](bool) { return std::nullopt; })
{
    return ToggleControl{
        std::move(title), [record, field](const EditorViewModel& m) { return readRecord(m, record).*field; },
        [record, field](EditorViewModel& m, bool on) { editRecord(m, record, [&](Record& r) { r.*field = on; }); },
        std::move(signal)};
}

// Shows the field in the unit it is stored in. A field that needs scaling, such as a factor shown
// as percent, needs its own SliderControl with matching conversions in read and write. The write
// does not check the range; SidebarEditing::slide clamps before calling it.
template <typename Record>
SliderControl slider(std::string title, RecordBinding<Record> record, double Record::*field, double minimum,
                     double maximum, std::optional<double> reset, std::function<std::string(double)> text)
{
    return SliderControl{std::move(title),
                         minimum,
                         maximum,
                         reset,
                         [record, field](const EditorViewModel& m) { return readRecord(m, record).*field; },
                         [record, field](EditorViewModel& m, double v) {
                             editRecord(m, record, [&](Record& r) { r.*field = v; });
                         },
                         std::move(text)};
}

inline std::function<std::string(double)> wholeUnit(std::string unit)
{
    return [unit = std::move(unit)](double v) { return wholeText(v, unit); };
}
inline std::function<std::string(double)> decimalUnit(std::string unit)
{
    return [unit = std::move(unit)](double v) { return oneDecimalText(v, unit); };
}
inline std::function<std::string(double)> wholePercent()
{
    return [](double v) { return percentText(v); };
}

inline UsageSignal usage(std::string event, std::string key, std::string value)
{
    return UsageSignal{std::move(event), {{std::move(key), std::move(value)}}};
}

// PanelView leaves out the gap of a list's first item, so the default 24 adds no space above a
// panel title.
inline PanelItem item(PanelElement element, int gapAbove = 24, int indent = 0)
{
    return PanelItem{std::move(element), gapAbove, indent};
}

inline PanelItem title(std::string text)
{
    return item(TextItem{std::move(text), TextLook::panelTitle, {}});
}

inline PanelItem text(std::string text, TextLook look, int gapAbove = 24)
{
    return item(TextItem{std::move(text), look, {}}, gapAbove);
}

// A colour text read as a colour, or `fallback` when it holds none.
inline Color colourOrFallback(const std::string& text, Color fallback)
{
    return parseHexColor(text).value_or(fallback);
}

// The swatch colour shown for a text that holds no colour.
inline Color defaultSwatchColour()
{
    // Dereferenced unchecked, so the literal must stay a text that parseHexColor accepts.
    return *parseHexColor("#1a1a2e");
}

// The user's colour as its stored text, or `fallback` when it has no text form.
inline std::string colourText(const Color& colour, std::string_view fallback)
{
    return colour.hexString().value_or(std::string(fallback));
}

} // namespace tavren::panels
