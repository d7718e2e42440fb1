#include "platform/StrictJson.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavren::json {
namespace {

// Recurses through objects and arrays and throws at the first NaN or infinity. Only floating-point
// nodes need the test, since the other types cannot hold such a value.
void checkFinite(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        if (!std::isfinite(value.get<double>())) {
            throw FormatError("a value is not a finite number and cannot be written");
        }
        break;
    case Json::value_t::object:
    case Json::value_t::array:
        for (const auto& child : value) {
            checkFinite(child);
        }
        break;
    default:
        break;
    }
}

// Integers may arrive as JSON integers or as whole floating-point numbers (2.0).
template <typename Int>
Int toInteger(const Json& value, std::string_view what, std::string_view expected)
{
    // This test must come before is_number_integer(), which is also true for unsigned values. Read
    // as int64_t, 18446744073709551615 would turn into -1 and pass as a valid integer.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            wrongType(what, expected);
        }
        return static_cast<Int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        // The lower bound is compared as signed, so -1 fails for uint32_t, whose minimum is 0. The
        // upper bound is compared as unsigned, and only for v > 0, because a negative v would
        // convert to a huge number.
        if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min())
            || (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))) {
            wrongType(what, expected);
        }
        return static_cast<Int>(v);
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // The bounds are exact powers of two, so the comparisons are exact.
        const double low = static_cast<double>(std::numeric_limits<Int>::min());
        // For int32_t, digits is 31, so high is 2147483648 and is itself excluded: 2147483647.0
        // passes, 2147483648.0 does not. The maximum of int64_t has no exact double, which is why
        // the limit is one past it.
        const double high = std::ldexp(1.0, std::numeric_limits<Int>::digits);
        if (std::isfinite(v) && std::trunc(v) == v && v >= low && v < high) {
            return static_cast<Int>(v);
        }
    }
    // Reached by values that are not numbers and by floats that are fractional or out of range,
    // such as 2.5.
    wrongType(what, expected);
}

} // namespace

void wrongType(std::string_view what, std::string_view expected)
{
    throw FormatError("\"" + std::string(what) + "\" must be " + std::string(expected));
}

void missingMember(std::string_view key)
{
    throw FormatError("the required member \"" + std::string(key) + "\" is missing");
}

Json parse(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // Not only syntax errors: a number too large for a double ("1e400") is out_of_range.
        throw FormatError(std::string("the document is not valid JSON: ") + error.what());
    }
}

std::string dumpPretty(const Json& document)
{
    checkFinite(document);
    // The strict handler makes dump throw the library's own exception on a string that is not
    // valid UTF-8, instead of replacing or dropping bytes.
    return document.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
}

std::string dumpCompact(const Json& document)
{
    checkFinite(document);
    return document.dump(-1, ' ', false, Json::error_handler_t::strict);
}

Json floatNumber(float value)
{
    char digits[32];
    // to_chars without a precision gives the shortest text that reads back as the same float, and
    // adds no terminator, so end marks where it stops. Reading "1.2" back as a double gives the
    // double nearest 1.2, which dump then prints as 1.2.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    double wide = value;
    std::from_chars(digits, end, wide);
    return wide;
}

bool toBool(const Json& value, std::string_view what)
{
    if (!value.is_boolean()) {
        wrongType(what, "true or false");
    }
    return value.get<bool>();
}

double toDouble(const Json& value, std::string_view what)
{
    if (!value.is_number()) {
        wrongType(what, "a number");
    }
    // Integers are accepted too; beyond 2^53 they may be rounded to the nearest double.
    const double v = value.get<double>();
    if (!std::isfinite(v)) {
        wrongType(what, "a finite number");
    }
    return v;
}

float toFloat(const Json& value, std::string_view what)
{
    // Narrowing a double outside the single-precision range is undefined behaviour, and
    // an infinite float could never be written back.
    const double wide = toDouble(value, what);
    // 1e39 is a finite double but is rejected here. Very small values pass and may round to zero.
    if (std::fabs(wide) > std::numeric_limits<float>::max()) {
        wrongType(what, "a number within single precision");
    }
    return static_cast<float>(wide);
}

std::int64_t toInt64(const Json& value, std::string_view what)
{
    return toInteger<std::int64_t>(value, what, "a whole number");
}

std::uint32_t toUInt32(const Json& value, std::string_view what)
{
    return toInteger<std::uint32_t>(value, what, "a whole number from 0 to 4294967295");
}

std::int32_t toInt32(const Json& value, std::string_view what)
{
    return toInteger<std::int32_t>(value, what, "a 32-bit whole number");
}

std::string toString(const Json& value, std::string_view what)
{
    if (!value.is_string()) {
        wrongType(what, "a string");
    }
    return value.get<std::string>();
}

const Json& toObject(const Json& value, std::string_view what)
{
    if (!value.is_object()) {
        wrongType(what, "an object");
    }
    return value;
}

const Json& toArray(const Json& value, std::string_view what)
{
    if (!value.is_array()) {
        wrongType(what, "an array");
    }
    return value;
}

const Json& require(const Json& object, std::string_view key)
{
    toObject(object, "the document");
    // find is reached only once the value is known to be an object; the error says "the document"
    // because only the key's name is known here.
    const auto it = object.find(key);
    if (it == object.end()) {
        missingMember(key);
    }
    return *it;
}

const Json* optional(const Json& object, std::string_view key)
{
    toObject(object, "the document");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    // The pointer leads into the caller's tree and is valid only while that member exists.
    return &*it;
}

bool requireBool(const Json& object, std::string_view key) { return toBool(require(object, key), key); }
double requireDouble(const Json& object, std::string_view key) { return toDouble(require(object, key), key); }
std::int64_t requireInt64(const Json& object, std::string_view key) { return toInt64(require(object, key), key); }
std::string requireString(const Json& object, std::string_view key) { return toString(require(object, key), key); }

Uuid toUuid(const Json& value, std::string_view what)
{
    if (!value.is_string()) {
        wrongType(what, "a string");
    }
    return textToUuid(value.get_ref<const std::string&>(), what);
}

Uuid textToUuid(std::string_view text, std::string_view what)
{
    if (auto uuid = Uuid::parse(text)) {
        return *uuid;
    }
    throw FormatError("\"" + std::string(what) + "\" is not a valid UUID: \"" + std::string(text) + "\"");
}

Uuid requireUuid(const Json& object, std::string_view key) { return toUuid(require(object, key), key); }

namespace {
// Only absence gives an empty result. A member that is present with the wrong type still makes the
// reader throw, so optionalBool yields nothing for null but fails on "yes".
template <typename T, typename Reader>
std::optional<T> readOptional(const Json& object, std::string_view key, Reader reader)
{
    const Json* value = optional(object, key);
    return value ? std::optional<T>(reader(*value, key)) : std::nullopt;
}
} // namespace

std::optional<bool> optionalBool(const Json& object, std::string_view key) { return readOptional<bool>(object, key, toBool); }
std::optional<double> optionalDouble(const Json& object, std::string_view key) { return readOptional<double>(object, key, toDouble); }
std::optional<std::int64_t> optionalInt64(const Json& object, std::string_view key) { return readOptional<std::int64_t>(object, key, toInt64); }
std::optional<std::uint32_t> optionalUInt32(const Json& object, std::string_view key) { return readOptional<std::uint32_t>(object, key, toUInt32); }
std::optional<std::string> optionalString(const Json& object, std::string_view key) { return readOptional<std::string>(object, key, toString); }

} // namespace tavren::json
