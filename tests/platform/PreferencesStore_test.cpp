/*
 * Checks typed preference values in memory and in a JSON file: what the getters answer, which
 * values set refuses, and what remains on disk after a restart, a damaged file or a failed write.
 * The file tests prepare a file or let a store write one, then read it back directly or through a
 * second store on the same path. No test asks for a save: set has to write at once, since the file
 * is often read while the first store is still alive. Log captures, environment changes and the
 * size limit are scoped to the steps they concern.
 */
#include "platform/DebugLog.h"
#include "platform/FileIO.h"
#include "platform/FilePreferencesStore.h"
#include "platform/StrictJson.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace tavren;
using tavren::test::ScopedEnvironment;

namespace {

// One value of each type, picked where a conversion could go wrong: a stored false, an integer
// beyond 32 bits, a real without a fraction, bytes that are not valid UTF-8 and include a zero,
// and a dictionary entry with an empty string.
const PreferencesStore::Values everyType{
    {"flag", false},
    {"count", std::int64_t{1} << 62},
    {"ratio", 1.0},
    {"text", std::string("Tavren Projects")},
    {"bytes", PreferenceData{0x00, 0xFF, '{', 0x80}},
    {"names", PreferenceDictionary{{"dev-1", "USB Mic"}, {"dev-2", ""}}},
};

} // namespace

TEST(PreferencesStore, TypedGettersAnswerOnlyForTheStoredType)
{
    InMemoryPreferencesStore store(everyType);
    struct Case {
        const char* key;
        PreferenceType type;
    };
    const Case cases[] = {
        {"flag", PreferenceType::boolean}, {"count", PreferenceType::integer}, {"ratio", PreferenceType::real},
        {"text", PreferenceType::string},  {"bytes", PreferenceType::data},    {"names", PreferenceType::dictionary},
    };
    // Every key is asked through all six getters and just one may answer. The integer is not
    // offered as a real, for example, nor the text as data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.type(c.key), c.type);
        EXPECT_EQ(store.boolean(c.key).has_value(), c.type == PreferenceType::boolean);
        EXPECT_EQ(store.integer(c.key).has_value(), c.type == PreferenceType::integer);
        EXPECT_EQ(store.real(c.key).has_value(), c.type == PreferenceType::real);
        EXPECT_EQ(store.string(c.key).has_value(), c.type == PreferenceType::string);
        EXPECT_EQ(store.data(c.key).has_value(), c.type == PreferenceType::data);
        EXPECT_EQ(store.dictionary(c.key).has_value(), c.type == PreferenceType::dictionary);
    }
    EXPECT_FALSE(store.contains("missing"));
    EXPECT_FALSE(store.object("missing"));
    EXPECT_EQ(store.boolean("flag"), false); // a stored false is a value, not an absence
}

TEST(PreferencesStore, SetReplacesTheTypeAndRemoveForgets)
{
    InMemoryPreferencesStore store;
    store.set("recordingFPS", std::string("60"));
    // A key holds one value whatever its type, so the string "60" must be gone once the integer 30
    // is set.
    store.set("recordingFPS", std::int64_t{30});
    EXPECT_EQ(store.integer("recordingFPS"), 30);
    EXPECT_FALSE(store.string("recordingFPS"));
    store.remove("recordingFPS");
    EXPECT_FALSE(store.contains("recordingFPS"));
    store.set("a", true);
    store.set("b", 2.5);
    store.removeAll();
    EXPECT_TRUE(store.values().empty());
}

TEST(PreferencesStore, NonFiniteNumbersAreRefusedAndTheKeyKeepsItsValue)
{
    InMemoryPreferencesStore store({{"ratio", 0.5}});
    DebugLogCapture log;
    // JSON has no form for NaN or the infinities. A refused set leaves 0.5 in place, and a refused
    // new key is not created.
    store.set("ratio", std::numeric_limits<double>::quiet_NaN());
    store.set("ratio", std::numeric_limits<double>::infinity());
    store.set("fresh", -std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.real("ratio"), 0.5);
    EXPECT_FALSE(store.contains("fresh"));
    // One line for each refusal: NaN, infinity and the negative infinity.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(FilePreferencesStore, DefaultPathFollowsXdgConfigHome)
{
    ScopedEnvironment home("HOME", "/home/someone");
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/config");
        EXPECT_EQ(FilePreferencesStore::defaultPath(), "/tmp/config/tavren/preferences.json");
    }
    // Each of these falls back to .config under HOME; a relative path is no use because it would
    // depend on the working directory. The cast is needed because nullptr and string literals have
    // no common type to deduce for the list.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnvironment config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(FilePreferencesStore::defaultPath(), "/home/someone/.config/tavren/preferences.json");
    }
}

TEST(FilePreferencesStore, TypesSurviveARestartInTheConfigurationFolder)
{
    test::TempDir dir;
    ScopedEnvironment config("XDG_CONFIG_HOME", dir.path().c_str());
    {
        // Destroyed at the end of this block, before the second store loads the file. The tavren
        // subfolder is not there yet, so the store has to create it.
        FilePreferencesStore first(FilePreferencesStore::defaultPath());
        for (const auto& [key, value] : everyType) {
            first.set(key, value);
        }
        first.set("gone", true);
        // Shows that a removal reaches the disk too: if "gone" came back, the comparison with
        // everyType below would fail.
        first.remove("gone");
    }
    ASSERT_TRUE(isRegularFile(dir / "tavren" / "preferences.json"));
    FilePreferencesStore second(FilePreferencesStore::defaultPath());
    EXPECT_EQ(second.values(), everyType);
    EXPECT_EQ(second.real("ratio"), 1.0); // a whole double stays a double
    EXPECT_FALSE(second.integer("ratio"));
}

TEST(FilePreferencesStore, WritesTheDocumentedTaggedFormat)
{
    test::TempDir dir;
    FilePreferencesStore store(dir / "preferences.json");
    store.set("recordingFPS", std::int64_t{30});
    store.set("shortcut_recordArea", PreferenceData{'h', 'i'});
    // Compared as parsed JSON, so spacing and the order of members do not matter.
    const Json written = json::parse(readFile(dir / "preferences.json", 1 << 20));
    const Json expected = Json::parse(R"({"values": {
        "recordingFPS": {"type": "integer", "value": 30},
        "shortcut_recordArea": {"type": "data", "value": "aGk="}}, "version": 1})");
    EXPECT_EQ(written, expected);
}

TEST(FilePreferencesStore, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // From top to bottom: text that is not JSON, a wrong outermost type, a missing member, then
    // entries that break the tagged form. Nothing is converted to fit: 1.5 is not cut to an
    // integer, "1" is not read as a double, 1 is not taken for true. The tag "boolean" is refused
    // although the enumerator has that name.
    const char* documents[] = {
        "{ not json",
        R"([1, 2])",
        R"({"version": 1})",
        R"({"values": {}})",
        R"({"values": {"a": {"type": "boolean", "value": true}}, "version": 1})",
        R"({"values": {"a": {"type": "bool", "value": 1}}, "version": 1})",
        R"({"values": {"a": {"type": "integer", "value": 1.5}}, "version": 1})",
        R"({"values": {"a": {"type": "double", "value": "1"}}, "version": 1})",
        R"({"values": {"a": {"type": "data", "value": "not base64!"}}, "version": 1})",
        R"({"values": {"a": {"type": "dictionary", "value": {"k": 1}}}, "version": 1})",
        R"({"values": {"a": {"type": "string"}}, "version": 1})",
        R"({"values": {"a": true}, "version": 1})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        test::TempDir dir;
        const auto file = dir / "preferences.json";
        writeFile(file, document);
        DebugLogCapture log;
        // Construction alone must move the bad file aside and log it once; the checks up to the
        // log count run before anything is set.
        FilePreferencesStore store(file);
        EXPECT_TRUE(store.values().empty());
        EXPECT_FALSE(isRegularFile(file));
        // The kept file has the same text as before, so what it held can still be recovered by
        // hand.
        EXPECT_EQ(readFile(dir / "preferences.json.bak", 1 << 20), document);
        EXPECT_EQ(log.lines().size(), 1u);
        store.set("isCameraEnabled", true);
        // With the bad file out of the way, saving works again under the original name.
        EXPECT_EQ(FilePreferencesStore(file).boolean("isCameraEnabled"), true);
    }
}

TEST(FilePreferencesStore, AFileThatCannotBeKeptAsideIsNeverWrittenOver)
{
    test::TempDir dir;
    const auto file = dir / "preferences.json";
    writeFile(file, "{ broken");
    // A folder that is not empty cannot be replaced by renaming a file onto it, so keeping the
    // broken file aside fails.
    std::filesystem::create_directories(dir / "preferences.json.bak" / "occupied");
    DebugLogCapture log;
    FilePreferencesStore store(file);
    store.set("isCameraEnabled", true);
    // The value lives in memory for this run, while the file on disk stays as it was.
    EXPECT_EQ(store.boolean("isCameraEnabled"), true);
    EXPECT_EQ(readFile(file, 1 << 20), "{ broken");
    // The one line covers loading and the set together, so a store that may not write does not
    // complain again at each change.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(FilePreferencesStore, AFailedSaveIsLoggedAndKeepsTheValueAndTheOldFile)
{
    test::TempDir dir;
    const auto file = dir / "preferences.json";
    FilePreferencesStore store(file);
    store.set("cameraResolution", std::string("720p"));
    DebugLogCapture log;
    {
        // The limit is far below the size of the document, so this save fails. It ends with the
        // block, before the results are checked.
        test::FileSizeLimit limit(16);
        store.set("cameraResolution", std::string("1080p"));
    }
    EXPECT_EQ(store.string("cameraResolution"), "1080p");
    EXPECT_TRUE(log.contains("[Preferences] ERROR: Couldn't save preferences"));
    // The old document is still whole, so a save must not truncate the existing file before the
    // new one is complete.
    EXPECT_EQ(FilePreferencesStore(file).string("cameraResolution"), "720p");
}
