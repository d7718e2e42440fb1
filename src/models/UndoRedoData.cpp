#include "models/UndoRedoData.h"

#include "models/RecordFields.h"

namespace tavren {
namespace {

constexpr std::tuple undoRedoFields{
    Field{"undoStack", &UndoRedoData::undoStack},
    Field{"redoStack", &UndoRedoData::redoStack},
    Field{"currentState", &UndoRedoData::currentState},
};

} // namespace

UndoRedoData UndoRedoData::fromJson(const Json& value)
{
    // Unlike the settings records, a history without its stacks is no history at all.
    for (const char* stack : {"undoStack", "redoStack"}) {
        json::toArray(json::require(value, stack), stack);
    }
    return readRecord(value, "undoRedoData", undoRedoFields);
}

Json UndoRedoData::toJson() const { return writeRecord(*this, undoRedoFields); }

} // namespace tavren
