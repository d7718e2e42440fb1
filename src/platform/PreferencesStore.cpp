/*
 * Keeps the preferences in a map behind one mutex and hands the map to save after a change.
 * Getters return copies made under the lock, so a result stays valid when another thread changes
 * the key. Because save runs with the mutex held and the mutex is not recursive, an override that
 * calls back into a public method of the store would deadlock.
 */
#include "platform/PreferencesStore.h"

#include "platform/DebugLog.h"
#include "platform/Logger.h"
#include "platform/FilePreferencesStore.h"

#include <cmath>

namespace tavren {

namespace {
constexpr Logger logger("Preferences");
} // namespace

// The cast relies on the variant and the enum listing their types in the same order: a std::string
// has index 3, which is PreferenceType::string.
PreferenceType typeOf(const PreferenceValue& value) { return static_cast<PreferenceType>(value.index()); }

PreferencesStore& PreferencesStore::standard()
{
    // A function-local static is built once even when several threads make the first call
    // together.
    static FilePreferencesStore store(FilePreferencesStore::defaultPath());
    return store;
}

PreferencesStore::PreferencesStore(Values initial) : values_(std::move(initial)) {}

std::optional<PreferenceValue> PreferencesStore::object(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<PreferenceValue>(found->second);
}

std::optional<PreferenceType> PreferencesStore::type(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<PreferenceType>(typeOf(found->second));
}

template <typename T>
std::optional<T> PreferencesStore::typed(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    // No conversion takes place: a key holding the integer 1 gives none when read as a real.
    const T* value = std::get_if<T>(&found->second);
    return value ? std::optional<T>(*value) : std::nullopt;
}

std::optional<bool> PreferencesStore::boolean(std::string_view key) const { return typed<bool>(key); }
std::optional<std::int64_t> PreferencesStore::integer(std::string_view key) const { return typed<std::int64_t>(key); }
std::optional<double> PreferencesStore::real(std::string_view key) const { return typed<double>(key); }
std::optional<std::string> PreferencesStore::string(std::string_view key) const { return typed<std::string>(key); }
std::optional<PreferenceData> PreferencesStore::data(std::string_view key) const { return typed<PreferenceData>(key); }
std::optional<PreferenceDictionary> PreferencesStore::dictionary(std::string_view key) const
{
    return typed<PreferenceDictionary>(key);
}

void PreferencesStore::set(std::string_view key, PreferenceValue value)
{
    if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number)) {
        logger.warning(formatNumber(*number) + " can't be stored under \"" + std::string(key)
                 + "\"; the key keeps its value");
        return;
    }
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found != values_.end()) {
        // An equal value costs no save. Variants compare their alternative first, so replacing the
        // integer 1 with the real 1.0 still counts as a change.
        if (found->second == value) {
            return;
        }
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    save(values_);
}

void PreferencesStore::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    // Removing an absent key changes nothing, so nothing is saved.
    if (found == values_.end()) {
        return;
    }
    values_.erase(found);
    save(values_);
}

void PreferencesStore::removeAll()
{
    std::lock_guard lock(mutex_);
    values_.clear();
    // Unlike remove, this saves even when the map was already empty.
    save(values_);
}

PreferencesStore::Values PreferencesStore::values() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace tavren
