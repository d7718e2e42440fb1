/*
 * Computes a window rectangle that fits a screen area and a title from a project folder, without
 * touching a window.
 */
#include "ui/editor/EditorWindowGeometry.h"

#include <algorithm>

namespace tavren {

QRect fitWindowToScreen(const QRect& frame, const std::optional<QRect>& availableArea)
{
    if (!availableArea) {
        return frame;
    }
    // Sides only shrink: 1500 x 1000 on a 1366 x 728 area gives 1366 x 728. A frame that already
    // fits keeps its size but is still centred.
    const QSize size(std::min(frame.width(), availableArea->width()), std::min(frame.height(), availableArea->height()));
    QRect fitted(QPoint(0, 0), size);
    fitted.moveCenter(availableArea->center());
    return fitted;
}

QString editorWindowTitle(const std::optional<std::filesystem::path>& projectFolder)
{
    const QString application = QStringLiteral("Tavren");
    if (!projectFolder) {
        return application;
    }
    // "name.tavren/" names the same folder as "name.tavren".
    const std::filesystem::path folder =
        projectFolder->has_filename() ? *projectFolder : projectFolder->parent_path();
    std::filesystem::path name = folder.filename();
    // Only the last extension goes: "demo.v2.tavren" is titled "demo.v2".
    if (name.extension() == ".tavren" && !name.stem().empty()) {
        name = name.stem();
    }
    // A root such as "/" has no filename even after the trim.
    if (name.empty()) {
        return application;
    }
    return QString::fromStdString(name.string()) + QStringLiteral(" — ") + application;
}

} // namespace tavren
