#include "ui/editor/EditorSlots.h"

#include <QWidget>

namespace tavren {

QWidget* makeEditorTimeline(EditorViewModel&, QWidget* parent)
{
    auto* timeline = new QWidget(parent);
    timeline->setMinimumHeight(160);
    return timeline;
}

} // namespace tavren
