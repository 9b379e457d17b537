/*
 * Checks the ValueTexts conversions between raw device numbers and the texts, times and dates the
 * program shows, both ways where a write needs the number back, and the numbers that are no valid
 * time or date.
 */
#include "ValueTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueTextsTest, IdentityTexts) {
    EXPECT_EQ(ValueTexts::serialNumber(1234), QStringLiteral("0001234"));
    // Only the last seven digits are kept: 16777215 shows as 6777215.
    EXPECT_EQ(ValueTexts::serialNumber(16777215), QStringLiteral("6777215"));
    EXPECT_EQ(ValueTexts::firmwareVersion(30105), QStringLiteral("03:01:05"));
    // 0x7599 is 30105 written in hex, so both give the pairs 03, 01 and 05.
    EXPECT_EQ(ValueTexts::firmwareVersion(0x7599), QStringLiteral("03:01:05"));
    EXPECT_EQ(ValueTexts::modelNameIdentified(410, 'A'), QStringLiteral("R410-A"));
    EXPECT_EQ(ValueTexts::modelNameOthersPage(410, 'A'), QStringLiteral("R410-A"));
    EXPECT_EQ(ValueTexts::modelNameIdentified(1234, 'A'), QStringLiteral("R1234-A"));
    // The others page keeps only the last three digits, 1234 giving 234, while the identified name
    // keeps them all and pads to three, 7 giving 007.
    EXPECT_EQ(ValueTexts::modelNameOthersPage(1234, 'A'), QStringLiteral("R234-A"));
    EXPECT_EQ(ValueTexts::modelNameIdentified(7, 'B'), QStringLiteral("R007-B"));
    EXPECT_EQ(ValueTexts::password(42), QStringLiteral("0042"));
}

TEST(ValueTextsTest, TimesAndDatesBothWaysAndInvalidValues) {
    EXPECT_EQ(ValueTexts::timeFromHhmm(830), QTime(8, 30));
    EXPECT_EQ(ValueTexts::hhmm(QTime(8, 30)), 830u);
    EXPECT_EQ(ValueTexts::timeFromHhmmss(140509), QTime(14, 5, 9));
    EXPECT_EQ(ValueTexts::hhmmss(QTime(14, 5, 9)), 140509u);
    EXPECT_EQ(ValueTexts::dateFromYymmdd(150812), QDate(2015, 8, 12));
    EXPECT_EQ(ValueTexts::yymmdd(QDate(2015, 8, 12)), 150812u);
    // Values that are no time of day or no date: the read shows midnight or today's date for them.
    for (const std::uint32_t value : {2399u, 2460u, 9999u})
        EXPECT_FALSE(ValueTexts::timeFromHhmm(value).has_value()) << value;
    for (const std::uint32_t value : {246000u, 125960u})
        EXPECT_FALSE(ValueTexts::timeFromHhmmss(value).has_value()) << value;
    // 0 has month 0, 151332 has month 13, 150230 is 30 February, and 1000000 has seven digits.
    for (const std::uint32_t value : {0u, 151332u, 150230u, 1000000u})
        EXPECT_FALSE(ValueTexts::dateFromYymmdd(value).has_value()) << value;
}

} // namespace
