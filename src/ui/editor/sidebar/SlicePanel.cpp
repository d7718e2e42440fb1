/*
 * Builds the sidebar's contents for a selected slice or a selected zoom frame as a list of items.
 * Both functions start with a close button, stop at a short message when nothing is selected, and
 * otherwise capture the selection's id in the callbacks of their controls. Callbacks that take the
 * view model read or write it by that id, while those that take SidebarEditing can also close the
 * selection and commit.
 */
#include "models/SegmentSpeed.h"
#include "ui/editor/sidebar/PanelBuilders.h"
#include "ui/editor/sidebar/SidebarEditing.h"

namespace tavren {

using namespace panels;

std::vector<PanelItem> slicePanel(const EditorViewModel& model)
{
    std::vector<PanelItem> items{item(ButtonControl{"Close Slice editor", "arrow.left", ButtonLook::back, true,
                                                    [](SidebarEditing& editing) { editing.closeSelection(); }})};
    const std::optional<VideoSegment> segment = model.selectedSegment();
    if (!segment) {
        items.push_back(text("No slice selected", TextLook::message));
        return items;
    }
    // The callbacks hold the id, not the segment, so an edit names the slice this panel was built
    // for even if the selection has moved on since.
    const Uuid id = segment->id;
    items.push_back(title("Slice Settings"));
    // The view model sends the speed's usage signal itself.
    ChoiceRow speeds{"Speed", ChoiceLook::speed, {}, false, false};
    for (const SegmentSpeedCase& entry : segmentSpeedCases) {
        const SegmentSpeed speed = entry.speed;
        // The chosen mark is worked out here, when the list is built, unlike the toggles below,
        // which ask the model whenever they are read.
        speeds.choices.push_back(Choice{speedLabel(speed), {}, segment->speed == speed,
                                        [id, speed](EditorViewModel& m) { m.setSegmentSpeed(id, speed); },
                                        std::nullopt, {}});
    }
    items.push_back(item(std::move(speeds)));
    items.push_back(item(ToggleControl{"Hide Cursor",
                                       [id](const EditorViewModel& m) {
                                           const auto s = m.selectedSegment();
                                           // With no selection, or with another slice selected,
                                           // the switch reads as off instead of showing that other
                                           // slice's flag.
                                           return s && s->id == id && s->hideCursor;
                                       },
                                       [id](EditorViewModel& m, bool on) { m.setSegmentHideCursor(id, on); }}));
    // The mute switch and the volume slider are left out entirely when the project has no
    // microphone recording.
    if (model.project().hasMicrophoneRecording) {
        items.push_back(item(DividerItem{}));
        items.push_back(item(ToggleControl{"Mute Microphone in Clip",
                                           [id](const EditorViewModel& m) {
                                               const auto s = m.selectedSegment();
                                               return s && s->id == id && s->microphoneMuted;
                                           },
                                           [id](EditorViewModel& m, bool on) { m.setSegmentMicrophoneMuted(id, on); }}));
        const bool muted = segment->microphoneMuted;
        // A copy is taken because the text callback may run after this function has returned, when
        // the local optional is gone.
        const VideoSegment shown = *segment;
        // The slider works in percent while the segment stores a fraction in single precision: a
        // stored 0.5 shows at 50, and dragging to 75 stores 0.75. If the slice is no longer the
        // selected one, the slider reads 0.
        SliderControl volume{"Microphone Volume",
                             0,
                             100,
                             std::nullopt,
                             [id](const EditorViewModel& m) {
                                 const auto s = m.selectedSegment();
                                 return s && s->id == id ? static_cast<double>(s->microphoneVolume) * 100 : 0.0;
                             },
                             [id](EditorViewModel& m, double v) {
                                 m.setSegmentMicrophoneVolume(id, static_cast<float>(v / 100));
                             },
                             [shown](double) { return sliceVolumeText(shown); },
                             !muted};
        items.push_back(item(std::move(volume)));
    }
    items.push_back(item(DividerItem{}));
    // The last remaining slice cannot be removed: with one slice the button is disabled, with two
    // or more it is enabled.
    const bool removable = model.videoSegments().size() >= 2;
    items.push_back(item(ButtonControl{"Remove slice", "trash", ButtonLook::destructive, removable,
                                       [id](SidebarEditing& editing) {
                                           // The slice is deleted by the captured id, so the
                                           // deletion does not depend on the selection, which is
                                           // closed next. The commit comes last, after both
                                           // changes.
                                           editing.model().deleteSegment(id);
                                           editing.closeSelection();
                                           editing.commit();
                                       }},
                         16));
    return items;
}

std::vector<PanelItem> zoomFramePanel(const EditorViewModel& model)
{
    std::vector<PanelItem> items{item(ButtonControl{"Close Zoom editor", "arrow.left", ButtonLook::back, true,
                                                    [](SidebarEditing& editing) { editing.closeSelection(); }})};
    const std::optional<ZoomKeyframe> frame = model.selectedZoomKeyframe();
    if (!frame) {
        items.push_back(text("No zoom frame selected", TextLook::message));
        return items;
    }
    const Uuid id = frame->id;
    items.push_back(title("Zoom level"));
    items.push_back(text("How close to zoom on the cursor during this zoom phase", TextLook::note));
    // The slider runs from 1 to 4 and takes its default from a freshly constructed keyframe, so a
    // change to the model's default carries over here.
    SliderControl level{"",
                        1.0,
                        4.0,
                        ZoomKeyframe{}.zoomLevel,
                        [id](const EditorViewModel& m) {
                            const auto f = m.selectedZoomKeyframe();
                            // The 1.5 is only a stand-by reading for when this frame is no longer
                            // the selected one; nothing is written to the model.
                            return f && f->id == id ? f->zoomLevel : 1.5;
                        },
                        [id](EditorViewModel& m, double v) { m.setZoomKeyframeLevel(id, v); },
                        [](double v) {
                            // A temporary keyframe carries the slider's value, so the wording
                            // comes from zoomLabel and follows the value passed in, not the stored
                            // one.
                            ZoomKeyframe shown;
                            shown.zoomLevel = v;
                            return shown.zoomLabel();
                        }};
    level.textBelow = true;
    items.push_back(item(std::move(level)));
    items.push_back(item(ButtonControl{"Apply zoom level to all other zooms", "plus.square", ButtonLook::wideWhite, true,
                                       [id](SidebarEditing& editing) {
                                           // This frame's id names the source of the level; the
                                           // commit follows once the other keyframes have been
                                           // changed.
                                           editing.model().applyZoomLevelToAllKeyframes(id);
                                           editing.commit();
                                       }}));
    items.push_back(item(DividerItem{}));
    // The toggle flips the stored flag; the value the switch reports is not used.
    items.push_back(item(ToggleControl{"Disable Zoom",
                                       [id](const EditorViewModel& m) {
                                           const auto f = m.selectedZoomKeyframe();
                                           return f && f->id == id && f->isDisabled;
                                       },
                                       [id](EditorViewModel& m, bool) { m.toggleZoomKeyframeDisabled(id); }}));
    items.push_back(item(ButtonControl{"Delete zoom", "trash", ButtonLook::destructive, true,
                                       [id](SidebarEditing& editing) {
                                           // Same order as for removing a slice: delete by id,
                                           // close the selection, then commit. There is no minimum
                                           // count here, so the button is enabled even for the
                                           // only zoom frame.
                                           editing.model().deleteZoomKeyframe(id);
                                           editing.closeSelection();
                                           editing.commit();
                                       }},
                         16));
    return items;
}

} // namespace tavren
