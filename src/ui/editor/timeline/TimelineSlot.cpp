/*
 * Builds the timeline widget and reads its playhead ruler back through a plain QWidget pointer;
 * null or another widget type yields a default TimeRuler.
 */
#include "ui/editor/EditorSlots.h"
#include "ui/editor/timeline/EditorTimelineView.h"

namespace tavren {

QWidget* makeEditorTimeline(EditorViewModel& viewModel, QWidget* parent)
{
    return new EditorTimelineView(viewModel, parent);
}

TimeRuler editorTimelineRuler(QWidget* timeline)
{
    auto* view = qobject_cast<EditorTimelineView*>(timeline);
    return view ? view->controller().playheadRuler() : TimeRuler{};
}

} // namespace tavren
