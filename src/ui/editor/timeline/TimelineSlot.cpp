#include "ui/editor/EditorSlots.h"
#include "ui/editor/timeline/EditorTimelineView.h"

namespace tavren {

QWidget* makeEditorTimeline(EditorViewModel& viewModel, QWidget* parent)
{
    return new EditorTimelineView(viewModel, parent);
}

} // namespace tavren
