#pragma once
// Choosing where a new file goes. Stands in for the platform's save panel; the window layer
// shows a file dialog, tests answer with a path of their own. Main thread only.

#include <filesystem>
#include <optional>
#include <string>

namespace tavren {

struct SavePanelOptions {
    std::string fileName;            // the proposed name, with its extension
    std::filesystem::path directory; // where the panel starts; it may not exist
    std::string typeName;            // the one kind of file allowed, as the user reads it ("GIF image")
    std::string extension;           // its extension without the dot ("gif"); added when the name lacks it
};

class SavePanel {
public:
    virtual ~SavePanel() = default;
    // Runs modally; the chosen file, or none when the user cancelled.
    virtual std::optional<std::filesystem::path> run(const SavePanelOptions& options) = 0;
};

} // namespace tavren
