/*
 * Checks two readers of a float from text. tarno_text_to_float skips leading white space and reads
 * the longest prefix that forms a number (decimal, hexadecimal, infinity or NaN), returning
 * std::nullopt when there is none. tarno_whole_text_to_float accepts only a number that fills the
 * text, white space around it aside. Both throw std::out_of_range with the stof text when the
 * value lies outside float range, tiny nonzero values included.
 */
#include "items/tarno_text_to_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(TarnoTextToFloat, LongestValidPrefixAfterLeadingBlanks) {
  struct number_case {
    std::string text;
    float value;
  };
  const std::vector<number_case> cases = {
      {"12.5", 12.5F},
      {" 12.5abc", 12.5F},
      {"\t\n\v\f\r 3", 3.0F},
      {"+7", 7.0F},
      {"-7.25", -7.25F},
      {".5", 0.5F},
      {"5.", 5.0F},
      {"1e3", 1000.0F},
      {"1E+2x", 100.0F},
      {"2e-1", 0.2F},
      {"1e", 1.0F},  // incomplete exponent is not part of the number
      {"1e+", 1.0F},
      {"3.5.6", 3.5F},
      {"00012", 12.0F},
      {"0x1A", 26.0F},
      {"0X1p4", 16.0F},
      {"-0x.8", -0.5F},
      {"0x1.8p1z", 3.0F},
      {"0x", 0.0F},  // strtof takes the 0 alone
      {"0xg", 0.0F},
      {"-0", -0.0F},
      {"1,5", 1.0F},  // no locale: the comma ends the number
      {"3.4028235e38", 3.4028235e38F},
      {"1e-40", 1e-40F},  // subnormal, still representable
  };
  for (const auto& c : cases) {
    std::optional<float> parsed = tarno_text_to_float(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.value) << c.text;
    // -0.0F equals 0.0F under EXPECT_EQ, so the sign bit is compared separately to prove that -0
    // keeps its sign.
    EXPECT_EQ(std::signbit(*parsed), std::signbit(c.value)) << c.text;
  }
}

TEST(TarnoTextToFloat, InfinityAndNan) {
  // Only the longest valid prefix counts: infinit reads as inf and leaves "init" unread.
  for (const std::string text : {"inf", "INF", "infinity", "InFiNiTy", "infinit", " +inf"}) {
    std::optional<float> parsed = tarno_text_to_float(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_TRUE(std::isinf(*parsed) && *parsed > 0) << text;
  }
  EXPECT_EQ(*tarno_text_to_float("-inf"), -std::numeric_limits<float>::infinity());
  // nan( without its closing bracket reads as plain nan.
  for (const std::string text : {"nan", "NaN", "nan(abc_1)", "nan(", "-nan"}) {
    std::optional<float> parsed = tarno_text_to_float(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_TRUE(std::isnan(*parsed)) << text;
  }
}

TEST(TarnoTextToFloat, TextWithoutANumber) {
  for (const std::string text :
       {"", "   ", "abc", "+", "-", ".", "+-1", "--1", "- 1", "e5", ".e1", "in", "x1"}) {
    // A sign or dot alone, a second sign, a blank after the sign, or an exponent with no digits
    // before it yields no number.
    EXPECT_FALSE(tarno_text_to_float(text).has_value()) << text;
  }
}

TEST(TarnoTextToFloat, OutOfRangeThrows) {
  // 3.5e38 lies above the largest float; 1e-50 and -1e-46 lie below the smallest subnormal and are
  // refused, while 1e-40 in the first test was accepted.
  for (const std::string text : {"1e39", "-1e39", "3.5e38", "1e-50", "-1e-46", "0x1p200",
                                 "0x1p-200", "1e99999999999999999999"}) {
    try {
      tarno_text_to_float(text);
      ADD_FAILURE() << "no exception for " << text;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "stof argument out of range") << text;
    }
  }
  EXPECT_EQ(*tarno_text_to_float("0e-99999"), 0.0F);  // an exact zero is no underflow
}

// Only a number that is the whole text, white space around it aside: a text
// whose first digits alone read as a number is none.
TEST(TarnoTextToFloat, AWholeNumberOrNone) {
  struct whole_case {
    std::string text;
    std::optional<float> value;
  };
  // A trailing character refuses the whole text even when its number would be out of range:
  // 1e99abc gives no value instead of throwing.
  const std::vector<whole_case> cases = {
      {"12.5", 12.5F},
      {" 12.5 ", 12.5F},
      {"\t-7.25\r", -7.25F},
      {"2.2e9", 2.2e9F},
      {"0x1A", 26.0F},
      {"inf", std::numeric_limits<float>::infinity()},
      {"0,005", std::nullopt},
      {"2,2e9", std::nullopt},
      {" 12.5abc", std::nullopt},
      {"1e", std::nullopt},
      {"3.5.6", std::nullopt},
      {"0x", std::nullopt},
      {"1 2", std::nullopt},
      {"nan(", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"abc", std::nullopt},
      {"1e99abc", std::nullopt},
  };
  for (const auto& c : cases) {
    // Comparing optionals checks presence first, so a value against nullopt fails.
    EXPECT_EQ(tarno_whole_text_to_float(c.text), c.value) << c.text;
  }
  // NaN never equals itself, so it is tested with isnan instead of in the table.
  EXPECT_TRUE(std::isnan(*tarno_whole_text_to_float(" nan ")));
  for (const std::string text : {"1e39", " -1e39 ", "1e-50"}) {
    EXPECT_THROW(tarno_whole_text_to_float(text), std::out_of_range) << text;
  }
}

}  // namespace
