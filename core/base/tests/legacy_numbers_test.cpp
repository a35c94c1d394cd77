/*
 * Checks the strict legacy integer parsers: only an optional sign and decimal digits within the
 * 32-bit range parse. They also check list counts that are capped at kMaxLegacyListCount, and
 * conversion errors that quote only the start of an overlong text.
 */
#include "core/base/legacy_numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/date_text.h"

namespace ostravix {
namespace {

// Leading zeros are accepted but surrounding spaces, hex forms and fractions are not. Values one
// past either end of the 32-bit range fail, and on failure the output keeps its -99.
TEST(LegacyNumbersTest, OnlyASignAndDecimalDigitsFittingThirtyTwoBitsAreNumbers) {
  const struct {
    const char* text;
    bool number;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"0121", true, 121},
      {"-25", true, -25},
      {"+7", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1 ", false, 0},
      {" 1", false, 0},
      {"$1F", false, 0},
      {"0x10", false, 0},
      {"1.5", false, 0},
      {"true", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = -99;
    EXPECT_EQ(TryParseLegacyInteger(c.text, value), c.number);
    EXPECT_EQ(value, c.number ? c.value : -99);
    EXPECT_EQ(LegacyIntegerOrDefault(c.text, -99), c.number ? c.value : -99);
    if (c.number) {
      EXPECT_EQ(LegacyStrictInteger(c.text), c.value);
    } else {
      EXPECT_THROW(LegacyStrictInteger(c.text), EConvertError);
    }
  }
}

// A count that is no number counts as zero, but a number that is negative or above the cap is an
// error.
TEST(LegacyNumbersTest, ListCountsAreCappedAndAnythingElseCountsZero) {
  EXPECT_EQ(LegacyListCount(""), 0);
  EXPECT_EQ(LegacyListCount("x"), 0);
  EXPECT_EQ(LegacyListCount("0"), 0);
  EXPECT_EQ(LegacyListCount(std::to_string(kMaxLegacyListCount)), kMaxLegacyListCount);
  const std::string tooMany = std::to_string(kMaxLegacyListCount + 1);
  for (const std::string& text : {std::string("-1"), tooMany, std::string("2000000000")}) {
    EXPECT_THROW(LegacyListCount(text), EConvertError) << text;
  }
}

// A 10000-character text still gives a message under 120 characters.
TEST(LegacyNumbersTest, ConversionErrorQuotesOnlyTheStartOfALongText) {
  const std::string text(10000, 'x');
  try {
    LegacyStrictInteger(text);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_LT(std::string(e.what()).size(), 120u);
  }
}

}  // namespace
}  // namespace ostravix
