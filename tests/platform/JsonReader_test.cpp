#include "platform/JsonReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tavren;

namespace {

// The whole value where `reader` stands, built member by member through the reader's own
// walk (never through its tree fallback), so that it can be compared with json::parse.
Json walk(JsonReader& reader)
{
    switch (reader.next()) {
    case JsonReader::Kind::object: {
        reader.enterObject("value");
        Json object = Json::object();
        while (const auto key = reader.nextKey()) {
            const std::string name(*key);
            object[name] = walk(reader);
        }
        return object;
    }
    case JsonReader::Kind::array: {
        reader.enterArray("value");
        Json array = Json::array();
        while (reader.nextElement()) {
            array.push_back(walk(reader));
        }
        return array;
    }
    default:
        return reader.value();
    }
}

// What the reader makes of a whole text: the tree, or the error.
std::optional<Json> readWhole(const std::string& text, std::string* error = nullptr)
{
    try {
        JsonReader reader(text);
        Json value = walk(reader);
        reader.finish();
        return value;
    } catch (const FormatError& failure) {
        if (error) {
            *error = failure.what();
        }
        return std::nullopt;
    }
}

// Both readers agree on `text`: both refuse it, or both read the same tree, down to the
// kind of each number (1 and 1.0 dump differently).
void expectSameAsTreeParser(const std::string& text)
{
    std::optional<Json> tree;
    try {
        tree = json::parse(text);
    } catch (const FormatError&) {
    }
    std::string error;
    const std::optional<Json> walked = readWhole(text, &error);
    ASSERT_EQ(walked.has_value(), tree.has_value()) << "text: " << text << "\nreader: " << error;
    if (tree) {
        EXPECT_EQ(walked->dump(), tree->dump()) << text;
    }
}

TEST(JsonReader, AcceptsAndRefusesExactlyWhatTheTreeParserDoes)
{
    const char* const texts[] = {
        // numbers, with whole ones kept whole while they fit in 64 bits
        "0", "-0", "12", "-12", "1.5", "-0.25e+3", "1E-2", "6e1", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "1e-400", "4e-320", "123456789012345678901234567890",
        "01", "1.", ".5", "+1", "1e", "1e+", "-", "--1", "0x10", "NaN", "Infinity", "-Infinity", "1e400", "-1e400",
        // strings
        R"("")", R"("plain")", R"("\"\\\/\b\f\n\r\t")", R"("\u00e9\u00E9")", R"("\ud83d\ude00")", R"("\u0000")",
        "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", R"("\x")", R"("\u12")", R"("\ud800")", R"("\udc00")",
        R"("\ud800\u0041")", R"("\ud800x")", "\"a\nb\"", "\"a\tb\"", "\"\x7f\"", "\"\xff\"", "\"\xc3\"",
        "\"\xc0\xaf\"", "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xf8\x88\x80\x80\x80\"",
        "\"abc", "\"abc\\",
        // literals, containers and white space
        "true", "false", "null", "tru", "nul", "True", "[]", "{}", " [ 1 , [ ] , { } ] ", "\t\r\n{\"a\" :\n1}\n",
        R"({"a": {"b": [1, {"c": null}]}, "d": "e"})", R"({"a": 1, "a": 2})", "[1,]", "[,1]", "[1 2]", "[1,,2]",
        R"({"a":1,})", "{,}", R"({"a" 1})", R"({"a":})", "{1:2}", R"({"a":1 "b":2})", "[}", "{]", "[", "{",
        "[1] x", "[1] [2]", "", "   ", "\f1", "\xef\xbb\xbf[1]", "\xef\xbb[1]", "\xef[1]", "[\xef\xbb\xbf" "1]",
        // runs of indentation, whole and broken within eight bytes
        "{\n            \"a\":        [\n                1,\t\t        \r\n        2]}", "[1,       x]",
        "[1,        \f2]", "[1]                ", "[1]            x", "[1,               \"a\"]",
    };
    for (const char* text : texts) {
        expectSameAsTreeParser(text);
    }
    expectSameAsTreeParser(std::string("[1,\0 2]", 7));
    expectSameAsTreeParser(std::string("\"a\0b\"", 5));
}

TEST(JsonReader, MutatedDocumentsGetTheTreeParsersAnswer)
{
    const std::string valid = R"({
  "events": [
    {"timestamp": 0.5, "eventType": "move", "x": -12, "y": 1e-3, "note": "caf\u00e9 \ud83d\ude00"},
    {"timestamp": 18446744073709551615, "eventType": "leftClickDown", "flags": [true, false, null]}
  ],
  "name": "pointer \"log\"",
  "version": 2
})";
    const std::string insertions[] = {"\"", "\\", "{", "}", "[", "]", ",", ":", "-", ".", "e", "0", "null",
                                      "1e400", "\\u", "\\ud800", "\xff", "\xc3", "\xef\xbb\xbf", " ", "\n"};
    std::mt19937 random(46);
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        for (int edit = 0; edit <= round % 3; ++edit) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            switch (random() % 3) {
            case 0:
                if (at < text.size()) {
                    text[at] = static_cast<char>(random() % 256);
                }
                break;
            case 1:
                text.erase(at, random() % 6);
                break;
            default:
                text.insert(at, insertions[random() % std::size(insertions)]);
            }
        }
        expectSameAsTreeParser(text);
        if (HasFailure()) {
            return;
        }
    }
}

TEST(JsonReader, ErrorsSayWhereTheTextGoesWrong)
{
    std::string error;
    EXPECT_FALSE(readWhole("{\n  \"a\": [1,\n   2,,\n  ]\n}", &error));
    EXPECT_TRUE(error.starts_with("the document is not valid JSON: ")) << error;
    EXPECT_NE(error.find("line 3, column 6"), std::string::npos) << error;

    // A value of the wrong kind is refused in the readers' words, not as bad JSON.
    for (const char* text : {"[]", "3", "\"x\"", "null"}) {
        JsonReader reader(text);
        try {
            reader.enterObject("the edit document");
            ADD_FAILURE() << text;
        } catch (const FormatError& failure) {
            EXPECT_STREQ(failure.what(), "\"the edit document\" must be an object");
        }
    }
    JsonReader reader("{}");
    EXPECT_THROW(reader.enterArray("events"), FormatError);
}

TEST(JsonReader, SkipsNestingOfAnyDepthWithoutRecursion)
{
    constexpr std::size_t depth = 300000;
    const std::string text = "{\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + ", \"after\": 7}";
    JsonReader reader(text);
    reader.enterObject("document");
    ASSERT_EQ(reader.nextKey(), "deep");
    reader.skip();
    ASSERT_EQ(reader.nextKey(), "after");
    EXPECT_EQ(reader.value(), 7);
    EXPECT_EQ(reader.nextKey(), std::nullopt);
    reader.finish();

    // One bracket too few is still bad JSON.
    const std::string unclosed = "[" + std::string(depth, '[') + std::string(depth, ']');
    JsonReader unbalanced(unclosed);
    EXPECT_THROW(unbalanced.skip(), FormatError);
}

TEST(JsonReader, AValueWhoseReadingFailedHalfWayIsPassedOverFromItsMark)
{
    const std::string text = R"({"history": {"steps": [1, 2, "three", 4], "more": {"x": []}}, "after": "kept"})";
    JsonReader reader(text);
    reader.enterObject("document");
    ASSERT_EQ(reader.nextKey(), "history");
    const JsonReader::Mark mark = reader.mark();
    // Reads into the value and gives up inside its list, as a record reader would.
    reader.enterObject("history");
    ASSERT_EQ(reader.nextKey(), "steps");
    reader.enterArray("steps");
    ASSERT_TRUE(reader.nextElement());
    EXPECT_EQ(reader.value(), 1);
    ASSERT_TRUE(reader.nextElement());
    reader.skipFrom(mark);
    ASSERT_EQ(reader.nextKey(), "after");
    EXPECT_EQ(reader.value(), "kept");
    EXPECT_EQ(reader.nextKey(), std::nullopt);
    reader.finish();

    // Passing over still refuses bad JSON further inside the value.
    const std::string broken = R"({"history": {"steps": [1, 2, x]}, "after": 1})";
    JsonReader again(broken);
    again.enterObject("document");
    again.nextKey();
    const JsonReader::Mark start = again.mark();
    again.enterObject("history");
    EXPECT_THROW(again.skipFrom(start), FormatError);
}

TEST(JsonReader, MemberNamesWithEscapesStayWhileTheirValueIsRead)
{
    JsonReader reader(R"({"n\u0061me": "v\u0061lue", "b": {"inner\n": 1}})");
    reader.enterObject("document");
    const std::optional<std::string_view> key = reader.nextKey();
    ASSERT_EQ(key, "name");
    EXPECT_EQ(reader.value(), "value");
    EXPECT_EQ(*key, "name");
    ASSERT_EQ(reader.nextKey(), "b");
    EXPECT_EQ(reader.value(), Json::parse(R"({"inner\n": 1})"));
    EXPECT_EQ(reader.nextKey(), std::nullopt);
}

TEST(JsonReader, NumbersReadAsDoublesMatchTheTreesDoubles)
{
    // Whole numbers a tree keeps as integers ("-0" becomes the integer 0, so +0.0) and
    // those past 64 bits, beside fractions and exponents at the ends of the range.
    const char* const numbers[] = {
        "0", "-0", "-0.0", "0e5", "-0E-2", "1", "-1", "0.1", "1e2", "1E+2", "2.5e-3",
        "9007199254740993", "-9007199254740993", "9223372036854775807", "-9223372036854775808",
        "18446744073709551615", "18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
        "1.7976931348623157e308", "4.9e-324", "1e-400", "-1e-400",
    };
    for (const char* number : numbers) {
        const double fromTree = json::toDouble(json::parse(number), "n");
        JsonReader reader(number);
        const double read = reader.decimal("n");
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(fromTree)) << number;
        EXPECT_NO_THROW(reader.finish()) << number;
    }
    // Any other value is refused as the tree's reader refuses it; a number no double
    // holds is refused as bad JSON.
    const std::pair<const char*, const char*> refused[] = {
        {R"("1")", "\"n\" must be a number"}, {"null", "\"n\" must be a number"},
        {"true", "\"n\" must be a number"},   {"[1]", "\"n\" must be a number"},
        {"{}", "\"n\" must be a number"},     {"1e400", "not valid JSON: a number is too large"},
        {"-", "not valid JSON: a number lacks a digit"},
    };
    for (const auto& [text, message] : refused) {
        JsonReader reader(text);
        try {
            reader.decimal("n");
            ADD_FAILURE() << text;
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << text << ": " << error.what();
        }
    }
}

} // namespace
