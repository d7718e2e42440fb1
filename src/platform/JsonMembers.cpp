/*
 * Walks an object's members from one of two sources: the reader when reader_ is set, otherwise the
 * tree through an iterator. The getters mark a reader's value as taken, and next() skips an
 * untaken one, because the reader still stands before it. taken_ starts true, so the first call
 * skips nothing.
 */
#include "platform/JsonMembers.h"

namespace tavren {

JsonMembers::JsonMembers(const Json& object, std::string_view what) : object_(&json::toObject(object, what)) {}

JsonMembers::JsonMembers(JsonReader& reader, std::string_view what) : reader_(&reader)
{
    reader.enterObject(what);
}

std::optional<std::string_view> JsonMembers::next()
{
    // Once the closing brace is taken, another nextKey() would read on in the enclosing container.
    if (ended_) {
        return std::nullopt;
    }
    if (reader_) {
        if (!taken_) {
            reader_->skip();
        }
        const std::optional<std::string_view> key = reader_->nextKey();
        taken_ = false;
        ended_ = !key;
        return key;
    }
    if (started_) {
        ++member_;
    } else {
        member_ = object_->begin();
        started_ = true;
    }
    if (member_ == object_->end()) {
        ended_ = true;
        return std::nullopt;
    }
    return std::string_view(member_.key());
}

double JsonMembers::number(std::string_view what)
{
    if (reader_) {
        taken_ = true;
        return reader_->decimal(what);
    }
    return json::toDouble(*member_, what);
}

Uuid JsonMembers::uuid(std::string_view what)
{
    if (reader_) {
        taken_ = true;
        return json::textToUuid(reader_->text(what), what);
    }
    return json::toUuid(*member_, what);
}

bool JsonMembers::skipNull()
{
    if (reader_) {
        // A value other than null stays untaken, so a getter can still read it.
        taken_ = reader_->skipNull();
        return taken_;
    }
    return member_->is_null();
}

Json JsonMembers::value()
{
    if (reader_) {
        taken_ = true;
        return reader_->value();
    }
    return *member_;
}

} // namespace tavren
