#include "ui/editor/EditorSlots.h"

#include "ui/editor/EditorPictures.h"
#include "ui/editor/sidebar/EditorSidebarView.h"

namespace tavren {

QWidget* makeEditorSidebar(EditorViewModel& viewModel, QWidget* parent)
{
    SidebarServices services;
    // The sidebar reports and plays click sounds through the same services as its project.
    services.analytics = viewModel.services().analytics;
    services.sounds = viewModel.services().sounds;
    // Its thumbnails and picture box read through the preview's pictures.
    services.images = &editorPictures(viewModel);
    return new EditorSidebarView(viewModel, std::move(services), parent);
}

} // namespace tavren
