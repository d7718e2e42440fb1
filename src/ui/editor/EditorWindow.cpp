/*
 * Lays out a black window as a fixed-height toolbar strip above the editor root, and keeps its
 * title in step with the project editor on screen. The three toolbar rows start empty and are
 * handed out through toolbarSlot to be filled. event watches for signs that the window has got its
 * frame and then fits that frame to the screen a single time. Closing is signalled before the base
 * class handles it, so listeners still find the content alive.
 */
#include "ui/editor/EditorWindow.h"

#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindowGeometry.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/kit/Icons.h"

#include <QCloseEvent>
#include <QScreen>
#include <QWindow>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tavren {
namespace {

QWidget* toolbarRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return row;
}

} // namespace

EditorWindow::EditorWindow(EditorRoot* root, QWidget* parent) : QWidget(parent), root_(root)
{
    // The title names the project on screen, and follows it when another one opens.
    const auto showTitle = [this](ProjectEditor* editor) {
        setWindowTitle(editorWindowTitle(editor ? std::optional(editor->folder()) : std::nullopt));
    };
    showTitle(root_->projectEditor());
    connect(root_, &EditorRoot::projectEditorChanged, this, showTitle);
    setWindowIcon(icons::applicationIcon());
    // Qt no longer clears the background with this set, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(editorWindowMinimumSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(editorToolbarHeight);
    // Left and right take equal shares beside the centre, so the centre sits in the middle.
    auto* grid = new QGridLayout(toolbar);
    grid->setContentsMargins(8, 0, 8, 0);
    left_ = toolbarRow(toolbar);
    center_ = toolbarRow(toolbar);
    right_ = toolbarRow(toolbar);
    grid->addWidget(left_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(center_, 0, 1, Qt::AlignCenter);
    grid->addWidget(right_, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    column->addWidget(toolbar);

    root_->setParent(this);
    column->addWidget(root_, 1);
    resize(editorWindowInitialSize);
}

QWidget* EditorWindow::toolbarSlot(ToolbarSlot slot) const
{
    switch (slot) {
    case ToolbarSlot::left:
        return left_;
    case ToolbarSlot::center:
        return center_;
    case ToolbarSlot::right:
        break;
    }
    return right_;
}

bool EditorWindow::event(QEvent* event)
{
    // Read before handling: a deferred delete ends this object inside QWidget::event.
    const QEvent::Type type = event->type();
    // A deferred delete is none of these four types, so framing is false for it and no member is
    // touched after the base call.
    const bool framing = awaitsFrame_ && (type == QEvent::Move || type == QEvent::Resize
                                          || type == QEvent::WindowActivate || type == QEvent::Paint);
    const bool handled = QWidget::event(event);
    if (framing) {
        fitFrameOnceFramed();
    }
    return handled;
}

void EditorWindow::fitFrameOnceFramed()
{
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Null margins mean no frame yet; awaitsFrame_ stays true and a later event tries again.
    if (margins.isNull() || !isVisible() || !screen()) {
        return;
    }
    // Cleared before setGeometry, whose own move and resize events come back through event.
    awaitsFrame_ = false;
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (!available.contains(frame)) {
        // setGeometry takes the inside, so the margins come off the fitted frame: with a 30 pixel
        // title bar, a 1500 x 1030 frame on a 1920 x 1000 area becomes 1500 x 1000, its inside
        // 1500 x 970.
        setGeometry(fitWindowToScreen(frame, available).marginsRemoved(margins));
    }
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    QWidget::closeEvent(event);
}

void EditorWindow::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace tavren
