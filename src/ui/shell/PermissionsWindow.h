#pragma once
// The onboarding window that lists the four permissions, shows which are granted, lets
// the user grant each and continue once screen recording is allowed. It paints what
// PermissionsContent says for the flags it is given; the shell decides what its buttons
// and its close button do.

#include "ui/shell/PermissionsContent.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavren {

class HoverButton;

class PermissionsWindow : public QWidget {
    Q_OBJECT

public:
    explicit PermissionsWindow(QWidget* parent = nullptr);

    void setFlags(const PermissionFlags& flags);
    const PermissionsContent& content() const { return content_; }
    // Closes the window for good (onboarding completed).
    void closeForGood();

signals:
    void grantRequested(PermissionKind kind);
    void continueRequested();
    // The close button: the window stays open unless the shell closes it.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildRows();

    PermissionsContent content_;
    QVBoxLayout* rows_ = nullptr;
    HoverButton* continueButton_ = nullptr;
    QLabel* instruction_ = nullptr;
    bool closingForGood_ = false;
};

} // namespace tavren
