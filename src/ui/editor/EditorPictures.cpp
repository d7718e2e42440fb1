/*
 * Finds the view model's picture cache among its direct children by object name, or creates it
 * there, so no separate pointer has to be stored.
 */
#include "ui/editor/EditorPictures.h"

#include "editor/EditorViewModel.h"
#include "rendering/ImageFileCache.h"

namespace tavren {

ImageFileCache& editorPictures(EditorViewModel& viewModel)
{
    static const QString name = QStringLiteral("editorPictures");
    if (auto* found = viewModel.findChild<ImageFileCache*>(name, Qt::FindDirectChildrenOnly)) {
        return *found;
    }
    auto* pictures = new ImageFileCache(&viewModel);
    pictures->setObjectName(name);
    return *pictures;
}

} // namespace tavren
