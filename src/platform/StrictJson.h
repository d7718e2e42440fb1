#pragma once
// Strict reading and writing of the JSON documents Tavren stores.
//
// Readers demand exact JSON types: a number where a number belongs, true or false where
// a boolean belongs, whole numbers within range for integers. Any breach throws
// FormatError naming the member, so callers reject a document as a whole.
// Writers refuse non-finite numbers (nlohmann would silently write them as null).

#include "platform/EnumText.h"
#include "platform/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

using Json = nlohmann::json;

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// Parses UTF-8 text; syntax errors become FormatError.
Json parse(std::string_view text);

// Pretty-printed (two spaces), keys of every object in ascending order.
// Throws FormatError when the document holds a NaN or an infinity.
std::string dumpPretty(const Json& document);
// Same checks, compact form.
std::string dumpCompact(const Json& document);

// A single-precision value as the shortest decimal that narrows back to it
// (1.2F is written 1.2, not 1.2000000476837158).
Json floatNumber(float value);

// The errors of the readers below, for readers that walk a text instead of a tree:
// "\"what\" must be <expected>" and "the required member \"key\" is missing".
[[noreturn]] void wrongType(std::string_view what, std::string_view expected);
[[noreturn]] void missingMember(std::string_view key);

// Value readers; `what` names the value in the error.
bool toBool(const Json& value, std::string_view what);
double toDouble(const Json& value, std::string_view what);          // any finite JSON number
// A finite number within the single-precision range, narrowed to float.
float toFloat(const Json& value, std::string_view what);
std::int64_t toInt64(const Json& value, std::string_view what);      // a whole number in range
std::uint32_t toUInt32(const Json& value, std::string_view what);    // a whole number 0...2^32-1
std::int32_t toInt32(const Json& value, std::string_view what);
std::string toString(const Json& value, std::string_view what);
// A UUID text in its 8-4-4-4-12 form (either letter case).
Uuid toUuid(const Json& value, std::string_view what);
Uuid textToUuid(std::string_view text, std::string_view what);
const Json& toObject(const Json& value, std::string_view what);
const Json& toArray(const Json& value, std::string_view what);

// The option a text names; `what` names the value in the error.
template <typename E>
E textToEnum(std::string_view text, std::string_view what)
{
    if (auto parsed = enumFromText<E>(text)) {
        return *parsed;
    }
    throw FormatError("\"" + std::string(what) + "\" has an unknown value \"" + std::string(text) + "\"");
}

template <typename E>
E toEnum(const Json& value, std::string_view what)
{
    return textToEnum<E>(toString(value, what), what);
}

// A member that must be present (null counts as a wrong type for the reader that follows).
const Json& require(const Json& object, std::string_view key);
// A member that may be absent; missing and null both read as absent.
const Json* optional(const Json& object, std::string_view key);

// Shorthands for the common member reads.
bool requireBool(const Json& object, std::string_view key);
double requireDouble(const Json& object, std::string_view key);
std::int64_t requireInt64(const Json& object, std::string_view key);
std::string requireString(const Json& object, std::string_view key);
Uuid requireUuid(const Json& object, std::string_view key);

std::optional<bool> optionalBool(const Json& object, std::string_view key);
std::optional<double> optionalDouble(const Json& object, std::string_view key);
std::optional<std::int64_t> optionalInt64(const Json& object, std::string_view key);
std::optional<std::uint32_t> optionalUInt32(const Json& object, std::string_view key);
std::optional<std::string> optionalString(const Json& object, std::string_view key);

template <typename E>
E requireEnum(const Json& object, std::string_view key)
{
    return toEnum<E>(require(object, key), key);
}

template <typename E>
std::optional<E> optionalEnum(const Json& object, std::string_view key)
{
    const Json* value = optional(object, key);
    return value ? std::optional<E>(toEnum<E>(*value, key)) : std::nullopt;
}

// Writes `value` under `key` only when present: absent members are left out, never null.
template <typename T>
void putOptional(Json& object, const char* key, const std::optional<T>& value)
{
    if (value) {
        if constexpr (std::is_enum_v<T>) {
            object[key] = std::string(enumToText(*value));
        } else {
            object[key] = *value;
        }
    }
}

// Reads the required array member `key`, each element with `T::fromJson(element)`. An error
// names the element by its position from 1 ("event 3: ..."), so a bad list is rejected whole
// with a message that finds the culprit.
template <typename T>
std::vector<T> requireList(const Json& object, std::string_view key, std::string_view elementName)
{
    const Json& array = toArray(require(object, key), key);
    std::vector<T> result;
    result.reserve(array.size());
    for (const Json& element : array) {
        try {
            result.push_back(T::fromJson(element));
        } catch (const FormatError& error) {
            throw FormatError(std::string(elementName) + " " + std::to_string(result.size() + 1) + ": " + error.what());
        }
    }
    return result;
}

// An array of `element.toJson()` in list order.
template <typename T>
Json listToJson(const std::vector<T>& list)
{
    Json array = Json::array();
    for (const T& element : list) {
        array.push_back(element.toJson());
    }
    return array;
}

} // namespace json
} // namespace tavren
