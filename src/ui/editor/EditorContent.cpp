/*
 * Builds the editor's column of divider, preview with sidebar, playback bar and timeline, and
 * handles undo and redo keys. The parts are given the same view model, so they work on one
 * project. Unhandled keys from child widgets climb to keyPressEvent here, which calls the view
 * model or passes them on.
 */
#include "ui/editor/EditorContent.h"

#include "editor/EditorViewModel.h"
#include "ui/editor/EditorSlots.h"
#include "ui/editor/EditorWindowGeometry.h"
#include "ui/editor/PlaybackBar.h"
#include "ui/editor/PreviewArea.h"
#include "ui/editor/UndoRedoKeys.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tavren {

EditorContent::EditorContent(EditorViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel)
{
    // Lets the widget take keyboard focus by click as well as by Tab.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 26);"));
    column->addWidget(divider);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    previewArea_ = new PreviewArea(viewModel_, this);
    sidebar_ = makeEditorSidebar(viewModel_, this);
    sidebar_->setFixedWidth(editorSidebarWidth);
    // The stretch gives the preview all the width that the fixed sidebar leaves.
    row->addWidget(previewArea_, 1);
    row->addWidget(sidebar_);
    column->addLayout(row, 1);

    playbackBar_ = new PlaybackBar(viewModel_, this);
    playbackBar_->addShortcuts(this);
    column->addWidget(playbackBar_);

    timeline_ = makeEditorTimeline(viewModel_, this);
    column->addWidget(timeline_);
    // The bar is created before the timeline, so the ruler can be hooked up only now. The lambda
    // copies the pointer and doesn't depend on this object.
    playbackBar_->followTimeline([timeline = timeline_] { return editorTimelineRuler(timeline); });
}

void EditorContent::keyPressEvent(QKeyEvent* event)
{
    switch (undoRedoKey(event->key(), event->modifiers())) {
    case UndoRedoKey::none:
        // The base class ignores the event, so the parent widget gets its turn.
        QWidget::keyPressEvent(event);
        return;
    case UndoRedoKey::undo:
        viewModel_.undo();
        break;
    case UndoRedoKey::redo:
        viewModel_.redo();
        break;
    }
    // Held with Ctrl the key is ours, even with nothing to undo.
    event->accept();
}

} // namespace tavren
