#include "ui/editor/EditorWindowGeometry.h"

#include <algorithm>

namespace tavren {

QRect fitWindowToScreen(const QRect& frame, const std::optional<QRect>& availableArea)
{
    if (!availableArea) {
        return frame;
    }
    const QSize size(std::min(frame.width(), availableArea->width()), std::min(frame.height(), availableArea->height()));
    QRect fitted(QPoint(0, 0), size);
    fitted.moveCenter(availableArea->center());
    return fitted;
}

} // namespace tavren
