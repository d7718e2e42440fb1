#pragma once
// Everything one undo step puts back: the settings records, the zoom frames, the slices,
// the aspect ratio, the playback speed and the global microphone mute. An independent
// value: what it shares with the editor or other snapshots is copied before anyone
// writes it, so a snapshot taken before an edit still describes the state before it.
// Selection, playhead and players are not part of it.

#include "models/BackgroundSettings.h"
#include "models/EditorSettings.h"
#include "models/OutputAspectRatio.h"
#include "models/RecordFields.h"
#include "models/SharedList.h"
#include "models/VideoSegment.h"
#include "models/ZoomKeyframe.h"
#include "platform/JsonReader.h"
#include "platform/StrictJson.h"

#include <tuple>
#include <vector>

namespace tavren {

struct EditorStateSnapshot {
    CursorSettings cursorSettings;
    CameraSettings cameraSettings;
    BackgroundSettings backgroundSettings;
    AnimationSettings animationSettings;
    ZoomSettings zoomSettings;
    KeyboardSettings keyboardSettings;
    // Shared with the editor and the other snapshots until written.
    SharedList<ZoomKeyframe> zoomKeyframes; // list order, not time order
    SharedList<VideoSegment> videoSegments;
    OutputAspectRatio outputAspectRatio = OutputAspectRatio::automatic;
    float playbackRate = 1.0F; // the preview's playback speed
    bool isMicrophoneMuted = false;

    // Every member with the key it is stored under, in declaration order. Reading, writing
    // and comparing the document and announcing its changes all go by this list: a new
    // member needs its line here and nowhere else.
    static constexpr auto fields()
    {
        return std::tuple{
            Field{"cursorSettings", &EditorStateSnapshot::cursorSettings},
            Field{"cameraSettings", &EditorStateSnapshot::cameraSettings},
            Field{"backgroundSettings", &EditorStateSnapshot::backgroundSettings},
            Field{"animationSettings", &EditorStateSnapshot::animationSettings},
            Field{"zoomSettings", &EditorStateSnapshot::zoomSettings},
            Field{"keyboardSettings", &EditorStateSnapshot::keyboardSettings},
            Field{"zoomKeyframes", &EditorStateSnapshot::zoomKeyframes},
            Field{"videoSegments", &EditorStateSnapshot::videoSegments},
            Field{"outputAspectRatio", &EditorStateSnapshot::outputAspectRatio},
            Field{"playbackRate", &EditorStateSnapshot::playbackRate},
            Field{"isMicrophoneMuted", &EditorStateSnapshot::isMicrophoneMuted},
        };
    }

    // Every key is optional ({} is the default snapshot); throws FormatError for a value
    // of the wrong type or an unknown option text anywhere inside.
    static EditorStateSnapshot fromJson(const Json& value);
    // The same, straight from the text: the snapshot that starts where `reader` stands.
    static EditorStateSnapshot read(JsonReader& reader);
    Json toJson() const;

    // Lists compare element by element in order; a NaN playback rate equals nothing.
    bool operator==(const EditorStateSnapshot&) const = default;
};

} // namespace tavren
