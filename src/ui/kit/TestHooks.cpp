/*
 * Feeds a test's scripted dialog answers to the application and logs what was shown: active()
 * settles once whether hooks exist, nextAnswer() counts a request and looks it up through
 * readJson(), and record() appends to a log in the same folder.
 */
#include "ui/kit/TestHooks.h"

#include "platform/DebugLog.h"
#include "platform/FileIO.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace tavren {

TestHooks* TestHooks::active()
{
    // Set up on the first call, so a later change of the environment has no effect; an unset or
    // empty variable gives null.
    static const std::unique_ptr<TestHooks> hooks = []() -> std::unique_ptr<TestHooks> {
        const char* folder = std::getenv(environmentVariable);
        if (!folder || !*folder) {
            return nullptr;
        }
        debugLog(std::string("[TestHooks] Answers come from ") + folder);
        return std::make_unique<TestHooks>(folder);
    }();
    return hooks.get();
}

TestHooks::TestHooks(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

std::optional<nlohmann::json> TestHooks::nextAnswer(const std::string& kind)
{
    // Counts before any check, so a call that finds no file or entry still uses up a position: the
    // first call looks at entry 0, the next at entry 1.
    const std::size_t index = asked_[kind]++;
    const auto answers = readJson("answers");
    if (!answers || !answers->is_object() || !answers->contains(kind)) {
        return std::nullopt;
    }
    const auto& list = answers->at(kind);
    if (!list.is_array() || index >= list.size()) {
        return std::nullopt;
    }
    return list.at(index);
}

void TestHooks::record(const nlohmann::json& line)
{
    std::ofstream out(folder_ / "dialogs.jsonl", std::ios::app);
    out << line.dump() << '\n';
}

std::optional<nlohmann::json> TestHooks::readJson(std::string_view name) const
{
    try {
        const std::string bytes = readFile(folder_ / (std::string(name) + ".json"), 1 << 20);
        return nlohmann::json::parse(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace tavren
