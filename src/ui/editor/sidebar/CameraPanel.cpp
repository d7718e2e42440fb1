/*
 * Builds the camera panel, or a single message when the project has no camera recording. Position,
 * size, shape and crop are separate controls over one camera record, and some depend on each
 * other: a custom position unmarks the corners, and face following changes the crop zoom's range
 * and hides the focus sliders. These dependencies are read from the settings when the list is
 * built, so the panel must be built again after such a change.
 */
#include "models/AnalyticsService.h"
#include "ui/editor/sidebar/PanelBuilders.h"

namespace tavren {

using namespace panels;

namespace {

// Both coordinates must be set. With only one of them the camera counts as standing in its corner,
// and that corner is marked.
bool hasCustomPosition(const CameraSettings& settings)
{
    return settings.customPositionX && settings.customPositionY;
}

ChoiceRow positionRow(const CameraSettings& settings)
{
    ChoiceRow row{{}, ChoiceLook::option, {}, false, false};
    for (CameraPosition position :
         {CameraPosition::topLeft, CameraPosition::topRight, CameraPosition::bottomLeft, CameraPosition::bottomRight}) {
        const std::string label(enumToText(position));
        // A custom position takes precedence over the stored corner. The corner stays stored but
        // unmarked, and clicking it still works because the handler clears the custom coordinates.
        row.choices.push_back(Choice{label, {}, settings.position == position && !hasCustomPosition(settings),
                                     [position](EditorViewModel& m) {
                                         // Two writes, as the overlay's listeners expect: the
                                         // custom place goes first, then the corner is set.
                                         editRecord(m, cameraRecord, [](CameraSettings& s) {
                                             s.customPositionX.reset();
                                             s.customPositionY.reset();
                                         });
                                         editRecord(m, cameraRecord, [&](CameraSettings& s) { s.position = position; });
                                     },
                                     usage(std::string(AnalyticsEvent::cameraPositionChanged), "position", label), {}});
    }
    return row;
}

ChoiceRow shapeRow(const CameraSettings& settings)
{
    ChoiceRow row{"Shape", ChoiceLook::option, {}, false, false};
    for (const auto& entry : EnumCases<CameraShape>::cases) {
        const CameraShape shape = entry.value;
        const std::string label(entry.text);
        row.choices.push_back(Choice{label, {}, settings.shape == shape,
                                     [shape](EditorViewModel& m) {
                                         editRecord(m, cameraRecord, [&](CameraSettings& s) { s.shape = shape; });
                                     },
                                     usage(std::string(AnalyticsEvent::cameraShapeChanged), "shape", label), {}});
    }
    return row;
}

} // namespace

std::vector<PanelItem> cameraPanel(const EditorViewModel& model)
{
    std::vector<PanelItem> items{title("Camera")};
    // Leaves before any control is made, so a project without a camera offers nothing that edits
    // the camera record.
    if (!model.project().hasCameraRecording) {
        items.push_back(text("No camera recording in this project", TextLook::message));
        return items;
    }
    const CameraSettings& settings = model.document().value().cameraSettings;
    items.push_back(item(toggle("Hide Camera", cameraRecord, &CameraSettings::isHidden, [](bool hidden) {
        return std::optional(usage(std::string(AnalyticsEvent::cameraVisibilityToggled), "is_hidden",
                                   signalValue(hidden)));
    })));
    items.push_back(item(TextItem{"Position", TextLook::label, hasCustomPosition(settings) ? "Custom" : ""}));
    items.push_back(text("Drag the camera in the preview to position it anywhere", TextLook::hint, 8));
    items.push_back(item(positionRow(settings), 8));
    // The slider works in its own units from 10 to 100, while the record keeps the camera size.
    // Reading and writing pass through a pair of conversions that must remain inverses of each
    // other, or the handle would jump after a drag.
    SliderControl size{"Size",
                       10,
                       100,
                       std::nullopt,
                       [](const EditorViewModel& m) { return cameraSizeToSlider(readRecord(m, cameraRecord).size); },
                       [](EditorViewModel& m, double shown) {
                           editRecord(m, cameraRecord, [&](CameraSettings& s) { s.size = sliderToCameraSize(shown); });
                       },
                       // Where the handle stands, as the padding reads: the smallest camera is
                       // not a tenth of anything.
                       [](double shown) { return shareText(shown, 10, 100); }};
    items.push_back(item(std::move(size)));
    items.push_back(item(slider("Roundness", cameraRecord, &CameraSettings::roundness, 0, 50, std::nullopt,
                                [](double v) { return roundnessText(v); })));
    items.push_back(item(shapeRow(settings)));
    items.push_back(item(toggle("Mirror Horizontally", cameraRecord, &CameraSettings::mirrorHorizontally)));
    ToggleControl follow = toggle("Keep Face Centered", cameraRecord, &CameraSettings::followsFace);
    // Replaces the plain write of the toggle, because following needs room to move the crop.
    // Turning it on at zoom 1.2 raises the zoom to 2.0, while 1.8 is kept. Turning it off leaves
    // the zoom alone.
    follow.write = [](EditorViewModel& m, bool on) {
        editRecord(m, cameraRecord, [&](CameraSettings& s) {
            s.followsFace = on;
            if (on && s.cropZoom < 1.5) {
                s.cropZoom = 2.0;
            }
        });
    };
    items.push_back(item(std::move(follow)));
    if (settings.followsFace) {
        // The search is tested first, so a missing track is reported as no face only once the
        // search has ended. When a track exists, no note appears.
        if (model.faceTracking().isFinding()) {
            items.push_back(text("Finding your face…", TextLook::note));
        } else if (!model.faceTracking().track()) {
            items.push_back(text("No face found in the camera recording.", TextLook::note));
        }
    }
    const bool follows = settings.followsFace;
    // While following, the slider starts at 1.5, the same limit the toggle's write uses, and
    // resets to 2.0. The two places must change together, or the stored zoom could lie below the
    // slider's range.
    items.push_back(item(slider("Crop Zoom", cameraRecord, &CameraSettings::cropZoom, follows ? 1.5 : 1.0, 3.0,
                                follows ? 2.0 : 1.0, decimalUnit("x"))));
    // The manual focus matters only when something is cropped and the face does not steer the
    // crop. At zoom 1.0 the whole picture is visible and there is nothing to shift.
    if (settings.cropZoom > 1.0 && !follows) {
        items.push_back(item(slider("Crop Focus X", cameraRecord, &CameraSettings::cropFocusX, 0, 1, 0.5,
                                    wholePercent())));
        items.push_back(item(slider("Crop Focus Y", cameraRecord, &CameraSettings::cropFocusY, 0, 1, 0.5,
                                    wholePercent())));
    }
    return items;
}

} // namespace tavren
