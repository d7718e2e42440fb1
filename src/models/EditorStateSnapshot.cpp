/*
 * Reads and writes a snapshot by its field table alone, from a parsed tree or straight from a
 * reader's text.
 */
#include "models/EditorStateSnapshot.h"

namespace tavren {

EditorStateSnapshot EditorStateSnapshot::fromJson(const Json& value)
{
    return readRecord(value, "snapshot", fields());
}

EditorStateSnapshot EditorStateSnapshot::read(JsonReader& reader) { return readRecord(reader, "snapshot", fields()); }

Json EditorStateSnapshot::toJson() const { return writeRecord(*this, fields()); }

} // namespace tavren
