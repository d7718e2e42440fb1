#pragma once
// What a press on one of the control bar's source buttons does: a second press on the
// button of an open picker closes it and leaves no source chosen; otherwise every open
// picker closes and the button's own picker opens with its source chosen.

#include "models/AppState.h"

#include <optional>

namespace tavren {

struct OpenPickers {
    bool display = false;
    bool window = false;
    bool area = false;

    bool operator==(const OpenPickers&) const = default;
};

struct SourceButtonOutcome {
    OpenPickers close;                                   // pickers to close first
    std::optional<AppState::RecordingSource> selected;   // the selected source afterwards
    std::optional<AppState::RecordingSource> open;       // the picker to open last

    bool operator==(const SourceButtonOutcome&) const = default;
};

bool isOpen(const OpenPickers& pickers, AppState::RecordingSource source);

SourceButtonOutcome pressSourceButton(AppState::RecordingSource button, const OpenPickers& pickers);

} // namespace tavren
