/*
 * Converts an undo history to and from JSON and cuts it down to a byte budget. One field table
 * serves both directions, so a member added there is read and written alike. Reading checks the
 * two stacks itself before the table-driven step takes their values, because it demands more of
 * them than of the current state.
 */
#include "models/UndoRedoData.h"

#include "models/RecordFields.h"

#include <algorithm>

namespace tavren {
namespace {

constexpr std::tuple undoRedoFields{
    Field{"undoStack", &UndoRedoData::undoStack},
    Field{"redoStack", &UndoRedoData::redoStack},
    Field{"currentState", &UndoRedoData::currentState},
};

} // namespace

UndoRedoData UndoRedoData::read(JsonReader& reader)
{
    reader.enterObject("undoRedoData");
    UndoRedoData history;
    // Unlike the settings records, a history without its stacks is no history at all.
    bool hasUndoStack = false;
    bool hasRedoStack = false;
    while (const std::optional<std::string_view> key = reader.nextKey()) {
        // Looks at the value's kind before readMember consumes it, so a null stack is refused as a
        // wrong type. An empty array counts as present.
        for (auto [stack, seen] : {std::pair{"undoStack", &hasUndoStack}, {"redoStack", &hasRedoStack}}) {
            if (*key == stack) {
                if (reader.next() != JsonReader::Kind::array) {
                    json::wrongType(stack, "an array");
                }
                *seen = true;
            }
        }
        if (!readMember(reader, *key, history, undoRedoFields)) {
            reader.skip();
        }
    }
    if (!hasUndoStack) {
        json::missingMember("undoStack");
    }
    if (!hasRedoStack) {
        json::missingMember("redoStack");
    }
    return history;
}

Json UndoRedoData::toJson() const { return writeRecord(*this, undoRedoFields); }

namespace {

// About what a snapshot takes in the document as it is written (pretty, indented).
std::uint64_t estimatedBytes(const EditorStateSnapshot& snapshot)
{
    constexpr std::uint64_t perSnapshot = 4096;
    constexpr std::uint64_t perListItem = 320;
    // Ten segments and five keyframes give 4096 + 320 * 15 = 8896 bytes.
    return perSnapshot + perListItem * (snapshot.videoSegments.size() + snapshot.zoomKeyframes.size());
}

} // namespace

UndoRedoData UndoRedoData::newestWithin(std::uint64_t bytes) const
{
    UndoRedoData kept;
    kept.currentState = currentState;
    // The current state is charged first but kept even if it alone exceeds the budget; both stacks
    // then come out empty.
    std::uint64_t used = currentState ? estimatedBytes(*currentState) : 0;
    // Newest first, then put back in stack order.
    const auto keep = [&](const std::vector<EditorStateSnapshot>& stack, std::vector<EditorStateSnapshot>& into) {
        for (auto step = stack.rbegin(); step != stack.rend(); ++step) {
            // The step that breaks the budget stays counted, so once undo steps are cut no redo
            // step fits either. With 20000 bytes and snapshots of 4096, three undo steps join the
            // current state (16384); the fourth makes 20480 and ends it.
            used += estimatedBytes(*step);
            if (used > bytes) {
                break;
            }
            into.push_back(*step);
        }
        std::reverse(into.begin(), into.end());
    };
    keep(undoStack, kept.undoStack);
    keep(redoStack, kept.redoStack);
    return kept;
}

} // namespace tavren
