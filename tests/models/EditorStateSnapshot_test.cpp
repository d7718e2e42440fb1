/*
 * Checks that an EditorStateSnapshot survives being read from JSON, written back and compared.
 * Text goes through readText, which parses it and hands the result to fromJson. Missing or null
 * members are expected to take their defaults, while a present member of the wrong kind or range
 * must make the whole read throw FormatError. The writing and equality tests start from
 * sampleSnapshot and rely on the same argument giving equal snapshots.
 */
#include "models/EditorStateSnapshot.h"
#include "models/EditSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tavren;
using test::sampleSnapshot;

namespace {

EditorStateSnapshot readText(const std::string& text) { return EditorStateSnapshot::fromJson(json::parse(text)); }

TEST(EditorStateSnapshot, EmptyObjectReadsAsTheDefaultSnapshot)
{
    const EditorStateSnapshot snapshot = readText("{}");
    EXPECT_EQ(snapshot, EditorStateSnapshot{});
    EXPECT_EQ(snapshot.cursorSettings, CursorSettings{});
    EXPECT_EQ(snapshot.backgroundSettings, BackgroundSettings{});
    // The comparison with a default-built snapshot holds whatever the defaults are. These checks
    // pin the values themselves, so a changed default shows up here.
    EXPECT_TRUE(snapshot.zoomKeyframes.empty());
    EXPECT_TRUE(snapshot.videoSegments.empty());
    EXPECT_EQ(snapshot.outputAspectRatio, OutputAspectRatio::automatic);
    EXPECT_EQ(snapshot.playbackRate, 1.0F);
    EXPECT_FALSE(snapshot.isMicrophoneMuted);

    // Null members count as missing; partial settings objects are completed by their records.
    const EditorStateSnapshot partial = readText(
        R"({"zoomKeyframes": null, "playbackRate": null, "cursorSettings": {"size": 3}, "unknown": 1})");
    EXPECT_EQ(partial.cursorSettings.size, 3.0);
    EXPECT_EQ(partial.cursorSettings.hideDelay, CursorSettings{}.hideDelay);
    EXPECT_EQ(partial.playbackRate, 1.0F);
}

TEST(EditorStateSnapshot, WrittenAndReadBackEqualWithSingleSpeedInShortForm)
{
    const EditorStateSnapshot snapshot = sampleSnapshot(3);
    const std::string text = json::dumpCompact(snapshot.toJson());
    // Widened to double, 1.2F prints as 1.2000000476837158. The comma in the searched text makes
    // sure that the number ends right after 1.2.
    EXPECT_NE(text.find(R"("playbackRate":1.2,)"), std::string::npos) << text;
    EXPECT_EQ(snapshot.toJson().size(), 11U);
    EXPECT_EQ(readText(text), snapshot);
    EXPECT_EQ(readText(json::dumpPretty(EditorStateSnapshot{}.toJson())), EditorStateSnapshot{});
}

TEST(EditorStateSnapshot, AnyFaultInsideFailsTheWholeSnapshot)
{
    // Each document is well-formed JSON, so the refusal has to come from reading the members. For
    // example, 1e39 fits a double but exceeds the largest float, about 3.4e38, and "auto" differs
    // from the accepted "Auto" only in case.
    const char* const documents[] = {
        // A zoom frame without its start fails the list and so the snapshot.
        R"({"zoomKeyframes": [{"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "endTime": 4}]})",
        R"({"zoomKeyframes": {}})",
        R"({"videoSegments": [{"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "startTime": 0, "endTime": 1, "speed": 1.5}]})",
        R"({"outputAspectRatio": "auto"})",
        R"({"outputAspectRatio": 0})",
        R"({"playbackRate": "1"})",
        R"({"playbackRate": 1e39})",
        R"({"isMicrophoneMuted": 0})",
        R"({"cursorSettings": 1})",
        R"({"keyboardSettings": {"labelScale": "big"}})",
        R"({"backgroundSettings": {"shadow": {"angle": true}}})",
        R"([])",
    };
    for (const char* document : documents) {
        EXPECT_THROW(readText(document), FormatError) << document;
    }
}

TEST(EditorStateSnapshot, EqualityComparesEveryFieldAndListOrder)
{
    const EditorStateSnapshot base = sampleSnapshot(1);
    EXPECT_EQ(sampleSnapshot(1), base); // built apart from the same values
    // Each change must really alter the sample's value, or its check below fails. It runs on a
    // fresh copy of base, so changes do not add up.
    const std::function<void(EditorStateSnapshot&)> changes[] = {
        [](auto& s) { s.cursorSettings.rotation = 5; },
        [](auto& s) { s.cameraSettings.customPositionX.reset(); },
        [](auto& s) { s.backgroundSettings.shadow.blur = 1; },
        [](auto& s) { s.animationSettings.screenAnimationStyle = ScreenAnimationStyle::smooth; },
        [](auto& s) { s.zoomSettings.zoomLevel = 3; },
        [](auto& s) { s.keyboardSettings.labelScale = 2; },
        [](auto& s) {
            // Taken as a copy because the next line overwrites slot 0. The same frames in another
            // order must count as a difference.
            const ZoomKeyframe first = s.zoomKeyframes[0];
            s.zoomKeyframes.set(0, s.zoomKeyframes[1]);
            s.zoomKeyframes.set(1, first);
        },
        [](auto& s) { s.zoomKeyframes.pop_back(); },
        [](auto& s) {
            VideoSegment slice = s.videoSegments[1];
            slice.id = test::sampleId(9, 9);
            s.videoSegments.set(1, slice);
        },
        [](auto& s) { s.outputAspectRatio = OutputAspectRatio::automatic; },
        [](auto& s) { s.playbackRate = 1.0F; },
        [](auto& s) { s.isMicrophoneMuted = false; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        EditorStateSnapshot changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
    }

    // A level changed and changed back keeps the frame, and so the snapshot, equal.
    EditorStateSnapshot restored = base;
    ZoomKeyframe frame = base.zoomKeyframes[0];
    frame.zoomLevel = 4.0;
    restored.zoomKeyframes.set(0, frame);
    // The old level comes from base, since restored already holds 4.0 at this point.
    frame.zoomLevel = base.zoomKeyframes[0].zoomLevel;
    restored.zoomKeyframes.set(0, frame);
    EXPECT_EQ(restored, base);

    // A NaN speed equals nothing, not even the same snapshot.
    EditorStateSnapshot odd = base;
    odd.playbackRate = std::nanf("");
    // Comparing an object with itself means equality may not take a shortcut for identical
    // addresses.
    EXPECT_NE(odd, odd);
}

} // namespace
