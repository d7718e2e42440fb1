#pragma once
// Choosing a file or folder to open. Stands in for the platform's open panel; the window
// layer shows a file dialog, tests answer with a path of their own. Main thread only.

#include <filesystem>
#include <optional>
#include <string>

namespace tavren {

struct OpenPanelOptions {
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    std::string message;           // shown above the list
    std::string prompt = "Open";   // the confirming button
    std::filesystem::path directory; // where the panel starts; it may not exist
    // Folders with this extension (".tavren") are documents: the panel chooses them whole,
    // by a double-click or by its confirming button, instead of going into them, and a
    // file chosen inside one chooses the folder. Empty: every folder is a folder.
    std::string packageExtension;
};

class OpenPanel {
public:
    virtual ~OpenPanel() = default;
    // Runs modally; the chosen item, or none when the user cancelled.
    virtual std::optional<std::filesystem::path> run(const OpenPanelOptions& options) = 0;
};

} // namespace tavren
