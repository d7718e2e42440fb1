#pragma once
// Reads a JSON text front to back without building a tree of it: the caller walks the
// members and elements it knows and takes each value where it stands. A document of a
// few hundred megabytes so becomes records without the tree in between, which would
// take several times the text in memory and most of the reading time.
//
// It accepts exactly the texts json::parse accepts (UTF-8 with an optional byte order
// mark, numbers within the double range) and refuses any other with FormatError "the
// document is not valid JSON: ...". Values it hands over as Json are small: one scalar,
// or one object or array that a caller reads as a tree of its own. Nesting costs no
// recursion, however deep.

#include "platform/StrictJson.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavren {

class JsonReader {
public:
    // `text` must outlive the reader.
    explicit JsonReader(std::string_view text);

    enum class Kind { null, boolean, number, string, object, array };
    // The kind of the value that starts here.
    Kind next();

    // Takes the '{' of an object, or throws FormatError "\"what\" must be an object".
    void enterObject(std::string_view what);
    // The name of the object's next member, the reader then standing before its value;
    // none once the closing '}' is taken. The name stays valid until the reader takes
    // another member name.
    std::optional<std::string_view> nextKey();

    // Takes the '[' of an array, or throws FormatError "\"what\" must be an array".
    void enterArray(std::string_view what);
    // Whether another element follows, the reader then standing before it; false once the
    // closing ']' is taken.
    bool nextElement();

    // The value here: a scalar as it is, an object or array as a tree of its own.
    Json value();
    // The string here, or FormatError "\"what\" must be a string"; valid until the
    // reader takes another value.
    std::string_view text(std::string_view what);
    // The number here as a double, as json::toDouble makes of it in a tree, or
    // FormatError "\"what\" must be a number"; no Json is built for it.
    double decimal(std::string_view what);
    // Passes over the value here.
    void skip();
    // Takes a null and says so; anything else stays.
    bool skipNull();

    // After the document's one value: only white space may follow.
    void finish();

    // Where a value starts, to come back to when reading it failed half way: `skipFrom`
    // goes back there and passes over the whole value instead (refusing it only for bad
    // JSON).
    struct Mark {
        std::size_t position;
        std::size_t depth;
        bool fresh;
    };
    Mark mark();
    void skipFrom(const Mark& mark);

private:
    [[noreturn]] void fail(std::string_view problem) const;
    void skipSpace();
    char peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }
    bool atEnd() const { return position_ >= text_.size(); }
    void expect(char c, std::string_view problem);
    void literal(std::string_view word);
    // The string starting here, in place, or unescaped into `scratch` when it has escapes.
    std::string_view string(std::string& scratch);
    // Takes the number here and says whether it is written whole (no fraction, no exponent).
    std::string_view numberText(bool& whole);
    // The number `token` (taken from the text) names, refused when no double holds it.
    double finiteDouble(std::string_view token);
    Json number();
    // Takes a scalar or opens a container.
    void startValue();
    // Takes the '}' or ']' that closes the innermost container.
    void close();

    std::string_view text_;
    std::size_t position_ = 0;
    std::vector<char> open_; // the closers of the containers entered, innermost last
    bool fresh_ = false;     // just inside a container: no element yet, so no comma
    std::string scratch_;    // for values
    std::string keyScratch_; // for member names, which stay while their value is read
};

} // namespace tavren
