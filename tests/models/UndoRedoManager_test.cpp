#include "models/UndoRedoManager.h"
#include "models/EditSamples.h"
#include "models/EditorProjectData.h"

#include <gtest/gtest.h>

using namespace tavren;
using test::sampleNumber;
using test::sampleSnapshot;

namespace {

// Counts the manager's announcements of each property.
struct Announcements {
    int undo = 0;
    int redo = 0;
    int current = 0;

    explicit Announcements(UndoRedoManager& manager)
    {
        QObject::connect(&manager, &UndoRedoManager::undoStackChanged, [this] { ++undo; });
        QObject::connect(&manager, &UndoRedoManager::redoStackChanged, [this] { ++redo; });
        QObject::connect(&manager, &UndoRedoManager::currentStateChanged, [this] { ++current; });
    }
    // Announcements since the last call, as {undo, redo, current}.
    std::array<int, 3> take()
    {
        const std::array<int, 3> counts{undo, redo, current};
        undo = redo = current = 0;
        return counts;
    }
};

using Counts = std::array<int, 3>;

std::vector<int> numbers(const std::vector<EditorStateSnapshot>& stack)
{
    std::vector<int> result;
    for (const auto& snapshot : stack) {
        result.push_back(sampleNumber(snapshot));
    }
    return result;
}

int currentNumber(const UndoRedoManager& manager)
{
    return manager.currentState() ? sampleNumber(*manager.currentState()) : -1;
}

std::vector<EditorStateSnapshot> samples(int first, int count)
{
    std::vector<EditorStateSnapshot> result;
    for (int n = first; n < first + count; ++n) {
        result.push_back(sampleSnapshot(n));
    }
    return result;
}

TEST(UndoRedoManager, RecordsUndoesAndRedoesWholeSnapshotsAnnouncingByTheRules)
{
    const EditorStateSnapshot a = sampleSnapshot(1);
    const EditorStateSnapshot b = sampleSnapshot(2);
    const EditorStateSnapshot c = sampleSnapshot(3);
    UndoRedoManager manager;
    Announcements announced(manager);

    // Nothing to undo or redo on a new manager.
    EXPECT_EQ(manager.undo(), std::nullopt);
    EXPECT_EQ(manager.redo(), std::nullopt);
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));

    // The first recording only sets the current state; emptying the empty redo stack announces.
    manager.recordState(a);
    EXPECT_TRUE(manager.undoStack().empty());
    EXPECT_TRUE(manager.redoStack().empty());
    EXPECT_EQ(manager.currentState(), a);
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(announced.take(), (Counts{0, 1, 1}));

    manager.recordState(b);
    EXPECT_EQ(numbers(manager.undoStack()), std::vector{1});
    EXPECT_TRUE(manager.redoStack().empty());
    EXPECT_EQ(currentNumber(manager), 2);
    EXPECT_TRUE(manager.canUndo());
    EXPECT_EQ(announced.take(), (Counts{1, 1, 1}));

    EXPECT_EQ(manager.undo(), a);
    EXPECT_TRUE(manager.undoStack().empty());
    EXPECT_EQ(numbers(manager.redoStack()), std::vector{2});
    EXPECT_EQ(currentNumber(manager), 1);
    EXPECT_TRUE(manager.canRedo());
    EXPECT_EQ(announced.take(), (Counts{1, 1, 1}));

    // An edit that changed nothing adds no step, keeps the redo steps and announces nothing.
    manager.recordState(sampleSnapshot(1)); // built anew, equal to a
    EXPECT_EQ(numbers(manager.redoStack()), std::vector{2});
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));

    EXPECT_EQ(manager.undo(), std::nullopt); // undo stack empty
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));

    EXPECT_EQ(manager.redo(), b);
    EXPECT_EQ(numbers(manager.undoStack()), std::vector{1});
    EXPECT_TRUE(manager.redoStack().empty());
    EXPECT_EQ(currentNumber(manager), 2);
    EXPECT_EQ(announced.take(), (Counts{1, 1, 1}));

    EXPECT_EQ(manager.redo(), std::nullopt); // redo stack empty
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));

    // A new edit after an undo drops the redo steps.
    manager.undo();
    announced.take();
    manager.recordState(c);
    EXPECT_EQ(numbers(manager.undoStack()), std::vector{1});
    EXPECT_TRUE(manager.redoStack().empty());
    EXPECT_EQ(currentNumber(manager), 3);
    EXPECT_EQ(announced.take(), (Counts{1, 1, 1}));

    // Whole assignments announce only real changes.
    manager.setCurrentState(c);
    manager.setUndoStack({a});
    manager.setRedoStack({});
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));
    manager.setCurrentState(std::nullopt);
    manager.setUndoStack({a, b});
    manager.setRedoStack({c});
    EXPECT_EQ(announced.take(), (Counts{1, 1, 1}));

    // Without a current state there is nothing to step from: nothing changes.
    EXPECT_EQ(manager.undo(), std::nullopt);
    EXPECT_EQ(manager.redo(), std::nullopt);
    EXPECT_EQ(numbers(manager.undoStack()), (std::vector{1, 2}));
    EXPECT_EQ(numbers(manager.redoStack()), std::vector{3});
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));
}

TEST(UndoRedoManager, ExportedHistoryRestoresEqualAndRestoringItAgainAnnouncesNothing)
{
    UndoRedoManager source;
    source.setCurrentState(sampleSnapshot(0));
    for (int n = 1; n <= 4; ++n) {
        source.recordState(sampleSnapshot(n));
    }
    source.undo();
    const UndoRedoData data = source.exportData();
    EXPECT_EQ(numbers(data.undoStack), (std::vector{0, 1, 2}));
    EXPECT_EQ(numbers(data.redoStack), std::vector{4});
    EXPECT_EQ(data.currentState, sampleSnapshot(3));

    UndoRedoManager restored;
    Announcements announced(restored);
    restored.restore(data);
    EXPECT_EQ(restored.undoStack(), source.undoStack());
    EXPECT_EQ(restored.redoStack(), source.redoStack());
    EXPECT_EQ(restored.currentState(), source.currentState());
    EXPECT_EQ(announced.take(), (Counts{1, 1, 1}));
    restored.restore(data);
    EXPECT_EQ(announced.take(), (Counts{0, 0, 0}));

    // Stacks without a current state: undo is offered but gives nothing until a baseline.
    UndoRedoManager baseless;
    baseless.restore({data.undoStack, data.redoStack, std::nullopt});
    EXPECT_TRUE(baseless.canUndo());
    EXPECT_EQ(baseless.undo(), std::nullopt);
    EXPECT_EQ(baseless.redo(), std::nullopt);
    EXPECT_EQ(baseless.undoStack(), data.undoStack);
    EXPECT_EQ(baseless.redoStack(), data.redoStack);
    baseless.recordState(sampleSnapshot(9));
    EXPECT_EQ(baseless.undo(), data.undoStack.back());
}

TEST(UndoRedoManager, KeepsTheNewestHundredUndoSteps)
{
    UndoRedoManager manager;
    manager.setCurrentState(sampleSnapshot(0));
    for (int n = 1; n <= 101; ++n) {
        manager.recordState(sampleSnapshot(n));
    }
    ASSERT_EQ(manager.undoStack().size(), 100U);
    // The oldest step left is the state after the first recording; the baseline is gone.
    EXPECT_EQ(sampleNumber(manager.undoStack().front()), 1);
    int steps = 0;
    while (manager.undo()) {
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(currentNumber(manager), 1);
}

TEST(UndoRedoManager, RedoOnAFullUndoStackDropsTheOldestStep)
{
    UndoRedoManager manager;
    manager.restore({samples(0, 100), {sampleSnapshot(200)}, sampleSnapshot(100)});
    Announcements announced(manager);
    EXPECT_EQ(manager.redo(), sampleSnapshot(200));
    EXPECT_EQ(manager.undoStack().size(), 100U);
    EXPECT_EQ(sampleNumber(manager.undoStack().front()), 1);
    EXPECT_EQ(sampleNumber(manager.undoStack().back()), 100);
    // Append and trim are two steps, each announced.
    EXPECT_EQ(announced.take(), (Counts{2, 1, 1}));
}

TEST(UndoRedoManager, RestoreKeepsTheNewestHundredOfEachStack)
{
    const UndoRedoData data{samples(0, 150), samples(1000, 120), sampleSnapshot(500)};
    UndoRedoManager manager;
    manager.restore(data);
    ASSERT_EQ(manager.undoStack().size(), 100U);
    ASSERT_EQ(manager.redoStack().size(), 100U);
    EXPECT_EQ(sampleNumber(manager.undoStack().front()), 50);
    EXPECT_EQ(sampleNumber(manager.redoStack().front()), 1020);
    // The next steps are those the full history would give.
    EXPECT_EQ(manager.undo(), data.undoStack.back());
    manager.redo();
    EXPECT_EQ(manager.redo(), data.redoStack.back());
}

TEST(UndoRedoManager, TheStoredHistoryKeepsTheStepsNearestTheCurrentStateThatFit)
{
    const UndoRedoData data{samples(0, 10), samples(100, 10), sampleSnapshot(50)};
    // What the document is taken to need for one sample snapshot (two slices, two frames).
    const std::uint64_t step = 4096 + 320 * 4;
    struct Case {
        std::uint64_t bytes;
        std::vector<int> undo, redo;
    };
    const Case cases[] = {
        {0, {}, {}},
        {step * 4, {7, 8, 9}, {}},
        {step * 13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {108, 109}},
        {UINT64_MAX / 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
    };
    for (const Case& c : cases) {
        const UndoRedoData kept = data.newestWithin(c.bytes);
        EXPECT_EQ(kept.currentState, data.currentState) << c.bytes;
        EXPECT_EQ(numbers(kept.undoStack), c.undo) << c.bytes;
        EXPECT_EQ(numbers(kept.redoStack), c.redo) << c.bytes;
    }
    // A hundred thousand slices a snapshot: the current state and one step fit in the
    // document's share, and the lists are shared, not copied.
    UndoRedoData big{samples(0, 3), {}, sampleSnapshot(9)};
    std::vector<VideoSegment> slices(100000, sampleSnapshot(1).videoSegments[0]);
    for (EditorStateSnapshot& snapshot : big.undoStack) {
        snapshot.videoSegments = slices;
    }
    big.currentState->videoSegments = slices;
    const UndoRedoData stored = big.newestWithin(storedHistoryBytes);
    EXPECT_EQ(numbers(stored.undoStack), std::vector<int>{2});
    EXPECT_TRUE(stored.undoStack[0].videoSegments.shares(big.undoStack[2].videoSegments));
}

} // namespace
