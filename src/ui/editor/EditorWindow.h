#pragma once
// The one editor window, titled by the open project ("name — Tavren"), 1500 x 1000 (at least 1000 x 600) on black, a top
// strip with three toolbar places (left, centred, right) and the editor root below it.

#include <QWidget>

namespace tavren {

class EditorRoot;

enum class ToolbarSlot { left, center, right };

class EditorWindow final : public QWidget {
    Q_OBJECT

public:
    explicit EditorWindow(EditorRoot* root, QWidget* parent = nullptr);

    EditorRoot* root() const { return root_; }
    // A row (QHBoxLayout) to put toolbar items in; the centre one stays centred on the window.
    QWidget* toolbarSlot(ToolbarSlot slot) const;

signals:
    // The window is closing (before its content goes).
    void closing();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Once the window manager has framed the new window, the whole frame, title bar
    // included, is fitted to the screen's free area (before, only the inside was known).
    void fitFrameOnceFramed();

    bool awaitsFrame_ = true;
    EditorRoot* root_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* center_ = nullptr;
    QWidget* right_ = nullptr;
};

} // namespace tavren
