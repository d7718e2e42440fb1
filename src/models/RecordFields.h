#pragma once
// Reading and writing of the edit document's records (settings, snapshot, document)
// from one table per record, best kept in the record itself:
//
//   struct ZoomSettings {
//       double zoomLevel = 2.0;
//       bool isEnabled = true;
//       static constexpr auto fields()
//       {
//           return std::tuple{Field{"zoomLevel", &ZoomSettings::zoomLevel},
//                             Field{"isEnabled", &ZoomSettings::isEnabled}};
//       }
//   };
//
// Such a record needs nothing more to be a field of another. A record whose table lives
// in its .cpp gives fromJson and toJson made from it instead.
//
// The JSON key equals the field name and the default is the one the record's own
// declaration gives. Every key is optional: missing or null keeps the default. A value
// of the wrong JSON type or an unknown option text throws FormatError for the whole
// record. Values are taken as they stand, never clamped. Equality is the records'
// defaulted operator==, which compares exactly the declared fields.

#include "models/SharedList.h"
#include "platform/JsonReader.h"
#include "platform/StrictJson.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tavren {

template <typename Record, typename T>
struct Field {
    std::string_view key;
    T Record::*member;
};

template <typename Record, typename T>
Field(std::string_view, T Record::*) -> Field<Record, T>;

template <typename Record, typename... T>
Record readRecord(const Json& value, std::string_view what, const std::tuple<Field<Record, T>...>& table);
template <typename Record, typename... F>
Json writeRecord(const Record& record, const std::tuple<F...>& table);

namespace fields {

template <typename T>
concept TextOption = requires { EnumCases<T>::cases; };

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<std::vector<T>> : std::true_type {};
template <typename T>
struct IsList<SharedList<T>> : std::true_type {};

// A record that names its fields in a table of its own, `static constexpr auto fields()`:
// read and written by the table alone, under the key it is stored under.
template <typename T>
concept TabledRecord = requires { T::fields(); };

template <typename T>
concept NestedRecord = requires(const Json& value, const T& record) {
    { T::fromJson(value) } -> std::same_as<T>;
    { record.toJson() } -> std::same_as<Json>;
};

template <typename T>
void read(const Json& value, std::string_view key, T& target)
{
    if constexpr (std::is_same_v<T, double>) {
        target = json::toDouble(value, key);
    } else if constexpr (std::is_same_v<T, float>) {
        target = json::toFloat(value, key);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        target = json::toInt64(value, key);
    } else if constexpr (std::is_same_v<T, bool>) {
        target = json::toBool(value, key);
    } else if constexpr (std::is_same_v<T, std::string>) {
        target = json::toString(value, key);
    } else if constexpr (TextOption<T>) {
        target = json::toEnum<T>(value, key);
    } else if constexpr (IsOptional<T>::value) {
        read(value, key, target.emplace());
    } else if constexpr (IsList<T>::value) {
        // One bad element fails the whole list.
        std::vector<typename T::value_type> elements;
        for (const Json& element : json::toArray(value, key)) {
            read(element, key, elements.emplace_back());
        }
        target = std::move(elements);
    } else if constexpr (TabledRecord<T>) {
        target = readRecord(value, key, T::fields());
    } else {
        static_assert(NestedRecord<T>, "no JSON form for this field type");
        target = T::fromJson(value);
    }
}

// Records with a reader of their own that takes them straight from the text.
template <typename T>
concept StreamedRecord = requires(JsonReader& reader) {
    { T::read(reader) } -> std::same_as<T>;
};

// As read above, straight from the text where `reader` stands: lists element by element,
// records that can be read so too; any other value is taken as a small tree and read as
// above.
template <typename T>
void read(JsonReader& reader, std::string_view key, T& target)
{
    if constexpr (IsOptional<T>::value) {
        read(reader, key, target.emplace());
    } else if constexpr (IsList<T>::value) {
        std::vector<typename T::value_type> elements;
        reader.enterArray(key);
        while (reader.nextElement()) {
            read(reader, key, elements.emplace_back());
        }
        target = std::move(elements);
    } else if constexpr (StreamedRecord<T>) {
        target = T::read(reader);
    } else {
        read(reader.value(), key, target);
    }
}

template <typename T>
Json toJson(const T& value)
{
    if constexpr (TextOption<T>) {
        return std::string(enumToText(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return json::floatNumber(value);
    } else if constexpr (IsList<T>::value) {
        Json array = Json::array();
        for (const auto& element : value) {
            array.push_back(toJson(element));
        }
        return array;
    } else if constexpr (TabledRecord<T>) {
        return writeRecord(value, T::fields());
    } else if constexpr (requires { { value.toJson() } -> std::same_as<Json>; }) {
        return value.toJson();
    } else {
        return value;
    }
}

template <typename T>
void write(Json& object, std::string_view key, const T& value)
{
    if constexpr (IsOptional<T>::value) {
        if (value) { // absent values are left out, never written as null
            write(object, key, *value);
        }
    } else {
        object[std::string(key)] = toJson(value);
    }
}

} // namespace fields

template <typename Record, typename... T>
Record readRecord(const Json& value, std::string_view what, const std::tuple<Field<Record, T>...>& table)
{
    const Json& object = json::toObject(value, what);
    Record record;
    auto readOne = [&](const auto& field) {
        if (const Json* member = json::optional(object, field.key)) {
            fields::read(*member, field.key, record.*(field.member));
        }
    };
    std::apply([&](const auto&... field) { (readOne(field), ...); }, table);
    return record;
}

// Reads the member `key`, whose value `reader` stands before, into its field of `record`;
// false when the table has no such field (the value is then left where it is). The table
// may hold fields of the record's bases too.
template <typename Record, typename... F>
bool readMember(JsonReader& reader, std::string_view key, Record& record, const std::tuple<F...>& table)
{
    bool known = false;
    const auto readOne = [&](const auto& field) {
        if (known || field.key != key) {
            return;
        }
        known = true;
        if (!reader.skipNull()) {
            fields::read(reader, field.key, record.*(field.member));
        }
    };
    std::apply([&](const auto&... field) { (readOne(field), ...); }, table);
    return known;
}

// As readRecord above, straight from the text where `reader` stands.
template <typename Record, typename... T>
Record readRecord(JsonReader& reader, std::string_view what, const std::tuple<Field<Record, T>...>& table)
{
    reader.enterObject(what);
    Record record;
    while (const std::optional<std::string_view> key = reader.nextKey()) {
        if (!readMember(reader, *key, record, table)) {
            reader.skip();
        }
    }
    return record;
}

template <typename Record, typename... F>
Json writeRecord(const Record& record, const std::tuple<F...>& table)
{
    Json object = Json::object();
    std::apply([&](const auto&... field) { (fields::write(object, field.key, record.*(field.member)), ...); },
               table);
    return object;
}

} // namespace tavren
