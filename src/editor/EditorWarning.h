#pragma once
// What the editor asks the windows to tell the user, with the exact texts to show. The
// editor never opens a dialog itself: it reports, and the shell shows the alert once the
// edit or save that raised it has returned.

#include <string>

namespace tavren {

struct EditorWarning {
    enum class Kind {
        editsNotLoaded, // the edit document was unreadable; the project opened with defaults
        editsNotSaved,  // the edit document could not be written; the edits stay open
        cameraNotLoaded, // camera.mov holds no playable video; the project opened without it
    };
    Kind kind;
    std::string title;
    std::string message;

    bool operator==(const EditorWarning&) const = default;
};

} // namespace tavren
