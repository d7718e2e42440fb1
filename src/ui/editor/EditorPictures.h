#pragma once
// The pictures of one opened project's backgrounds (the built-in wallpapers, the user's
// picture file and the sidebar's thumbnails), read off the main thread and kept by path,
// size and modification time. The preview and the sidebar share it, so a picture is read
// once for both and each hears when it arrives. Main thread only.

namespace tavren {

class EditorViewModel;
class ImageFileCache;

// The cache of `viewModel`'s project, made on first use; it lives as long as the view model.
ImageFileCache& editorPictures(EditorViewModel& viewModel);

} // namespace tavren
