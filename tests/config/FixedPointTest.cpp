/*
 * Checks FormatFixedPoint against a table of cases. Each case gives the integer text, the number
 * of decimals, the separator and the text expected back. The cases cover padding with leading
 * zeros, zero decimals, a comma separator, a sign, and text that cannot be read as a 32-bit
 * integer.
 */
#include "FixedPoint.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the raw integer text, the decimals it is scaled by, the separator placed
// before them, and the text FormatFixedPoint must return.
struct FixedPointCase {
    const char* text;
    int decimals;
    const char* separator;
    const char* shown;
};

class FormatFixedPointTest : public testing::TestWithParam<FixedPointCase> {};

} // namespace

TEST_P(FormatFixedPointTest, ShowsTheScaledValue) {
    const FixedPointCase& c = GetParam();
    EXPECT_EQ(FormatFixedPoint(QString::fromLatin1(c.text), c.decimals, QString::fromLatin1(c.separator)),
              QString::fromLatin1(c.shown));
}

// Worked cases: "1234567" with 6 decimals is 1.234567, and "5" with 2 is 0.05. Leading zeros are
// dropped, so "007" gives 0.7. Empty, "12a" and too-large text are each expected to be formatted
// as the integer 1, so "" with 2 decimals gives 0.01.
INSTANTIATE_TEST_SUITE_P(Examples, FormatFixedPointTest,
                         testing::Values(FixedPointCase{"1234567", 6, ".", "1.234567"},
                                         FixedPointCase{"5", 2, ".", "0.05"}, FixedPointCase{"", 2, ".", "0.01"},
                                         FixedPointCase{"300", 1, ".", "30.0"}, FixedPointCase{"10", 3, ".", "0.010"},
                                         FixedPointCase{"1000", 0, ".", "1000"}, FixedPointCase{"0", 3, ",", "0,000"},
                                         FixedPointCase{"12a", 1, ",", "0,1"},
                                         // Beyond a 32-bit integer the text is invalid.
                                         FixedPointCase{"99999999999", 0, ".", "1"},
                                         FixedPointCase{"007", 1, ".", "0.7"}, FixedPointCase{"-5", 2, ".", "-0.05"}));
