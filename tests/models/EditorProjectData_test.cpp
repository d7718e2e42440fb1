/*
 * Tests the edit document of a project: what loading accepts, what saving writes and how a backup
 * is made. Absent or null members fall back to their defaults, an unreadable history is dropped by
 * itself, and other faults make the load throw. A save or backup that fails must leave the
 * previous file whole with no stray file beside it; the tests provoke this with size limits and
 * check it by reading the file again and counting folder entries. Each test works in a
 * ProjectFolder of its own.
 */
#include "models/EditorProjectData.h"
#include "models/ProjectFile.h"
#include "models/EditSamples.h"
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavren;
using test::sampleSnapshot;

namespace {

// Counts the direct entries only, hidden ones included, so a temporary file left behind by a save
// raises the number.
std::size_t entriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// The document of an editor showing `current` with a history around it.
EditorProjectData sampleDocument()
{
    // Used both as the document's own edits and as the history's current state, so the two agree:
    // 5 and 6 can be undone, 7 is shown, 8 can be redone.
    const EditorStateSnapshot current = sampleSnapshot(7);
    EditorProjectData data;
    // Assigns just the snapshot part of the document; version and history keep their defaults.
    static_cast<EditorStateSnapshot&>(data) = current;
    data.undoRedoData = UndoRedoData{{sampleSnapshot(5), sampleSnapshot(6)}, {sampleSnapshot(8)}, current};
    return data;
}

// A project folder holding an edit document with the given text.
struct ProjectFolder {
    test::TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    std::filesystem::path document = dir / editorStateFileName;

    // Overwrites the document on each call, so one folder can serve a whole table of cases.
    EditorProjectData load(const std::string& text) const
    {
        writeFile(document, text);
        return EditorProjectData::load(document);
    }
};

// Each {} is a snapshot made up of defaults, so this history has one undo step and a current state
// that differs only in its playback rate.
const char* const validHistory = R"({"undoStack": [{}], "redoStack": [], "currentState": {"playbackRate": 2}})";

TEST(EditorProjectData, MissingAndNullMembersTakeTheirDefaults)
{
    ProjectFolder project;
    for (const char* text : {
             "{}",
             R"({"version": null, "cursorSettings": null, "cameraSettings": null, "backgroundSettings": null,
                 "animationSettings": null, "zoomSettings": null, "keyboardSettings": null, "zoomKeyframes": null,
                 "videoSegments": null, "outputAspectRatio": null, "playbackRate": null,
                 "isMicrophoneMuted": null, "undoRedoData": null, "somethingNewer": {"x": 1}})",
         }) {
        const EditorProjectData data = project.load(text);
        EXPECT_EQ(data, EditorProjectData{}) << text;
        // The comparison above would hold whatever the defaults were. These lines pin the actual
        // values, which decide how a document with absent members opens.
        EXPECT_EQ(data.version, 1);
        EXPECT_EQ(data.cursorSettings, CursorSettings{});
        EXPECT_EQ(data.keyboardSettings, KeyboardSettings{});
        EXPECT_TRUE(data.zoomKeyframes.empty());
        EXPECT_TRUE(data.videoSegments.empty());
        EXPECT_EQ(data.outputAspectRatio, OutputAspectRatio::automatic);
        EXPECT_EQ(data.playbackRate, 1.0F);
        EXPECT_FALSE(data.isMicrophoneMuted);
        EXPECT_FALSE(data.undoRedoData.has_value());
    }
}

TEST(EditorProjectData, UnreadableHistoryIsDroppedAloneAndTheEditsStand)
{
    struct Case {
        const char* history;
        bool readable;
    };
    // Both stacks must be present and be arrays, while currentState may be absent. Snapshots
    // inside are read strictly: one unknown option text or one incomplete keyframe costs the whole
    // history, not just that snapshot.
    const Case cases[] = {
        {validHistory, true},
        {R"({"undoStack": [], "redoStack": [{}]})", true}, // no current state
        {R"({"undoStack": [{"outputAspectRatio": "Cinema"}], "redoStack": []})", false},
        {R"({"undoStack": []})", false},
        {R"({"redoStack": []})", false},
        {R"({"undoStack": null, "redoStack": []})", false},
        {R"({"undoStack": [], "redoStack": [], "currentState": 3})", false},
        {R"({"undoStack": [{"zoomKeyframes": [{"startTime": 1, "endTime": 2}]}], "redoStack": []})", false},
        {R"({"undoStack": {}, "redoStack": []})", false},
        {R"([])", false},
        {R"("history")", false},
    };
    ProjectFolder project;
    for (const auto& c : cases) {
        // The members around the history are valid and away from their defaults, so a read that
        // fell back to an empty document would show in the checks below.
        const std::string text = std::string(R"({"version": 7, "playbackRate": 1.5, "isMicrophoneMuted": true,)")
                                 + R"( "keyboardSettings": {"showShortcuts": true}, "undoRedoData": )" + c.history + "}";
        const EditorProjectData data = project.load(text);
        EXPECT_EQ(data.version, 7); // kept, not acted on
        EXPECT_EQ(data.playbackRate, 1.5F);
        EXPECT_EQ(data.isMicrophoneMuted, true);
        EXPECT_TRUE(data.keyboardSettings.showShortcuts);
        EXPECT_EQ(data.undoRedoData.has_value(), c.readable) << c.history;
    }
    // Moved out of the temporary document into a value of its own; a reference into that document
    // would dangle once the statement ends.
    const UndoRedoData history = *project.load(std::string(R"({"undoRedoData": )") + validHistory + "}").undoRedoData;
    EXPECT_EQ(history.undoStack, std::vector<EditorStateSnapshot>(1));
    EXPECT_TRUE(history.redoStack.empty());
    ASSERT_TRUE(history.currentState.has_value());
    EXPECT_EQ(history.currentState->playbackRate, 2.0F);
}

TEST(EditorProjectData, AnyOtherFaultFailsTheWholeRead)
{
    // Three kinds of fault: text that is no JSON, JSON whose root is no object, and a member of
    // the wrong type or with an unknown option text. Nothing is converted to fit: "1" and 1.5 are
    // both refused as a version.
    const char* const texts[] = {
        "",
        "not json",
        R"({"playbackRate": 1,)",
        "[]",
        "42",
        R"({"cursorSettings": 3})",
        R"({"zoomKeyframes": [{"startTime": 1, "endTime": 2}]})",
        R"({"videoSegments": {}})",
        R"({"outputAspectRatio": "Cinema"})",
        R"({"playbackRate": "fast"})",
        R"({"version": "1"})",
        R"({"version": 1.5})",
        R"({"isMicrophoneMuted": "no"})",
        R"({"keyboardSettings": []})",
        R"({"backgroundSettings": {"backgroundType": "wallpaper"}})",
    };
    ProjectFolder project;
    for (const char* text : texts) {
        EXPECT_THROW(project.load(text), FormatError) << text;
    }
    // A path that cannot be read gives FileError rather than FormatError, so a caller can tell a
    // missing file from bad contents.
    EXPECT_THROW(EditorProjectData::load(project.dir / "missing.json"), FileError);
    EXPECT_THROW(EditorProjectData::load(project.dir.path()), FileError);
}

// A saved document keeps its history ahead of "version" and "videoSegments" (keys are
// sorted): a history found unreadable half way through is passed over whole, and the
// members after it are read as usual.
TEST(EditorProjectData, AHistoryUnreadableHalfWayIsPassedOverAndWhatFollowsIsRead)
{
    EditorProjectData written = sampleDocument();
    written.version = 9;
    // Each function gets the history by reference and changes it in place, which also lets the
    // last one replace the object with an array.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> spoils = {
        {"a snapshot in the middle", [](Json& h) { h["undoStack"][1]["outputAspectRatio"] = "Cinema"; }},
        {"a slice of a snapshot", [](Json& h) { h["undoStack"][0]["videoSegments"][1]["id"] = "not-a-uuid"; }},
        {"the last snapshot's last member", [](Json& h) { h["currentState"]["zoomSettings"] = 3; }},
        {"a stack that is missing", [](Json& h) { h.erase("redoStack"); }},
        {"a stack that is null", [](Json& h) { h["undoStack"] = nullptr; }},
        {"no object", [](Json& h) { h = Json::array({1, 2}); }},
    };
    ProjectFolder project;
    for (const auto& [what, spoil] : spoils) {
        // Parsed afresh for each case, so that one spoiled history does not carry over into the
        // next.
        Json document = json::parse(written.encode());
        spoil(document["undoRedoData"]);
        const EditorProjectData read = project.load(json::dumpPretty(document));
        EXPECT_FALSE(read.undoRedoData.has_value()) << what;
        EXPECT_EQ(read.version, 9) << what;
        // This key and zoomKeyframes sort after undoRedoData. They come out right only if the
        // reader resumes exactly where the rejected history ends.
        EXPECT_EQ(read.videoSegments, written.videoSegments) << what;
        EXPECT_EQ(read.zoomKeyframes, written.zoomKeyframes) << what;
    }

    // Text that is no JSON inside the history still fails the whole read.
    std::string text = written.encode();
    const std::size_t stack = text.find("\"redoStack\": [");
    ASSERT_NE(stack, std::string::npos);
    // The searched text is 14 characters long, so the insertion lands just behind the bracket and
    // gives "[1,,". That is a syntax error, after which the end of the history can no longer be
    // found reliably.
    text.insert(stack + 14, "1,,");
    EXPECT_THROW(project.load(text), FormatError);
}

// Every object's keys, at every depth, in ascending order.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where)
{
    if (value.is_object()) {
        // The empty string sorts before any other key, so the first key of an object passes
        // without a special case.
        std::string previous;
        for (const auto& [key, member] : value.items()) {
            EXPECT_LT(previous, key) << where;
            previous = key;
            expectSortedKeys(member, where + "." + key);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            expectSortedKeys(element, where + "[]");
        }
    }
}

TEST(EditorProjectData, SavedDocumentLoadsBackEqualWithEveryKeySorted)
{
    ProjectFolder project;
    const EditorProjectData written = sampleDocument();
    written.save(project.document);

    const std::string text = readFile(project.document, 1 << 20);
    const auto ordered = nlohmann::ordered_json::parse(text);
    // Twelve edit and version members plus the history. The sample sets its optional values, so a
    // missing key here means a member that is not written.
    EXPECT_EQ(ordered.size(), 13U); // every member, none written as null
    EXPECT_EQ(ordered.at("version"), 1);
    EXPECT_EQ(ordered.at("undoRedoData").size(), 3U);
    expectSortedKeys(ordered, "document");
    EXPECT_NE(text.find("\n  \"animationSettings\": {\n"), std::string::npos) << "pretty-printed";
    EXPECT_EQ(entriesIn(project.dir.path()), 1U) << "no temporary file left";

    // The next run reads the same edits and history, and writes the same bytes again.
    const EditorProjectData read = EditorProjectData::load(project.document);
    EXPECT_EQ(read, written);
    // The text came from the file, so this shows both that save writes exactly what encode returns
    // and that a load and save without edits changes no byte.
    EXPECT_EQ(read.encode(), text);

    // A history without a current state leaves the key out rather than writing null.
    EditorProjectData baseless = written;
    // Only the current state is dropped; the stacks stay, so the history itself is still written
    // and must read back equal.
    baseless.undoRedoData->currentState.reset();
    EXPECT_FALSE(json::parse(baseless.encode()).at("undoRedoData").contains("currentState"));
    EXPECT_EQ(EditorProjectData::decode(baseless.encode()), baseless);
}

TEST(EditorProjectData, FailedSaveKeepsThePreviousDocumentWholeAndReportsIt)
{
    ProjectFolder project;
    EditorProjectData first;
    first.playbackRate = 0.5F;
    first.save(project.document);
    const std::string before = readFile(project.document, 1 << 20);
    {
        // Leaves room for 16 bytes more than the small first document. The sample holds five full
        // snapshots, its own and four in the history, so writing it breaks off part of the way
        // through.
        test::FileSizeLimit limit(before.size() + 16);
        EXPECT_THROW(sampleDocument().save(project.document), FileError);
    }
    EXPECT_EQ(readFile(project.document, 1 << 20), before);
    EXPECT_EQ(EditorProjectData::load(project.document), first);
    EXPECT_EQ(entriesIn(project.dir.path()), 1U);

    // A value this system never produces is refused before anything is written.
    EditorProjectData odd = first;
    // JSON has no notation for infinity. The error is a FormatError and not a FileError, as it
    // arises while the text is made, before the file is touched.
    odd.cursorSettings.size = std::numeric_limits<double>::infinity();
    EXPECT_THROW(odd.save(project.document), FormatError);
    EXPECT_EQ(readFile(project.document, 1 << 20), before);
}

// The writers refuse what their readers would refuse: a text the size of the cap is
// written and read back, one byte more is refused and the previous file stays.
TEST(EditorProjectData, ASaveLargerThanTheReaderTakesIsRefusedAndThePreviousKept)
{
    ProjectFolder project;
    // A small cap passed in by the test makes both sides of the limit cheap to reach: 64 bytes
    // must pass and 65 must fail.
    constexpr std::uint64_t cap = 64;
    const std::string fits(cap, 'a');
    writeReadableFile(project.document, fits, cap);
    EXPECT_EQ(readFile(project.document, cap), fits);
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well.
    try {
        writeReadableFile(project.document, std::string(cap + 1, 'b'), cap);
        ADD_FAILURE() << "a text over the cap was written";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("more than Tavren can open again"), std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(project.document, cap), fits);
    EXPECT_EQ(entriesIn(project.dir.path()), 1U);
}

TEST(EditorProjectData, BackupReplacesTheOlderBackupOnlyWithAWholeCopy)
{
    ProjectFolder project;
    const auto backupFile = project.dir / "editor-state.json.bak";
    // Not JSON on purpose: a backup copies the bytes without parsing them, so it also works for a
    // document that cannot be loaded.
    writeFile(project.document, "current, unreadable");
    writeFile(backupFile, "older backup");

    EXPECT_EQ(EditorProjectData::backup(project.document), backupFile);
    EXPECT_EQ(readFile(backupFile, 1024), "current, unreadable");
    EXPECT_EQ(readFile(project.document, 1024), "current, unreadable");
    EXPECT_EQ(entriesIn(project.dir.path()), 2U);

    // A copy that cannot be finished leaves the older backup as it was.
    writeFile(project.document, std::string(4096, 'x'));
    {
        DebugLogCapture log;
        // The 4096-byte document was written before this limit applies, so only the copy runs into
        // it, after at most 1024 bytes.
        test::FileSizeLimit limit(1024);
        EXPECT_EQ(EditorProjectData::backup(project.document), std::nullopt);
        EXPECT_TRUE(log.contains("[EditorProjectData] Failed to back up editor-state.json: ")) << log.lines().size();
    }
    EXPECT_EQ(readFile(backupFile, 1024), "current, unreadable");
    EXPECT_EQ(entriesIn(project.dir.path()), 2U);

    // A document too large to read again is not copied either (a sparse file: no disk used).
    std::filesystem::resize_file(project.document, 257ULL * 1024 * 1024);
    {
        DebugLogCapture log;
        EXPECT_EQ(EditorProjectData::backup(project.document), std::nullopt);
        // 268435456 bytes are 256 MiB, and the document was stretched to 257 MiB, just over the
        // limit.
        EXPECT_TRUE(log.contains("the file is larger than 268435456 bytes")) << log.lines().size();
    }
    EXPECT_EQ(readFile(backupFile, 1024), "current, unreadable");
    EXPECT_EQ(entriesIn(project.dir.path()), 2U);

    // Nothing to copy: the line names the file and ends with the system's description.
    std::filesystem::remove(project.document);
    DebugLogCapture log;
    EXPECT_EQ(EditorProjectData::backup(project.document), std::nullopt);
    // Fatal on failure, because the next checks index the first line.
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.lines()[0].starts_with("[EditorProjectData] Failed to back up editor-state.json: "));
    EXPECT_TRUE(log.lines()[0].ends_with("No such file or directory")) << log.lines()[0];
    EXPECT_EQ(readFile(backupFile, 1024), "current, unreadable");
}

} // namespace
