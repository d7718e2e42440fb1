#pragma once
// The edit fields that an undo snapshot and the edit document share, in declaration
// order. Both records name the fields alike, so one table serves either of them.

#include "models/RecordFields.h"

#include <tuple>

namespace tavren {

template <typename Record>
constexpr auto editFields()
{
    return std::tuple{
        Field{"cursorSettings", &Record::cursorSettings},
        Field{"cameraSettings", &Record::cameraSettings},
        Field{"backgroundSettings", &Record::backgroundSettings},
        Field{"animationSettings", &Record::animationSettings},
        Field{"zoomSettings", &Record::zoomSettings},
        Field{"keyboardSettings", &Record::keyboardSettings},
        Field{"zoomKeyframes", &Record::zoomKeyframes},
        Field{"videoSegments", &Record::videoSegments},
        Field{"outputAspectRatio", &Record::outputAspectRatio},
        Field{"playbackRate", &Record::playbackRate},
        Field{"isMicrophoneMuted", &Record::isMicrophoneMuted},
    };
}

} // namespace tavren
