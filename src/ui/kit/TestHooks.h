#pragma once
// Answers a test gives in place of a person, so that tests of the built application can
// drive its dialogs. Honoured only when the environment variable TAVREN_TEST_HOOKS names
// a folder; otherwise `active()` is null and nothing here is ever read.
//
// The folder holds:
//   answers.json      {"alert": ["Quit", ...], "openPanel": ["/path", null], "savePanel": [...]}:
//                     the answers to the dialogs of each kind, in the order they appear
//                     (null cancels). Read again at each dialog, so a test may add answers
//                     while the application runs.
//   dialogs.jsonl     written here: one line per dialog shown, {"kind", "title", "message",
//                     "buttons", "answer"}.
//   permissions.json  {"screen": bool, "microphone": bool, "camera": bool,
//                     "accessibility": bool}: stands in for the permission probes (consent
//                     prompts cannot run here).
// Main thread only. The files are tiny and read only under test.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

class TestHooks {
public:
    static constexpr const char* environmentVariable = "TAVREN_TEST_HOOKS";

    // The hooks named by the environment, or null.
    static TestHooks* active();

    explicit TestHooks(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // The answer to the next dialog of `kind`: the entry of answers.json at the number of
    // such dialogs already asked. None when there is no such entry (the dialog then takes
    // its default). Each call counts one dialog.
    std::optional<nlohmann::json> nextAnswer(const std::string& kind);

    // Appends one line to dialogs.jsonl.
    void record(const nlohmann::json& line);

    // <folder>/<name>.json, none when it is missing or is not JSON.
    std::optional<nlohmann::json> readJson(std::string_view name) const;

private:
    std::filesystem::path folder_;
    std::map<std::string, std::size_t> asked_;
};

} // namespace tavren
