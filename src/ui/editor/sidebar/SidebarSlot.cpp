#include "ui/editor/EditorSlots.h"

#include <QWidget>

namespace tavren {

QWidget* makeEditorSidebar(EditorViewModel&, QWidget* parent)
{
    return new QWidget(parent);
}

} // namespace tavren
