#include "models/EditorStateSnapshot.h"

#include "models/EditFields.h"

namespace tavren {

EditorStateSnapshot EditorStateSnapshot::fromJson(const Json& value)
{
    return readRecord(value, "snapshot", editFields<EditorStateSnapshot>());
}

EditorStateSnapshot EditorStateSnapshot::read(JsonReader& reader)
{
    return readRecord(reader, "snapshot", editFields<EditorStateSnapshot>());
}

Json EditorStateSnapshot::toJson() const { return writeRecord(*this, editFields<EditorStateSnapshot>()); }

} // namespace tavren
