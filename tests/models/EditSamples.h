#pragma once
// Edit states for the snapshot, history and document tests: every field away from its
// default, and a number that tells snapshots apart.

#include "models/EditorStateSnapshot.h"

#include <cstdint>

namespace tavren::test {

// The same number always gives the same ids, so samples built apart compare equal.
inline Uuid sampleId(int number, std::uint8_t index)
{
    Uuid id;
    id.bytes[0] = index;
    id.bytes[12] = static_cast<std::uint8_t>(number >> 24);
    id.bytes[13] = static_cast<std::uint8_t>(number >> 16);
    id.bytes[14] = static_cast<std::uint8_t>(number >> 8);
    id.bytes[15] = static_cast<std::uint8_t>(number);
    return id;
}

inline EditorStateSnapshot sampleSnapshot(int number)
{
    EditorStateSnapshot snapshot;
    snapshot.cursorSettings.size = number;
    snapshot.cursorSettings.clickSound = ClickSound::mxMaster;
    snapshot.cameraSettings.customPositionX = 0.25;
    snapshot.cameraSettings.customPositionY = 0.75;
    snapshot.backgroundSettings.backgroundType = BackgroundType::gradient;
    snapshot.backgroundSettings.shadow.angle = 45.0;
    snapshot.animationSettings.cursorAnimationStyle = CursorAnimationStyle::rapid;
    snapshot.zoomSettings.isEnabled = false;
    snapshot.keyboardSettings.showShortcuts = true;
    snapshot.zoomKeyframes = {{sampleId(number, 1), 1.0, 2.5, 2.3, false}, {sampleId(number, 2), 4.0, 6.0, 1.5, true}};
    snapshot.videoSegments = {{sampleId(number, 3), 0.0, 3.0, SegmentSpeed::x1_2, true, 0.35F, false},
                              {sampleId(number, 4), 3.0, 9.5, SegmentSpeed::x2, false, 1.0F, true}};
    snapshot.outputAspectRatio = OutputAspectRatio::vertical9x16;
    snapshot.playbackRate = 1.2F;
    snapshot.isMicrophoneMuted = true;
    return snapshot;
}

// Which sample a snapshot is.
inline int sampleNumber(const EditorStateSnapshot& snapshot) { return static_cast<int>(snapshot.cursorSettings.size); }

} // namespace tavren::test
