#pragma once
// A view model with fakes for the sidebar's tests, and finders for the items of a panel.

#include "editor/EditorFixtures.h"
#include "ui/editor/sidebar/PanelItems.h"
#include "ui/editor/sidebar/SidebarEditing.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavren::test {

// An editor of a 10 s recording with two slices and two zoom frames, its undo history
// started on the current state.
struct SidebarEditor : Editor {
    SidebarEditing editing{model, analytics};

    SidebarEditor()
    {
        setRecording(10);
        model.setVideoSegments({slice(0, 4), slice(4, 10)});
        model.setZoomKeyframes({frame(1, 3), frame(5, 8, 2.0)});
        editProject(model, [](LoadedProject& project) {
            project.hasCameraRecording = true;
            project.hasMicrophoneRecording = true;
            project.hasKeyboardData = true;
        });
        model.document().commit();
        forget();
    }

    std::size_t undoSteps() { return model.document().undoStepCount(); }
};

template <typename T>
T findItem(const std::vector<PanelItem>& items, const std::string& name)
{
    for (const PanelItem& item : items) {
        if (const T* element = std::get_if<T>(&item.element); element != nullptr && itemName(item) == name) {
            return *element;
        }
    }
    throw std::runtime_error("no item " + name);
}

inline std::vector<PanelItem> itemsOf(const EditorViewModel& model, SidebarPanel panel, PanelState state = {})
{
    return panelItems(panel, model, state);
}

// The tile `choice` of the first row that holds it, with its row.
inline std::pair<ChoiceRow, Choice> findChoice(const EditorViewModel& model, SidebarPanel panel,
                                               const std::string& choice, PanelState state = {})
{
    for (const PanelItem& item : panelItems(panel, model, state)) {
        if (const auto* row = std::get_if<ChoiceRow>(&item.element)) {
            for (const Choice& entry : row->choices) {
                if (entry.title == choice || (entry.title.empty() && entry.symbol == choice)) {
                    return {*row, entry};
                }
            }
        }
    }
    throw std::runtime_error("no tile " + choice);
}

inline std::vector<std::string> names(const std::vector<PanelItem>& items)
{
    std::vector<std::string> result;
    for (const PanelItem& item : items) {
        result.push_back(itemName(item));
    }
    return result;
}

} // namespace tavren::test
