#include "models/EditorProjectData.h"

#include "models/ProjectFile.h"
#include "platform/Logger.h"
#include "platform/FileIO.h"

namespace tavren {
namespace {

constexpr Logger logger("EditorProjectData");

// A document holds at most 201 snapshots with their lists; this leaves ample room while
// keeping a stray huge file from exhausting memory.
constexpr std::uint64_t maxDocumentBytes = 256ULL * 1024 * 1024;

// The undo history is read on its own terms (see decode), so it is not in the table.
constexpr auto documentFields =
    std::tuple_cat(std::tuple{Field{"version", &EditorProjectData::version}}, EditorStateSnapshot::fields());

} // namespace

EditorProjectData EditorProjectData::decode(std::string_view bytes)
{
    // Read straight from the text: a big project's document runs to hundreds of megabytes,
    // whose tree would take several times that and most of the time of reading it.
    JsonReader reader(bytes);
    reader.enterObject("the edit document");
    EditorProjectData data;
    while (const std::optional<std::string_view> key = reader.nextKey()) {
        if (*key == "undoRedoData") {
            data.undoRedoData.reset();
            if (reader.skipNull()) {
                continue;
            }
            const JsonReader::Mark history = reader.mark();
            try {
                data.undoRedoData = UndoRedoData::read(reader);
            } catch (const FormatError&) {
                // The edits stand without their history; losing undo steps is no reason to
                // refuse the user's work. A text that is no JSON is still refused as a whole.
                data.undoRedoData.reset();
                reader.skipFrom(history);
            }
        } else if (!readMember(reader, *key, data, documentFields)) {
            reader.skip();
        }
    }
    reader.finish();
    return data;
}

std::string EditorProjectData::encode() const
{
    Json document = writeRecord(*this, documentFields);
    fields::write(document, "undoRedoData", undoRedoData);
    return json::dumpPretty(document);
}

EditorProjectData EditorProjectData::load(const std::filesystem::path& file)
{
    return decode(readFile(file, maxDocumentBytes));
}

void EditorProjectData::save(const std::filesystem::path& file) const
{
    writeReadableFile(file, encode(), maxDocumentBytes);
}

std::optional<std::filesystem::path> EditorProjectData::backup(const std::filesystem::path& file)
{
    std::filesystem::path location = file;
    location += ".bak";
    try {
        copyFileAtomically(file, location, maxDocumentBytes);
    } catch (const FileError& error) {
        logger.info("Failed to back up " + file.filename().string() + ": " + error.what());
        return std::nullopt;
    }
    return location;
}

} // namespace tavren
