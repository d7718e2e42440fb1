#pragma once
// The preferences store kept in one JSON file, by default
// $XDG_CONFIG_HOME/tavren/preferences.json (~/.config/tavren/ when XDG_CONFIG_HOME is
// unset, empty or relative).
//
// File format: one UTF-8 JSON object
//
//   {
//     "values": {
//       "<key>": { "type": "<type>", "value": <value> },
//       ...
//     },
//     "version": 1
//   }
//
// where each value is tagged with its type so that it reads back as the same type:
//
//   "bool"        true or false
//   "integer"     a whole JSON number within the signed 64-bit range
//   "double"      a finite JSON number
//   "string"      a JSON string
//   "data"        the bytes as standard base64 text (with padding)
//   "dictionary"  a JSON object whose members are all strings
//
// "version" is a whole number and is not tested; unknown top-level members are ignored.
// A file that breaks any of these rules, or cannot be read, is renamed by adding ".bak"
// to its name and the store starts empty; it is never written over before that. Every
// change rewrites the whole file atomically, with the keys in ascending order.

#include "platform/PreferencesStore.h"

#include <filesystem>

namespace tavren {

class FilePreferencesStore final : public PreferencesStore {
public:
    explicit FilePreferencesStore(std::filesystem::path path);

    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return path_; }

protected:
    void save(const Values& values) override;

private:
    struct Loaded {
        Values values;
        bool mayWrite = true;
    };
    FilePreferencesStore(std::filesystem::path path, Loaded loaded);
    static Loaded load(const std::filesystem::path& path);

    std::filesystem::path path_;
    // False when an unreadable file could not be moved aside: it must not be replaced.
    bool mayWrite_;
};

} // namespace tavren
