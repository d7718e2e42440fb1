#pragma once
// The commit rules of the sidebar, in one place: every finished change of a control is one
// commit (snapshot into the undo history, then the edit document saved), and the usage
// signal of a user's choice follows its commit. Only gestures of the user come here, so
// undo and redo, which change the fields without a gesture, never send a signal.
// Main thread only.

#include "ui/editor/sidebar/PanelItems.h"

#include <utility>

namespace tavren {

// The start and end of one slider interaction. A drag commits once, when it ends; a value
// that arrives without a press (keys, the wheel) is a finished edit of its own.
class SliderGesture {
public:
    void press() { pressed_ = true; }
    // Whether this value ends an edit by itself.
    bool commitsValue() const { return !pressed_; }
    // Whether the release ends a drag that needs its commit.
    bool release() { return std::exchange(pressed_, false); }
    bool isPressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

class SidebarEditing {
public:
    SidebarEditing(EditorViewModel& model, AnalyticsClient& analytics)
        : model_(model), analytics_(analytics)
    {
    }

    EditorViewModel& model() { return model_; }

    // The control whose gesture is being written, while it is written: the panel redraws the
    // other items from the edit and leaves that one as the user put it, so that a control is
    // never handed back the value it just wrote.
    const void* writer() const { return writer_; }
    class Writing {
    public:
        Writing(SidebarEditing& editing, const void* writer)
            : editing_(editing), outer_(std::exchange(editing.writer_, writer))
        {
        }
        ~Writing() { editing_.writer_ = outer_; }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        SidebarEditing& editing_;
        const void* outer_;
    };

    void commit() { model_.commitEditorChange(); }
    void send(const std::optional<UsageSignal>& signal);

    void flip(const ToggleControl& toggle, bool on);
    void choose(const ChoiceRow& row, const Choice& choice);
    // Writes a slider's value; commits too when `finished` (a step that was no drag).
    void slide(const SliderControl& slider, double value, bool finished);
    void endSlide() { commit(); }
    void reset(const SliderControl& slider);
    // A colour being chosen: written at once, committed by finishColour.
    void pickColour(const ColourControl& picker, const Color& colour);
    void finishColour() { commit(); }
    void press(const ButtonControl& button);

    // A click on the icon of `panel` in the sidebar's icon column.
    void openFromIcon(SidebarPanel panel);
    // Leaves the slice or zoom frame panel: no edit, no commit.
    void closeSelection();

private:
    EditorViewModel& model_;
    AnalyticsClient& analytics_;
    const void* writer_ = nullptr;
};

} // namespace tavren
