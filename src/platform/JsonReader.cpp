/*
 * Scans the text with one forward position and checks the grammar as it goes. The kind of a value
 * is told from its first character; scalars are then read whole, while containers are only opened,
 * their closers being kept on the open_ stack instead of in recursive calls. The flag fresh_ tells
 * nextKey() and nextElement() whether a comma is due, so whatever takes a value clears it. Callers
 * must take or skip each member's or element's value before asking for the next one, and call
 * finish() at the end to refuse trailing text.
 */
#include "platform/JsonReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace tavren {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes that end a string's plain run, which is taken as it stands: the closing quote,
// an escape, a control character (refused) and anything beyond ASCII (checked as UTF-8).
constexpr std::array<bool, 256> endsPlainRun = [] {
    // Computed at compile time and indexed by unsigned byte value, so the scan in string() costs
    // one lookup per character.
    std::array<bool, 256> ends{};
    for (std::size_t c = 0; c < ends.size(); ++c) {
        ends[c] = c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
    }
    return ends;
}();

// The length of the well-formed UTF-8 sequence that starts `text` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8Sequence(std::string_view text)
{
    // Past the end this yields 0, which lies in none of the ranges that follows() tests, so a
    // sequence cut off by the end of the text fails without a length check of its own.
    const auto byte = [&](std::size_t i) -> unsigned { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    const auto follows = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    // 0xC0 and 0xC1 are left out as leads: they could only spell ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return follows(1) ? 2 : 0;
    }
    // A second byte below 0xA0 would encode something under U+0800, which fits in two bytes.
    if (lead == 0xE0) {
        return follows(1, 0xA0) && follows(2) ? 3 : 0;
    }
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        return follows(1) && follows(2) ? 3 : 0;
    }
    // Second bytes from 0xA0 on would encode the surrogates U+D800 to U+DFFF.
    if (lead == 0xED) {
        return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    }
    // A second byte below 0x90 would encode something under U+10000, which fits in three bytes.
    if (lead == 0xF0) {
        return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return follows(1) && follows(2) && follows(3) ? 4 : 0;
    }
    // A second byte above 0x8F would pass U+10FFFF.
    if (lead == 0xF4) {
        return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

// Expects a code point that is no surrogate and at most U+10FFFF, which string() ensures before
// the call. U+00E9, for example, takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes
// C3 A9.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A number that from_chars finds out of range: infinite when too large, and when too
// small what the C library makes of it (zero or a subnormal), as json::parse takes it.
// The C locale, whatever the application's: its decimal point is '.'.
double outOfRangeNumber(std::string_view token)
{
    // Created on the first call and kept for the life of the process. The token is copied below
    // because strtod_l needs a terminating zero, while the token is a view into the middle of the
    // text.
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string terminated(token);
    return strtod_l(terminated.c_str(), nullptr, plain);
}

} // namespace

JsonReader::JsonReader(std::string_view text) : text_(text)
{
    // A byte order mark may lead the text, but only a whole one.
    if (!text_.empty() && static_cast<unsigned char>(text_[0]) == 0xEF) {
        if (!text_.starts_with("\xEF\xBB\xBF")) {
            fail("the byte order mark is broken");
        }
        // The mark is stepped over rather than cut from text_, so positions keep counting from the
        // start of the original text.
        position_ = 3;
    }
}

void JsonReader::fail(std::string_view problem) const
{
    const std::size_t at = std::min(position_, text_.size());
    const auto before = text_.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    throw FormatError("the document is not valid JSON: " + std::string(problem) + " at line " +
                      std::to_string(line) + ", column " + std::to_string(column));
}

void JsonReader::skipSpace()
{
    while (position_ < text_.size()) {
        const char c = text_[position_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return;
        }
        ++position_;
    }
}

void JsonReader::expect(char c, std::string_view problem)
{
    if (peek() != c || atEnd()) {
        fail(problem);
    }
    ++position_;
}

void JsonReader::literal(std::string_view word)
{
    // Compares just the word's own length. In "truex" the x stays behind for the next step to
    // refuse, be it the comma test or finish().
    if (text_.substr(position_, word.size()) != word) {
        fail("a word that is not true, false or null");
    }
    position_ += word.size();
    fresh_ = false;
}

// Skips white space but takes nothing of the value, so repeated calls give the same answer. Only
// the first character is examined; a misspelt word such as "tru" is reported as a boolean here and
// refused later by literal().
JsonReader::Kind JsonReader::next()
{
    skipSpace();
    switch (peek()) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        if (!atEnd() && (peek() == '-' || isDigit(peek()))) {
            return Kind::number;
        }
        fail("a value is missing");
    }
}

// Must be called at the opening quote. The result is a view into the text or into `scratch`, so it
// can last only until that buffer is used again; values and member names therefore have separate
// buffers.
std::string_view JsonReader::string(std::string& scratch)
{
    ++position_; // the opening quote
    const std::size_t start = position_;
    // Most strings hold neither escapes nor anything beyond ASCII: they are read in place.
    while (position_ < text_.size() && !endsPlainRun[static_cast<unsigned char>(text_[position_])]) {
        ++position_;
    }
    if (position_ < text_.size() && text_[position_] == '"') {
        ++position_;
        fresh_ = false;
        return text_.substr(start, position_ - 1 - start);
    }
    // The plain run read so far is copied, and the loop below continues from the character that
    // stopped it, or from the end of the text.
    scratch.assign(text_.substr(start, position_ - start));
    const auto hexUnit = [this]() -> std::uint32_t {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            int digit = -1;
            if (isDigit(c)) {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0 || atEnd()) {
                fail("a \\u escape needs four hexadecimal digits");
            }
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
            ++position_;
        }
        return unit;
    };
    for (;;) {
        if (atEnd()) {
            fail("a string does not end");
        }
        const auto c = static_cast<unsigned char>(text_[position_]);
        if (c == '"') {
            ++position_;
            fresh_ = false;
            return scratch;
        }
        if (c < 0x20) {
            fail("a string holds a control character");
        }
        if (c >= 0x80) {
            // The whole sequence is checked and copied at once, so the loop never lands on a
            // continuation byte in the middle of a character.
            const std::size_t length = utf8Sequence(text_.substr(position_));
            if (length == 0) {
                fail("a string is not valid UTF-8");
            }
            scratch.append(text_.substr(position_, length));
            position_ += length;
            continue;
        }
        if (c != '\\') {
            scratch += static_cast<char>(c);
            ++position_;
            continue;
        }
        ++position_; // the backslash
        if (atEnd()) {
            fail("a string does not end");
        }
        const char escaped = text_[position_++];
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            scratch += escaped;
            break;
        case 'b':
            scratch += '\b';
            break;
        case 'f':
            scratch += '\f';
            break;
        case 'n':
            scratch += '\n';
            break;
        case 'r':
            scratch += '\r';
            break;
        case 't':
            scratch += '\t';
            break;
        case 'u': {
            std::uint32_t code = hexUnit();
            // A low surrogate is valid only as the second half of a pair, which the next branch
            // reads together with its first half.
            if (code >= 0xDC00 && code <= 0xDFFF) {
                fail("a \\u escape holds a lone low surrogate");
            }
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (text_.substr(position_, 2) != "\\u") {
                    fail("a high surrogate is not followed by a low one");
                }
                position_ += 2;
                const std::uint32_t low = hexUnit();
                if (low < 0xDC00 || low > 0xDFFF) {
                    fail("a high surrogate is not followed by a low one");
                }
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(scratch, code);
            break;
        }
        default:
            // Steps back so that the reported column is that of the character after the backslash.
            --position_;
            fail("a string holds an unknown escape");
        }
    }
}

// Takes the longest run that fits the JSON number grammar and leaves what follows to the caller.
// For "01" the token is "0", and the 1 is then refused where a comma, a closer or the end is due.
std::string_view JsonReader::numberText(bool& whole)
{
    const std::size_t start = position_;
    if (peek() == '-') {
        ++position_;
    }
    const auto digits = [this] {
        if (atEnd() || !isDigit(peek())) {
            fail("a number lacks a digit");
        }
        while (!atEnd() && isDigit(peek())) {
            ++position_;
        }
    };
    if (!atEnd() && peek() == '0') {
        ++position_; // a leading zero stands alone
    } else {
        digits();
    }
    whole = true;
    if (!atEnd() && peek() == '.') {
        whole = false;
        ++position_;
        digits();
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        // An exponent makes the number not whole even when its value is, so 1e2 is read as a
        // double.
        whole = false;
        ++position_;
        if (!atEnd() && (peek() == '+' || peek() == '-')) {
            ++position_;
        }
        digits();
    }
    fresh_ = false;
    return text_.substr(start, position_ - start);
}

// The token must be a view into text_, since the error position is computed from its address. Of
// the numbers from_chars finds out of range, 1e999 becomes infinite and is refused, while 1e-400
// becomes 0 and is accepted.
double JsonReader::finiteDouble(std::string_view token)
{
    double value = 0;
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range) {
        value = outOfRangeNumber(token);
    }
    if (!std::isfinite(value)) {
        position_ = static_cast<std::size_t>(token.data() - text_.data());
        fail("a number is too large");
    }
    return value;
}

Json JsonReader::number()
{
    bool whole = false;
    const std::string_view token = numberText(whole);
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // Whole numbers stay whole while they fit in 64 bits, as in json::parse's trees.
    if (whole) {
        // Negative numbers are tried as signed and others as unsigned, so the whole range from
        // -9223372036854775808 to 18446744073709551615 stays exact. Beyond it from_chars reports
        // an error and the number is read as a double.
        if (token.front() == '-') {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc{}) {
                return value;
            }
        } else {
            std::uint64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc{}) {
                return value;
            }
        }
    }
    return finiteDouble(token);
}

// Strings and numbers are read in full although their values are dropped, so that bad escapes, bad
// UTF-8 and numbers that are too large are refused in skipped parts too.
void JsonReader::startValue()
{
    switch (next()) {
    case Kind::object:
        ++position_;
        // The closer is stored rather than the opener: skip() reads from it which kind of
        // container it is in.
        open_.push_back('}');
        fresh_ = true;
        break;
    case Kind::array:
        ++position_;
        open_.push_back(']');
        fresh_ = true;
        break;
    case Kind::string:
        string(scratch_);
        break;
    case Kind::number:
        number();
        break;
    case Kind::boolean:
        literal(peek() == 't' ? "true" : "false");
        break;
    case Kind::null:
        literal("null");
        break;
    }
}

void JsonReader::close()
{
    ++position_;
    open_.pop_back();
    // The closed container is itself a finished value in the one around it, so a comma is due
    // there next.
    fresh_ = false;
}

void JsonReader::enterObject(std::string_view what)
{
    // The kind is tested before anything but white space is taken, so after the type error the
    // reader still stands at the value.
    if (next() != Kind::object) {
        json::wrongType(what, "an object");
    }
    startValue();
}

std::optional<std::string_view> JsonReader::nextKey()
{
    skipSpace();
    // The closer is accepted only before a comma is taken. In {"a":1,} the comma is taken first,
    // and the brace is then refused as a missing member name.
    if (!atEnd() && peek() == '}') {
        close();
        return std::nullopt;
    }
    if (!fresh_) {
        expect(',', "a ',' or '}' is missing");
        skipSpace();
    }
    if (atEnd() || peek() != '"') {
        fail("a member name is missing");
    }
    const std::string_view key = string(keyScratch_);
    skipSpace();
    expect(':', "a ':' is missing");
    return key;
}

void JsonReader::enterArray(std::string_view what)
{
    if (next() != Kind::array) {
        json::wrongType(what, "an array");
    }
    startValue();
}

// Leaves the element itself unread. A trailing comma as in [1,] therefore gives true here, and the
// read that follows fails with a missing value.
bool JsonReader::nextElement()
{
    skipSpace();
    if (!atEnd() && peek() == ']') {
        close();
        return false;
    }
    if (!fresh_) {
        expect(',', "a ',' or ']' is missing");
    }
    // Cleared before the element is read, so a second call without reading it asks for a comma
    // instead of answering true again.
    fresh_ = false;
    return true;
}

Json JsonReader::value()
{
    switch (next()) {
    case Kind::object:
    case Kind::array: {
        const std::size_t start = position_;
        // The container is walked once to find its end, and exactly that slice is then parsed into
        // a tree. next() has already skipped the white space, so the slice starts at the bracket.
        skip();
        return json::parse(text_.substr(start, position_ - start));
    }
    case Kind::string:
        return std::string(string(scratch_));
    case Kind::number:
        return number();
    case Kind::boolean: {
        const bool truth = peek() == 't';
        literal(truth ? "true" : "false");
        return truth;
    }
    case Kind::null:
        literal("null");
        return nullptr;
    }
    return nullptr;
}

std::string_view JsonReader::text(std::string_view what)
{
    if (next() != Kind::string) {
        json::wrongType(what, "a string");
    }
    return string(scratch_);
}

// Gives the same double as a tree would, including the sign of zero: "-0" becomes +0.0, while
// "-0.0" is not written whole and keeps its sign.
double JsonReader::decimal(std::string_view what)
{
    if (next() != Kind::number) {
        json::wrongType(what, "a number");
    }
    bool whole = false;
    const double value = finiteDouble(numberText(whole));
    // A tree keeps "-0" as the whole number 0, which becomes +0.0 as a double.
    return whole && value == 0 ? 0.0 : value;
}

// Runs until the stack is back at its starting depth; a scalar never raises it, so the loop is not
// entered. For [1,{"a":2}] at depth 0 the stack grows to 1 and then 2, and each closer takes one
// off again.
void JsonReader::skip()
{
    const std::size_t depth = open_.size();
    startValue();
    while (open_.size() > depth) {
        const bool more = open_.back() == '}' ? nextKey().has_value() : nextElement();
        // Without another member or element, the call above has just closed the container, and the
        // loop condition decides whether an outer one remains.
        if (more) {
            startValue();
        }
    }
}

bool JsonReader::skipNull()
{
    if (next() != Kind::null) {
        return false;
    }
    literal("null");
    return true;
}

void JsonReader::finish()
{
    skipSpace();
    if (!atEnd()) {
        fail("something follows the document's value");
    }
}

JsonReader::Mark JsonReader::mark()
{
    // White space goes first, so the mark stands on the value's first character.
    skipSpace();
    return {position_, open_.size(), fresh_};
}

void JsonReader::skipFrom(const Mark& mark)
{
    position_ = mark.position;
    // Drops the containers opened since the mark. Those that were open at the mark must still be
    // open, because only the depth is saved and not the closers themselves.
    open_.resize(mark.depth);
    fresh_ = mark.fresh;
    skip();
}

} // namespace tavren
