#pragma once
// The places in the editor window that other parts of the editor fill: the settings sidebar
// at the right of the preview and the timeline at the bottom. Each is made once per opened
// project with that project's view model, and deleted when the project closes.

class QWidget;

namespace tavren {

class EditorViewModel;
struct TimeRuler;

// Shown 380 wide at the right of the preview, as tall as the preview row.
QWidget* makeEditorSidebar(EditorViewModel& viewModel, QWidget* parent);
// Shown under the playback bar across the whole width, at its own height.
QWidget* makeEditorTimeline(EditorViewModel& viewModel, QWidget* parent);
// The axis the playhead stands on in a timeline made above, as it is laid out now.
TimeRuler editorTimelineRuler(QWidget* timeline);

} // namespace tavren
