/*
 * Drives a project document through edits, undo and redo, loading and storing, and checks after
 * each step what it shows, which parts it announces and how many steps remain each way. An edit or
 * a shown value appears at once but becomes an undo step only when committed; undo and redo move
 * between committed values and drop whatever wasn't committed. Numbered sample snapshots stand in
 * for real projects, so a test can name the value it expects by its number. Several tests also
 * compare shared pointers and chunk addresses, because history is meant to share unchanged data
 * instead of copying it.
 */
#include "editor/ProjectDocument.h"
#include "models/EditSamples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tavren;
using test::sampleId;
using test::sampleNumber;
using test::sampleSnapshot;

namespace {

using Part = DocumentPart;

// Every announcement of a document, in order.
struct Announcements {
    std::vector<DocumentParts> changes;
    int history = 0;

    // Both handlers capture this and nothing disconnects them, so the object must stay where it
    // is, neither copied nor moved, for as long as the document can still emit.
    explicit Announcements(ProjectDocument& document)
    {
        QObject::connect(&document, &ProjectDocument::changed, [this](DocumentParts parts) { changes.push_back(parts); });
        QObject::connect(&document, &ProjectDocument::historyChanged, [this] { ++history; });
    }
    // Hands over the changes and leaves the list empty, so each call covers only what was
    // announced since the last one.
    std::vector<DocumentParts> take() { return std::exchange(changes, {}); }
};

// Names the parts in one fixed order, whatever order they were combined in, so two equal sets give
// the same text: aspect and audio become "aspect audio". It lets a failed check print words
// instead of bits.
std::string describe(DocumentParts parts)
{
    std::string text;
    for (const auto& [part, name] : {std::pair{Part::look, "look"}, std::pair{Part::slices, "slices"},
                                     std::pair{Part::zoom, "zoom"}, std::pair{Part::aspect, "aspect"},
                                     std::pair{Part::audio, "audio"}}) {
        if (parts.has(part)) {
            text += text.empty() ? name : std::string(" ") + name;
        }
    }
    return text.empty() ? "nothing" : text;
}

// An edit reports its parts twice, as the return value and in the signal, and the two must agree.
// Settings are grouped by what they affect: zoom settings and zoom frames are both zoom, and the
// preview speed counts as audio.
TEST(ProjectDocument, EachEditAnnouncesOnceTheOnePartItChanged)
{
    using Edit = std::function<DocumentParts(ProjectDocument&)>;
    const VideoSegment slice{sampleId(1, 1), 0.0, 4.0};
    const ZoomKeyframe frame{sampleId(1, 2), 1.0, 2.0, 2.0, false};
    struct Case {
        const char* name;
        Edit edit;
        DocumentParts announced; // empty: the write changed nothing, and nothing is announced
    };
    // Two fields written in a single edit give one announcement holding both parts, not two. The
    // last three cases write equal values or nothing at all and must stay quiet, which shows that
    // the parts come from comparing values and not from the call having been made.
    const std::vector<Case> cases = {
        {"pointer size", [](auto& d) { CursorSettings s; s.size = 2; return d.set(&EditorStateSnapshot::cursorSettings, s); }, Part::look},
        {"camera", [](auto& d) { CameraSettings s; s.cropZoom = 2; return d.set(&EditorStateSnapshot::cameraSettings, s); }, Part::look},
        {"background padding", [](auto& d) { return d.edit([](auto& v) { v.backgroundSettings.padding += 10; }); }, Part::look},
        {"animation", [](auto& d) { AnimationSettings s; s.cursorAnimationStyle = CursorAnimationStyle::rapid; return d.set(&EditorStateSnapshot::animationSettings, s); }, Part::look},
        {"shortcuts", [](auto& d) { return d.edit([](auto& v) { v.keyboardSettings.showShortcuts = !v.keyboardSettings.showShortcuts; }); }, Part::look},
        {"slices", [&](auto& d) { return d.set(&EditorStateSnapshot::videoSegments, SharedList<VideoSegment>{slice}); }, Part::slices},
        {"zoom settings", [](auto& d) { return d.edit([](auto& v) { v.zoomSettings.isEnabled = !v.zoomSettings.isEnabled; }); }, Part::zoom},
        {"zoom frames", [&](auto& d) { return d.set(&EditorStateSnapshot::zoomKeyframes, SharedList<ZoomKeyframe>{frame}); }, Part::zoom},
        {"aspect", [](auto& d) { return d.set(&EditorStateSnapshot::outputAspectRatio, OutputAspectRatio::square1x1); }, Part::aspect},
        {"microphone", [](auto& d) { return d.set(&EditorStateSnapshot::isMicrophoneMuted, true); }, Part::audio},
        {"preview speed", [](auto& d) { return d.set(&EditorStateSnapshot::playbackRate, 2.0F); }, Part::audio},
        {"two parts at once", [](auto& d) { return d.edit([](auto& v) { v.isMicrophoneMuted = true; v.outputAspectRatio = OutputAspectRatio::wide16x9; }); }, Part::aspect | Part::audio},
        {"the same pointer settings", [](auto& d) { return d.set(&EditorStateSnapshot::cursorSettings, CursorSettings{}); }, {}},
        {"an equal slice list", [](auto& d) { return d.set(&EditorStateSnapshot::videoSegments, SharedList<VideoSegment>{}); }, {}},
        {"an edit that writes nothing", [](auto& d) { return d.edit([](auto&) {}); }, {}},
    };
    for (const Case& c : cases) {
        ProjectDocument document;
        Announcements heard(document);
        // Holds on to the value from before the edit. The document has to replace its value and
        // not change it in place, or this holder, like the undo history, would see the edit too.
        const ProjectDocument::Value before = document.shared();
        EXPECT_EQ(describe(c.edit(document)), describe(c.announced)) << c.name;
        // A write without effect sends no signal at all, rather than a signal with an empty set.
        const std::vector<DocumentParts> expected =
            c.announced.empty() ? std::vector<DocumentParts>{} : std::vector{c.announced};
        EXPECT_EQ(heard.take(), expected) << c.name;
        EXPECT_EQ(heard.history, 0) << c.name << ": an edit is no undo step";
        EXPECT_EQ(*before, EditorStateSnapshot{}) << c.name << ": the value held before stays whole";
        // Compares pointers: an edit that changes nothing keeps the very same shared value, and a
        // real change makes a new one.
        EXPECT_EQ(document.shared() == before, c.announced.empty()) << c.name;
    }
}

// A history of three committed samples (1, 2, 3), walked through a script of steps; after
// each: the shown sample, what was announced, and the steps left each way.
TEST(ProjectDocument, UndoAndRedoShowCommittedValuesAnnouncingWhatDiffers)
{
    // The counts are those left after the step has run, and the announcements are only the ones
    // that step caused.
    struct Step {
        const char* name;
        std::function<void(ProjectDocument&)> run;
        int shown;
        std::vector<DocumentParts> announced;
        std::size_t undoSteps;
        std::size_t redoSteps;
    };
    // Returning from a sample to the defaults differs in each of the five parts, while two samples
    // differ from each other only in look, slices and zoom.
    const DocumentParts all = Part::look | Part::slices | Part::zoom | Part::aspect | Part::audio;
    const auto show = [](int n) { return [n](ProjectDocument& d) { d.show(sampleSnapshot(n)); }; };
    // The unmuted microphone is never committed, so redo compares the shown value with sample 3
    // and has to announce audio as well. Undoing to 2 and committing 4 throws away the redo to 3
    // and leaves samples 1 and 2 to undo. The defaults read as sample number 1, which is why the
    // last step expects 1.
    const std::vector<Step> script = {
        {"undo", [](auto& d) { d.undo(); }, 2, {Part::look | Part::slices | Part::zoom}, 1, 1},
        {"undo", [](auto& d) { d.undo(); }, 1, {Part::look | Part::slices | Part::zoom}, 0, 2},
        {"undo with nothing left", [](auto& d) { EXPECT_FALSE(d.undo()); }, 1, {}, 0, 2},
        {"redo", [](auto& d) { d.redo(); }, 2, {Part::look | Part::slices | Part::zoom}, 1, 1},
        {"an edit, uncommitted", [](auto& d) { d.set(&EditorStateSnapshot::isMicrophoneMuted, false); }, 2, {Part::audio}, 1, 1},
        {"redo drops the uncommitted edit", [](auto& d) { d.redo(); }, 3, {Part::look | Part::slices | Part::zoom | Part::audio}, 2, 0},
        {"redo with nothing left", [](auto& d) { EXPECT_FALSE(d.redo()); }, 3, {}, 2, 0},
        {"undo, then a new value committed", [&](auto& d) { d.undo(); show(4)(d); d.commit(); }, 4,
         {Part::look | Part::slices | Part::zoom, Part::look | Part::slices | Part::zoom}, 2, 0},
        {"a commit of an unchanged value", [](auto& d) { EXPECT_FALSE(d.commit()); }, 4, {}, 2, 0},
        {"back to the defaults, committed", [](auto& d) { d.show({}); d.commit(); }, 1, {all}, 3, 0},
    };
    ProjectDocument document;
    document.show(sampleSnapshot(1));
    // Makes sample 1 the base of the history, with nothing to undo. Committing 2 and 3 then gives
    // exactly two undo steps.
    document.resetHistory();
    for (int n : {2, 3}) {
        document.show(sampleSnapshot(n));
        EXPECT_TRUE(document.commit());
    }
    // Connected only now, so the announcements made while the history was built aren't counted.
    Announcements heard(document);
    for (const Step& step : script) {
        step.run(document);
        EXPECT_EQ(sampleNumber(document.value()), step.shown) << step.name;
        std::vector<std::string> announced;
        for (DocumentParts parts : heard.take()) {
            announced.push_back(describe(parts));
        }
        std::vector<std::string> expected;
        for (DocumentParts parts : step.announced) {
            expected.push_back(describe(parts));
        }
        EXPECT_EQ(announced, expected) << step.name;
        EXPECT_EQ(document.undoStepCount(), step.undoSteps) << step.name;
        EXPECT_EQ(document.redoStepCount(), step.redoSteps) << step.name;
    }
}

// An undo step is the value committed before: it shares every list it did not change with
// the values around it, so a step costs what its edit changed.
TEST(ProjectDocument, AnUndoStepSharesTheListsItsEditLeftAlone)
{
    ProjectDocument document;
    document.show(sampleSnapshot(1));
    document.resetHistory();
    const ProjectDocument::Value first = document.shared();
    // Touches only the pointer size, so neither list has a reason to be copied.
    document.edit([](EditorStateSnapshot& value) { value.cursorSettings.size = 5; });
    document.commit();
    // shares asks whether both lists use the same storage; comparing contents would also pass for
    // a full copy.
    EXPECT_TRUE(document.value().videoSegments.shares(first->videoSegments));
    EXPECT_TRUE(document.value().zoomKeyframes.shares(first->zoomKeyframes));
    document.undo();
    // Pointer equality again: undo puts back the object that was committed, not a rebuilt equal
    // one.
    EXPECT_EQ(document.shared(), first) << "undo shows the very value committed before";
}

// Editing one slice of a long list copies one chunk of it: the undo steps of many such
// edits hold about one chunk each beyond the list they share.
TEST(ProjectDocument, UndoStepsOfSliceEditsHoldTheChunksTheEditsTouched)
{
    constexpr std::size_t sliceCount = 20'000;
    constexpr std::size_t edits = 30;
    std::vector<VideoSegment> slices(sliceCount);
    for (std::size_t i = 0; i < sliceCount; ++i) {
        slices[i].id = sampleId(static_cast<int>(i), 0);
        slices[i].startTime = static_cast<double>(i);
        slices[i].endTime = static_cast<double>(i) + 1;
    }
    ProjectDocument document;
    EditorStateSnapshot start;
    start.videoSegments = slices;
    document.show(start);
    document.resetHistory();
    for (std::size_t n = 0; n < edits; ++n) {
        // 4099 and 20,000 have no common factor, so the thirty edits land on thirty different
        // slices spread over the list: 0, 4099, 8198 and so on, wrapping to 495 at n = 5.
        const std::size_t index = (n * 4099) % sliceCount;
        VideoSegment slice = document.value().videoSegments[index];
        slice.speed = n % 2 == 0 ? SegmentSpeed::x2 : SegmentSpeed::x0_5;
        EXPECT_EQ(document.edit([&](EditorStateSnapshot& value) { value.videoSegments.set(index, slice); }),
                  Part::slices);
        // One commit per edit, so each edit becomes an undo step of its own.
        document.commit();
    }
    // The argument limits the bytes of history that are stored. The largest value keeps every
    // step, which the stack size check below relies on.
    const EditorProjectData stored = document.stored(UINT64_MAX);
    ASSERT_TRUE(stored.undoRedoData);
    ASSERT_EQ(stored.undoRedoData->undoStack.size(), edits);
    // Collects chunks by address, so a chunk shared by many steps counts once and a copied one
    // counts again.
    std::set<const VideoSegment*> chunks;
    for (const EditorStateSnapshot& step : stored.undoRedoData->undoStack) {
        for (std::size_t c = 0; c < step.videoSegments.chunkCount(); ++c) {
            chunks.insert(step.videoSegments.chunk(c).data());
        }
    }
    const std::size_t listChunks = document.value().videoSegments.chunkCount();
    // The stack holds the starting list and the results of the first 29 edits, since the thirtieth
    // is the shown value. That makes the list's own chunks plus 29 copies, the lower bound checked
    // next. Copying whole lists would go far past the upper bound.
    EXPECT_LE(chunks.size(), listChunks + edits);
    EXPECT_GE(chunks.size(), listChunks + edits - 1) << "each edit copies the chunk it wrote";
    // undo returns false once nothing is left, which ends the loop at the starting value.
    while (document.undo()) {
    }
    EXPECT_EQ(document.value().videoSegments, slices);
}

// The defaults are the base, so 105 commits leave the defaults and samples 1 to 104 to undo.
// Keeping the newest hundred drops the defaults and 1 to 4, and undoing everything ends at 5.
TEST(ProjectDocument, KeepsTheNewestHundredUndoSteps)
{
    ProjectDocument document;
    document.resetHistory();
    for (int n = 1; n <= 105; ++n) {
        document.show(sampleSnapshot(n));
        document.commit();
    }
    EXPECT_EQ(document.undoStepCount(), ProjectDocument::maxUndoSteps);
    while (document.canUndo()) {
        document.undo();
    }
    EXPECT_EQ(sampleNumber(document.value()), 5);
}

TEST(ProjectDocument, LoadsTheNewestHundredStepsAndARedoOnAFullHistoryDropsTheOldest)
{
    std::vector<EditorStateSnapshot> undone;
    for (int n = 1; n <= 105; ++n) {
        undone.push_back(sampleSnapshot(n));
    }
    EditorProjectData stored;
    // The order is undo stack, redo stack, current state. The undo stack runs from oldest to
    // newest and is deliberately longer than the limit.
    stored.undoRedoData = UndoRedoData{undone, {sampleSnapshot(107)}, sampleSnapshot(106)};
    ProjectDocument document;
    document.load(stored);
    EXPECT_EQ(document.undoStepCount(), ProjectDocument::maxUndoSteps);
    // Loading kept samples 6 to 105. Redo pushes 106 onto a full stack, so 6 has to go, and the
    // oldest value still reachable is 7.
    document.redo();
    EXPECT_EQ(sampleNumber(document.value()), 107);
    EXPECT_EQ(document.undoStepCount(), ProjectDocument::maxUndoSteps);
    while (document.canUndo()) {
        document.undo();
    }
    EXPECT_EQ(sampleNumber(document.value()), 7);
}

// A load gives at most one announcement, however many parts it changes, and none if the stored
// values equal what the new document already shows.
TEST(ProjectDocument, LoadsWhatItStoresAndAnnouncesTheLoadedParts)
{
    struct Case {
        const char* name;
        std::function<EditorProjectData()> stored;
        int shown;
        DocumentParts announced;
        std::size_t undoSteps;
        std::size_t redoSteps;
        bool committed;
        float playbackRate;
    };
    // Samples 1 and 2 committed, 3 shown and not committed, and a step undone.
    const auto edited = [] {
        // No resetHistory here, so the first commit only sets the base and adds no step. After 1,
        // 2 and 5 there are two undo steps; undoing once leaves one step each way, with 2
        // committed and 3 shown over it.
        ProjectDocument document;
        for (int n : {1, 2}) {
            document.show(sampleSnapshot(n));
            document.commit();
        }
        document.show(sampleSnapshot(5));
        document.commit();
        document.undo();
        document.show(sampleSnapshot(3));
        return document.stored(storedHistoryBytes);
    };
    const DocumentParts sampleParts = Part::look | Part::slices | Part::zoom | Part::aspect | Part::audio;
    // Encoding and decoding must give the same result as loading directly. Without a history, the
    // loaded value itself becomes the committed one; with a history that lacks its current state,
    // the undo step is kept but nothing counts as committed. A speed of 0.01 falls back to 1, and
    // fields absent from the data take their defaults, so they announce nothing.
    const std::vector<Case> cases = {
        {"a whole history", edited, 3, sampleParts, 1, 1, true, 1.2F},
        {"through its text", [&] { return EditorProjectData::decode(edited().encode()); }, 3, sampleParts, 1, 1, true, 1.2F},
        {"no history", [] { EditorProjectData d; d.cursorSettings.size = 7; return d; }, 7, Part::look, 0, 0, true, 1.0F},
        {"a history without its current state",
         [] { EditorProjectData d; d.undoRedoData = UndoRedoData{{sampleSnapshot(1)}, {}, std::nullopt}; return d; },
         1, {}, 1, 0, false, 1.0F},
        {"a speed the editor does not offer",
         [] { EditorProjectData d; d.playbackRate = 0.01F; d.cursorSettings.size = 2; return d; }, 2, Part::look, 0, 0, true, 1.0F},
        {"lacking what older documents lacked",
         [] { EditorProjectData d; d.keyboardSettings.reset(); d.isMicrophoneMuted.reset(); return d; }, 1, {}, 0, 0, true, 1.0F},
    };
    for (const Case& c : cases) {
        ProjectDocument document;
        Announcements heard(document);
        EXPECT_EQ(describe(document.load(c.stored())), describe(c.announced)) << c.name;
        EXPECT_EQ(heard.take().size(), c.announced.empty() ? 0U : 1U) << c.name;
        // The history signal comes even when no part changed, because the undo and redo steps may
        // have.
        EXPECT_GE(heard.history, 1) << c.name;
        EXPECT_EQ(sampleNumber(document.value()), c.shown) << c.name;
        EXPECT_EQ(document.value().playbackRate, c.playbackRate) << c.name;
        EXPECT_EQ(document.undoStepCount(), c.undoSteps) << c.name;
        EXPECT_EQ(document.redoStepCount(), c.redoSteps) << c.name;
        // A null pointer here means that the document has no committed value.
        EXPECT_EQ(document.committed() != nullptr, c.committed) << c.name;
    }
}

TEST(ProjectDocument, StoresTheShownValueAndTheHistoryAroundIt)
{
    ProjectDocument document;
    document.show(sampleSnapshot(1));
    document.resetHistory();
    document.show(sampleSnapshot(2));
    document.commit();
    document.undo();
    // Left uncommitted on purpose, so that the shown value and the committed one differ when the
    // document is stored.
    document.edit([](EditorStateSnapshot& value) { value.keyboardSettings.showShortcuts = false; });
    const EditorProjectData stored = document.stored(storedHistoryBytes);
    EditorStateSnapshot shown = sampleSnapshot(1);
    shown.keyboardSettings.showShortcuts = false;
    // The settings stored at the top level are those shown, with the uncommitted edit in them.
    EXPECT_EQ(stored.keyboardSettings, shown.keyboardSettings);
    EXPECT_EQ(stored.isMicrophoneMuted, true);
    EXPECT_EQ(stored.videoSegments, shown.videoSegments);
    EXPECT_TRUE(stored.videoSegments.shares(document.value().videoSegments)) << "stored without copying the slices";
    ASSERT_TRUE(stored.undoRedoData);
    // The history keeps the committed sample without the edit. Storing the shown value here
    // instead would turn an uncommitted change into a committed one on the next load.
    EXPECT_EQ(stored.undoRedoData->currentState, sampleSnapshot(1));
    EXPECT_TRUE(stored.undoRedoData->undoStack.empty());
    // Undoing sample 2 moved it to the redo stack, and the uncommitted edit that followed didn't
    // clear it; only a commit does.
    EXPECT_EQ(stored.undoRedoData->redoStack, std::vector{sampleSnapshot(2)});
}

} // namespace
