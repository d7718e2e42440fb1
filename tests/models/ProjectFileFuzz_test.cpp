// Feeds truncated and mutated versions of valid project files to their readers. A reader
// may accept a mutation (a changed digit is still a number) but must otherwise refuse it
// with FormatError: no crash, no other exception, no sanitizer report.

#include "models/CursorData.h"
#include "models/RecordingMetadata.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavren;

namespace {

CursorData sampleLog()
{
    CursorEvent move{0, CursorEventType::move, 110.5, 60.25, 10.5, 10.25, {}, {}, CursorType::arrow};
    CursorEvent down{1.5, CursorEventType::leftClickDown, 200, 150, 100, 100, {}, {}, CursorType::pointingHand};
    CursorEvent scroll{2, CursorEventType::scroll, 200, 150, 100, 100, -0.5, 3, std::nullopt};
    return CursorData(2, Date{731678400.123456}, 100, 50, 1280, 720, 2, 60, {move, down, scroll});
}

RecordingMetadata sampleMetadata()
{
    RecordingMetadata m;
    m.recordingStartTime = *parseIso8601("2024-03-05T14:07:09Z");
    m.duration = 42.5;
    m.width = 1920;
    m.height = 1080;
    m.captureMode = CaptureMode::window;
    m.windowID = 77;
    m.windowTitle = "notes.txt";
    m.microphoneEnabled = true;
    m.pausePeriods = {{10, 15}, {20, 22.25}};
    return m;
}

// Bytes and tokens that tend to break parsers and strict readers.
const std::vector<std::string> insertions = {
    "\"", "\\", "{", "}", "[", "]", ",", ":", "-", ".", "e", "0", "null", "true", "1e400", "-1e400",
    "18446744073709551616", "-9223372036854775809", "NaN", "Infinity", "\\u0000", "\\ud800", std::string(1, '\0'),
    "\xff", "\xc3", "\"\xe2\x82\"", std::string(5000, '['), "1.5e-400", "4294967296", "-0",
};

struct Outcome {
    int accepted = 0;
    int refused = 0;
};

template <typename Parse>
void feed(const std::string& text, Parse parse, Outcome& outcome)
{
    try {
        parse(text);
        ++outcome.accepted;
    } catch (const FormatError&) {
        ++outcome.refused;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected " << typeid(error).name() << ": " << error.what() << "\ninput: " << text;
    }
}

template <typename Parse>
Outcome fuzz(const std::string& valid, Parse parse)
{
    Outcome outcome;
    for (std::size_t length = 0; length < valid.size(); ++length) {
        feed(valid.substr(0, length), parse, outcome);
    }
    std::mt19937 random(20240305);
    auto position = [&](const std::string& text) { return std::uniform_int_distribution<std::size_t>(0, text.size())(random); };
    for (int round = 0; round < 4000; ++round) {
        std::string text = valid;
        const int edits = 1 + round % 3;
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = position(text);
            switch (random() % 4) {
            case 0: // overwrite one byte
                if (at < text.size()) {
                    text[at] = static_cast<char>(random() % 256);
                }
                break;
            case 1: // delete a short run
                text.erase(at, random() % 8);
                break;
            case 2: // insert a troublesome token
                text.insert(at, insertions[random() % insertions.size()]);
                break;
            case 3: { // repeat a slice elsewhere
                const std::size_t from = position(text);
                text.insert(at, text.substr(from, random() % 40));
                break;
            }
            }
        }
        feed(text, parse, outcome);
    }
    return outcome;
}

TEST(ProjectFileFuzz, PointerLogReaderNeverCrashes)
{
    const Outcome outcome = fuzz(json::dumpPretty(sampleLog().toJson()), &CursorData::parse);
    // Both kinds of outcome must occur, or the mutations missed the reader.
    EXPECT_GT(outcome.accepted, 0);
    EXPECT_GT(outcome.refused, 0);
}

TEST(ProjectFileFuzz, RecordingDescriptionReaderNeverCrashes)
{
    const Outcome outcome = fuzz(json::dumpPretty(sampleMetadata().toJson()), &RecordingMetadata::parse);
    EXPECT_GT(outcome.accepted, 0);
    EXPECT_GT(outcome.refused, 0);
}

// Unknown members are skipped, however deep they nest: neither reading nor freeing them
// may recurse once per level.
TEST(ProjectFileFuzz, DeeplyNestedUnknownMembersAreIgnored)
{
    const std::string nested = "\"extra\": " + std::string(200000, '[') + std::string(200000, ']') + ",";
    std::string log = json::dumpPretty(sampleLog().toJson());
    std::string metadata = json::dumpPretty(sampleMetadata().toJson());
    log.insert(1, nested);
    metadata.insert(1, nested);
    EXPECT_EQ(CursorData::parse(log), sampleLog());
    EXPECT_EQ(RecordingMetadata::parse(metadata), sampleMetadata());
}

} // namespace
