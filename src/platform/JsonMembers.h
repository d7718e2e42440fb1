#pragma once
// The members of one JSON object, met one at a time, from a tree or straight from a
// text: a record's reader is written once and reads either. A member whose value the
// reader does not take is passed over.

#include "platform/JsonReader.h"
#include "platform/StrictJson.h"

#include <optional>
#include <string_view>

namespace tavren {

class JsonMembers {
public:
    // Both throw FormatError "\"what\" must be an object" for any other value.
    JsonMembers(const Json& object, std::string_view what);
    // Takes the object from `reader`, which must outlive this walk.
    JsonMembers(JsonReader& reader, std::string_view what);

    // The next member's name (valid until the next call), or none after the last.
    std::optional<std::string_view> next();
    // The value of the member just named; at most once per member.
    Json value();
    // The same for a member that names an option (a string in its enumeration), without
    // the value's copy.
    template <typename E>
    E option(std::string_view what)
    {
        if (reader_) {
            taken_ = true;
            return json::textToEnum<E>(reader_->text(what), what);
        }
        return json::toEnum<E>(*member_, what);
    }
    // The same for a member that holds a number, as json::toDouble reads it.
    double number(std::string_view what);
    // The same for a member that holds a UUID.
    Uuid uuid(std::string_view what);
    // Takes the value of the member just named when it is null, and says so.
    bool skipNull();

private:
    JsonReader* reader_ = nullptr;
    bool taken_ = true;
    bool ended_ = false;
    const Json* object_ = nullptr;
    Json::const_iterator member_;
    bool started_ = false;
};

} // namespace tavren
