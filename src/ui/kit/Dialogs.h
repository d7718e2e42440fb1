#pragma once
// The real dialogs behind the platform layer's alerts, open panel and save panel: warning-style
// message boxes (information-style for notices) with a bold title, an explanatory message
// and buttons, and the file dialog. A dialog is modal to the window the
// caller names (window-modal), else to the application. Under test hooks (TestHooks) the
// scripted answer is taken instead of showing anything, and every dialog is recorded.
// Main thread only; never call from inside an edit, a save or a worker callback.

#include "platform/Alerts.h"
#include "platform/OpenPanel.h"
#include "platform/SavePanel.h"

#include <QStringList>

class QWidget;

namespace tavren {

// What a message box's title bar holds beside its title: the window's icon and its buttons,
// with their margins.
inline constexpr int messageBoxTitleBarRoom = 120;

class Dialogs final : public Alerts, public OpenPanel, public SavePanel {
public:
    // One button, "OK".
    void showWarning(const std::string& title, const std::string& message) override;
    // One button, "OK", with the information icon.
    void showInformation(const std::string& title, const std::string& message) override;

    // A warning with `buttons`, the first being the default (Return); Escape and closing
    // the box choose the last. Returns the index of the chosen button.
    int ask(const QString& title, const QString& message, const QStringList& buttons, QWidget* window = nullptr);
    // A notice with one "OK" button, modal to `window` when given.
    void inform(const QString& title, const QString& message, QWidget* window = nullptr);
    // The same, modal to the active window.
    int ask(const std::string& title, const std::string& message, const std::vector<std::string>& buttons) override;

    // Modal to the active window.
    std::optional<std::filesystem::path> run(const OpenPanelOptions& options) override;
    // Modal to the active window; asks before replacing an existing file.
    std::optional<std::filesystem::path> run(const SavePanelOptions& options) override;

private:
    // A message box with `icon` (a QMessageBox::Icon); the index of the chosen button.
    int show(int icon, const QString& title, const QString& message, const QStringList& buttons, QWidget* window);
};

} // namespace tavren
