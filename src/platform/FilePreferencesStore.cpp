/*
 * Keeps preferences in one JSON document that is read whole at construction and rewritten whole on
 * each save. Loading runs before the base class is built, because the base takes the parsed
 * values; what remains here is the path and whether writing is allowed. Each value is stored with
 * a type name, which decides how it is decoded. A document that can't be read is moved aside, and
 * if even that fails, saving is turned off so the file stays untouched.
 */
#include "platform/FilePreferencesStore.h"

#include "platform/Logger.h"
#include "platform/EnumText.h"
#include "platform/FileIO.h"
#include "platform/StrictJson.h"

#include <QByteArray>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tavren {

namespace {
constexpr Logger logger("Preferences");
} // namespace

// The specialisation has to stand in this namespace, outside the unnamed one, and before encode
// and decode first use the table. The texts are part of the file format: changing one makes
// existing files unreadable.
template <>
struct EnumCases<PreferenceType> {
    static constexpr std::array cases{
        EnumCase{PreferenceType::boolean, "bool"},     EnumCase{PreferenceType::integer, "integer"},
        EnumCase{PreferenceType::real, "double"},      EnumCase{PreferenceType::string, "string"},
        EnumCase{PreferenceType::data, "data"},        EnumCase{PreferenceType::dictionary, "dictionary"},
    };
};

namespace {

// 16777216 bytes; readFile throws for a larger file, which load then treats like any other
// unreadable one.
constexpr std::uint64_t maximumFileBytes = 16 * 1024 * 1024;

std::string toBase64(const PreferenceData& bytes)
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return raw.toBase64().toStdString();
}

PreferenceData fromBase64(const std::string& text, const std::string& key)
{
    // Without the abort option Qt skips invalid characters and returns whatever bytes are left, so
    // damaged text would pass as data.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw FormatError("\"" + key + "\" holds data that is not base64 text");
    }
    return PreferenceData(decoded.decoded.begin(), decoded.decoded.end());
}

// A boolean becomes {"type": "bool", "value": true}. Byte data goes through base64, since JSON has
// no type for raw bytes; the other alternatives are stored as they are.
Json encode(const PreferenceValue& value)
{
    Json entry = Json::object();
    entry["type"] = std::string(enumToText(typeOf(value)));
    std::visit(
        [&entry](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, PreferenceData>) {
                entry["value"] = toBase64(v);
            } else {
                entry["value"] = v;
            }
        },
        value);
    return entry;
}

PreferenceValue decode(const std::string& key, const Json& entry)
{
    json::toObject(entry, key);
    const auto type = json::requireEnum<PreferenceType>(entry, "type");
    const Json& value = json::require(entry, "value");
    switch (type) {
    case PreferenceType::boolean:
        return json::toBool(value, key);
    case PreferenceType::integer:
        return json::toInt64(value, key);
    case PreferenceType::real:
        return json::toDouble(value, key);
    case PreferenceType::string:
        return json::toString(value, key);
    case PreferenceType::data:
        return fromBase64(json::toString(value, key), key);
    case PreferenceType::dictionary: {
        PreferenceDictionary dictionary;
        for (const auto& [name, text] : json::toObject(value, key).items()) {
            dictionary.emplace(name, json::toString(text, key + "." + name));
        }
        return dictionary;
    }
    }
    // Reached only if the type matches none of the cases above.
    throw FormatError("\"" + key + "\" has no known type");
}

PreferencesStore::Values parseDocument(const std::string& text)
{
    const Json document = json::parse(text);
    json::toObject(document, "preferences");
    json::requireInt64(document, "version");
    PreferencesStore::Values values;
    // One entry that fails to decode throws out of the loop, so the whole document counts as
    // unreadable and no partial set of values is returned.
    for (const auto& [key, entry] : json::toObject(json::require(document, "values"), "values").items()) {
        values.emplace(key, decode(key, entry));
    }
    return values;
}

std::filesystem::path homeFolder()
{
    // An empty HOME counts as unset; the user database is asked next, and the root folder is the
    // last resort.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

} // namespace

// The path is passed on as a copy, not moved, because load reads it in the same argument list and
// the order of evaluation isn't fixed.
FilePreferencesStore::FilePreferencesStore(std::filesystem::path path) : FilePreferencesStore(path, load(path)) {}

FilePreferencesStore::FilePreferencesStore(std::filesystem::path path, Loaded loaded)
    : PreferencesStore(std::move(loaded.values)), path_(std::move(path)), mayWrite_(loaded.mayWrite)
{
}

std::filesystem::path FilePreferencesStore::defaultPath()
{
    std::filesystem::path folder;
    // Relative values are invalid by the XDG rules and must be ignored.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome == '/') {
        folder = configHome;
    } else {
        folder = homeFolder() / ".config";
    }
    return folder / "tavren" / "preferences.json";
}

FilePreferencesStore::Loaded FilePreferencesStore::load(const std::filesystem::path& path)
{
    std::error_code error;
    // Looks at the link itself, so a dangling symbolic link isn't taken for a missing file; it
    // fails to read and is moved aside below.
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) {
        return {};
    }
    try {
        return {parseDocument(readFile(path, maximumFileBytes)), true};
    } catch (const std::exception& failure) {
        // preferences.json becomes preferences.json.bak, replacing an earlier file of that name.
        // The next save would otherwise overwrite what the user might still recover.
        std::filesystem::path aside = path;
        aside += ".bak";
        std::filesystem::rename(path, aside, error);
        if (error) {
            logger.error("Couldn't read \"" + path.string() + "\" (" + failure.what()
                     + ") nor keep it aside, so preferences won't be saved: " + error.message());
            return {{}, false};
        }
        logger.warning("Couldn't read \"" + path.string() + "\", kept it as \"" + aside.string()
                 + "\" and started without preferences: " + failure.what());
        return {};
    }
}

void FilePreferencesStore::save(const Values& values)
{
    // The unreadable file is still in place, and writing would destroy it.
    if (!mayWrite_) {
        return;
    }
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        entries[key] = encode(value);
    }
    const Json document{{"values", entries}, {"version", 1}};
    try {
        // The error is not checked here: if the folder is missing, the write below throws and that
        // failure is logged.
        std::error_code error;
        std::filesystem::create_directories(path_.parent_path(), error);
        writeFileAtomically(path_, json::dumpPretty(document));
    } catch (const std::exception& failure) {
        // A failed write is logged and goes no further, so the caller isn't told of it.
        logger.error(std::string("Couldn't save preferences: ") + failure.what());
    }
}

} // namespace tavren
