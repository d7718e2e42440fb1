/*
 * Checks the strict JSON layer and the enum text mapping: text is parsed into a document, members
 * are read through typed require and optional readers, and documents are written back as pretty or
 * compact text. Text that cannot be parsed, a member that does not fit and a number that cannot be
 * written are all expected as FormatError. Fruit and its EnumCases table give the enum checks a
 * type of their own. Rows of the case tables share no state, so one can be added alone.
 */
#include "platform/StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavren;

namespace {

enum class Fruit { apple, pear };

} // namespace

// The anonymous namespace is closed around this because a template of tavren can only be
// specialised from a namespace that encloses tavren. The order of the table is the order allCases
// must return.
template <>
struct tavren::EnumCases<Fruit> {
    static constexpr std::array cases{EnumCase<Fruit>{Fruit::apple, "apple"}, EnumCase<Fruit>{Fruit::pear, "pear"}};
};

namespace {

struct ReadCase {
    const char* document;
    bool ok;
};

TEST(StrictJson, IntegersAcceptWholeNumbersOnlyWithinRange)
{
    // 9223372036854775807 is 2^63 - 1, the largest signed 64-bit value; one more has to fail
    // instead of wrapping. 3.0 counts as whole, and 1e300 is whole too but far out of range.
    const ReadCase cases[] = {
        {R"({"v": 3})", true},           {R"({"v": 3.0})", true},  {R"({"v": -3})", true},
        {R"({"v": 3.5})", false},        {R"({"v": "3"})", false}, {R"({"v": true})", false},
        {R"({"v": null})", false},       {R"({"v": 1e300})", false},
        {R"({"v": 9223372036854775807})", true}, {R"({"v": 9223372036854775808})", false},
    };
    for (const auto& c : cases) {
        const Json doc = json::parse(c.document);
        if (c.ok) {
            EXPECT_NO_THROW(json::requireInt64(doc, "v")) << c.document;
        } else {
            EXPECT_THROW(json::requireInt64(doc, "v"), FormatError) << c.document;
        }
    }
}

TEST(StrictJson, UInt32RangeIsEnforced)
{
    // 4294967295 is 2^32 - 1. A plain cast would turn 4294967296 into 0 and -1 into 4294967295, so
    // both must be refused before any conversion.
    const ReadCase cases[] = {
        {R"({"v": 0})", true}, {R"({"v": 4294967295})", true}, {R"({"v": 4294967296})", false},
        {R"({"v": -1})", false}, {R"({"v": 7.0})", true},
    };
    for (const auto& c : cases) {
        const Json doc = json::parse(c.document);
        if (c.ok) {
            EXPECT_NO_THROW(json::optionalUInt32(doc, "v")) << c.document;
        } else {
            EXPECT_THROW(json::optionalUInt32(doc, "v"), FormatError) << c.document;
        }
    }
}

TEST(StrictJson, TypesAreExact)
{
    const Json doc = json::parse(R"({"b": 1, "d": "1.5", "s": 2, "e": "Apple", "n": null})");
    EXPECT_THROW(json::requireBool(doc, "b"), FormatError);
    EXPECT_THROW(json::requireDouble(doc, "d"), FormatError);
    EXPECT_THROW(json::requireString(doc, "s"), FormatError);
    EXPECT_THROW(json::requireEnum<Fruit>(doc, "e"), FormatError);
    EXPECT_THROW(json::requireDouble(doc, "missing"), FormatError);
    EXPECT_THROW(json::requireDouble(doc, "n"), FormatError);
    // For the optional reader null and absent both mean no value, while a present value of the
    // wrong type still throws.
    EXPECT_FALSE(json::optionalDouble(doc, "n").has_value());
    EXPECT_FALSE(json::optionalDouble(doc, "missing").has_value());
    EXPECT_THROW(json::optionalDouble(doc, "d"), FormatError);
}

TEST(StrictJson, ErrorsNameTheMember)
{
    try {
        json::requireDouble(json::parse(R"({"width": "wide"})"), "width");
        // Reached only when nothing was thrown; otherwise the test would pass with the handler's
        // check never run.
        FAIL();
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("width"), std::string::npos);
    }
}

TEST(StrictJson, WritingRefusesNonFiniteNumbersAtAnyDepth)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The bad number sits in an array inside two objects, so looking at top-level members
        // alone would miss it.
        Json doc = {{"a", {{"b", Json::array({1.0, bad})}}}};
        EXPECT_THROW(json::dumpPretty(doc), FormatError);
        EXPECT_THROW(json::dumpCompact(doc), FormatError);
    }
}

TEST(StrictJson, WritesSortedPrettyAndRoundTripsDoubles)
{
    Json doc;
    // Inserted out of alphabetical order, so a writer that kept insertion order would fail below.
    doc["zeta"] = 0.1;
    doc["alpha"] = 1.0 / 3.0;
    doc["mid"] = Json{{"y", 2}, {"b", 1}};
    const std::string text = json::dumpPretty(doc);
    EXPECT_LT(text.find("alpha"), text.find("mid"));
    EXPECT_LT(text.find("\"b\""), text.find("\"y\""));
    EXPECT_NE(text.find("\n  \"alpha\""), std::string::npos);
    const Json back = json::parse(text);
    // Exact comparison is intended: the text must carry enough digits to give back the same
    // double.
    EXPECT_EQ(back["alpha"].get<double>(), 1.0 / 3.0);
    EXPECT_EQ(back["zeta"].get<double>(), 0.1);
}

TEST(StrictJson, MalformedTextIsAFormatError)
{
    // 1e400 and -1e999 follow the grammar but exceed a double's range of about 1.8e308; they must
    // not turn into infinity.
    for (const char* text : {"", "{", "{\"a\": }", "[1,", "nul", "{\"a\":1}}", "{\"a\": 1e400}", "[-1e999]"}) {
        EXPECT_THROW(json::parse(text), FormatError) << text;
    }
}

TEST(EnumText, CasesInOrderAndExactText)
{
    EXPECT_EQ(allCases<Fruit>(), (std::vector<Fruit>{Fruit::apple, Fruit::pear}));
    EXPECT_EQ(enumToText(Fruit::pear), "pear");
    EXPECT_EQ(enumFromText<Fruit>("pear"), Fruit::pear);
    EXPECT_FALSE(enumFromText<Fruit>("Pear").has_value());
    EXPECT_FALSE(enumFromText<Fruit>("").has_value());
}

} // namespace
