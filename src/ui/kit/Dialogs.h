#pragma once
// The real dialogs behind the platform layer's alerts: warning-style message boxes with
// a bold title, an explanatory message and buttons. A dialog is modal to the window the
// caller names (window-modal), else to the application. Under test hooks (TestHooks) the
// scripted answer is taken instead of showing anything, and every dialog is recorded.
// Main thread only; never call from inside an edit, a save or a worker callback.

#include "platform/Alerts.h"

#include <QStringList>

class QWidget;

namespace tavren {

class Dialogs final : public Alerts {
public:
    // One button, "OK".
    void showWarning(const std::string& title, const std::string& message) override;

    // A warning with `buttons`, the first being the default (Return); Escape and closing
    // the box choose the last. Returns the index of the chosen button.
    int ask(const QString& title, const QString& message, const QStringList& buttons, QWidget* window = nullptr);
};

} // namespace tavren
