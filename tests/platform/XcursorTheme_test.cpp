/*
 * Builds small Xcursor files in memory, word by word, and checks what readXcursorFile and
 * XcursorTheme make of them. The first two tests hand the bytes straight to the reader, intact or
 * damaged. The last writes them into two theme folders that inherit from each other and tells by
 * the pixel value which folder answered.
 */
#include "platform/FileIO.h"
#include "platform/x11/XcursorTheme.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavren;
using namespace tavren::test;

namespace {

void putWord(std::string& bytes, std::uint32_t word)
{
    // Lowest byte first on any machine: 0x10000 becomes 00 00 01 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((word >> shift) & 0xff));
    }
}

struct Picture {
    std::uint32_t size;
    std::uint32_t width, height, hotX, hotY;
    std::uint32_t firstPixel;
};

// An Xcursor file as cursor themes ship them: header, table of contents, image chunks.
std::string xcursorFile(const std::vector<Picture>& pictures)
{
    std::string bytes;
    putWord(bytes, 0x72756358);
    putWord(bytes, 16);
    putWord(bytes, 0x10000);
    putWord(bytes, static_cast<std::uint32_t>(pictures.size()));
    // Chunks follow the 16-byte header and the 12-byte entries, so with three pictures the first
    // lies at 52. A 2x3 picture takes 36 + 24 = 60 bytes, which puts the next at 112.
    std::uint32_t position = 16 + 12 * static_cast<std::uint32_t>(pictures.size());
    for (const Picture& p : pictures) {
        putWord(bytes, 0xfffd0002);
        putWord(bytes, p.size);
        putWord(bytes, position);
        position += 36 + 4 * p.width * p.height;
    }
    for (const Picture& p : pictures) {
        // These nine words are the 36 bytes that the positions above count on.
        for (std::uint32_t word : {36u, 0xfffd0002u, p.size, 1u, p.width, p.height, p.hotX, p.hotY, 50u}) {
            putWord(bytes, word);
        }
        for (std::uint32_t i = 0; i < p.width * p.height; ++i) {
            putWord(bytes, p.firstPixel + i);
        }
    }
    return bytes;
}

} // namespace

TEST(XcursorTheme, ReadsTheFirstFrameOfEverySize)
{
    // Two frames at 24 (an animation) and one at 32.
    const auto images = readXcursorFile(xcursorFile({{24, 2, 3, 1, 2, 100}, {24, 2, 3, 0, 0, 900}, {32, 4, 4, 3, 1, 7}}));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0], (CursorImage{"", 2, 3, 1, 2, {100, 101, 102, 103, 104, 105}}));
    EXPECT_EQ(images[1].width, 4);
    EXPECT_EQ(images[1].hotspotX, 3);
    EXPECT_EQ(images[1].pixels.front(), 7u);
}

TEST(XcursorTheme, BrokenFilesGiveNothingAndNeverReadPastTheirEnd)
{
    const std::string good = xcursorFile({{24, 2, 2, 0, 0, 1}});
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_TRUE(readXcursorFile(good.substr(0, length)).empty()) << length;
    }
    std::string badMagic = good;
    badMagic[0] = 'Y';
    EXPECT_TRUE(readXcursorFile(badMagic).empty());
    EXPECT_TRUE(readXcursorFile(xcursorFile({{24, 2, 2, 2, 0, 1}})).empty()); // hot spot outside
    EXPECT_TRUE(readXcursorFile(xcursorFile({{24, 0, 2, 0, 0, 1}})).empty());  // no width
    std::string huge = good;
    // The chunk starts at 28 and its fifth word, the width, at 44. It becomes 0x7fff, so two rows
    // would need 262136 bytes of an 80-byte file.
    huge[16 + 12 + 16] = '\xff'; // width 255 + ... far beyond the file
    huge[16 + 12 + 17] = '\x7f';
    EXPECT_TRUE(readXcursorFile(huge).empty());
}

TEST(XcursorTheme, FindsANameInTheThemeOrTheThemesItInherits)
{
    TempDir icons;
    std::filesystem::create_directories(icons / "mine/cursors");
    std::filesystem::create_directories(icons / "base/cursors");
    writeFile(icons / "mine/index.theme", "[Icon Theme]\nName=Mine\nInherits=missing, base\n");
    writeFile(icons / "base/index.theme", "[Icon Theme]\nInherits=mine\n"); // a loop ends
    writeFile(icons / "mine/cursors/text", xcursorFile({{24, 1, 1, 0, 0, 5}}));
    writeFile(icons / "base/cursors/pointer", xcursorFile({{24, 1, 1, 0, 0, 6}}));
    const XcursorTheme theme("mine", {icons.path()});
    EXPECT_EQ(theme.cursorImages("text").at(0).pixels, std::vector<std::uint32_t>{5});
    // Only base has this cursor, so a 6 shows that the search went on past the missing theme.
    EXPECT_EQ(theme.cursorImages("pointer").at(0).pixels, std::vector<std::uint32_t>{6});
    // No folder has this one, so the search meets the loop and must still come back.
    EXPECT_TRUE(theme.cursorImages("wait").empty());
    EXPECT_TRUE(theme.cursorImages("../mine/cursors/text").empty());
    EXPECT_TRUE(XcursorTheme("..", {icons / "mine"}).cursorImages("text").empty());
}
