#pragma once
// The typed key-value store that keeps the user's preferences between launches.
//
// Every value keeps its type: a key holds a Boolean, a whole number, a floating-point
// number, a text, raw bytes or a dictionary from text to text, and each typed getter
// gives a value only when the key holds that type. Callers that must tell "absent" from
// "holds something else" ask `object` or `type`.
//
// PreferencesStore::standard() is the application's store, a file in the user's
// configuration folder (FilePreferencesStore.h); InMemoryPreferencesStore serves tests.
// All operations may be called from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavren {

using PreferenceData = std::vector<std::uint8_t>;
using PreferenceDictionary = std::map<std::string, std::string>;

// The alternatives in the order of PreferenceType.
using PreferenceValue = std::variant<bool, std::int64_t, double, std::string, PreferenceData, PreferenceDictionary>;

enum class PreferenceType { boolean, integer, real, string, data, dictionary };

PreferenceType typeOf(const PreferenceValue& value);

class PreferencesStore {
public:
    using Values = std::map<std::string, PreferenceValue, std::less<>>;

    virtual ~PreferencesStore() = default;
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // The application's store, created on first use at FilePreferencesStore::defaultPath().
    static PreferencesStore& standard();

    std::optional<PreferenceValue> object(std::string_view key) const;
    std::optional<PreferenceType> type(std::string_view key) const;
    bool contains(std::string_view key) const { return type(key).has_value(); }

    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<PreferenceData> data(std::string_view key) const;
    std::optional<PreferenceDictionary> dictionary(std::string_view key) const;

    // Stores `value` under `key`, replacing whatever the key held. A floating-point
    // value that is not finite cannot be kept: the key is left as it was, with a log line.
    void set(std::string_view key, PreferenceValue value);
    void remove(std::string_view key);
    // Forgets every key of the application.
    void removeAll();

    Values values() const;

protected:
    explicit PreferencesStore(Values initial = {});

    // Called after each change, with the store's lock held, so saves happen in order.
    virtual void save(const Values& values) = 0;

private:
    template <typename T>
    std::optional<T> typed(std::string_view key) const;

    mutable std::mutex mutex_;
    Values values_;
};

class InMemoryPreferencesStore final : public PreferencesStore {
public:
    explicit InMemoryPreferencesStore(Values initial = {}) : PreferencesStore(std::move(initial)) {}

protected:
    void save(const Values&) override {}
};

} // namespace tavren
