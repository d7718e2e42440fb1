/*
 * Checks that random identifiers have the version 4 text form and do not repeat, and that parsing
 * takes either letter case but only the exact hyphenated layout.
 */
#include "platform/Uuid.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavren;

TEST(Uuid, RandomIsVersion4UpperCaseAndUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = Uuid::random().toString();
        // Stops the test here, since the fixed indices below need the full length.
        ASSERT_EQ(text.size(), 36u);
        // Groups of 8 and 4 digits with their hyphens fill indices 0 to 13, so the version digit
        // is at 14.
        EXPECT_EQ(text[14], '4');
        // The variant's top bits are binary 10, which leaves 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParsesEitherCaseAndRejectsMalformedText)
{
    const auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(upper->toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", "E621E1F8+C36C-495A-93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(Uuid::parse(bad).has_value()) << bad;
    }
}
