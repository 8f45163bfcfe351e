/*
 * Checks keywords2_list, which joins keywords into one list text, against split_keyword_list,
 * which splits such a text back. The table cases show when blanks force quoting and which keywords
 * do not come back. The foreign texts exercise the splitter alone. The last test weighs list
 * lengths against the width of the Keywords element of the case file layout.
 */
#include "model/keyword_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/case_file_layout.h"

namespace {

using words = std::vector<std::string>;

// keywords is what is joined, text is the join expected, and back is what splitting that text
// gives, which may differ from keywords.
struct round_trip {
  const char* what;
  words keywords;
  std::string text;
  words back;
};

TEST(KeywordList, TextAndRoundTrip) {
  const round_trip cases[] = {
      {"no keywords", {}, "", {}},
      {"one keyword", {"pump"}, "pump", {"pump"}},
      {"blank-free keywords joined by blanks", {"a", "bc", "d"}, "a bc d", {"a", "bc", "d"}},
      {"one blank quotes all", {"main line", "b"}, "\"main line\" \"b\"", {"main line", "b"}},
      {"two with blanks",
       {"main line", "east side"},
       "\"main line\" \"east side\"",
       {"main line", "east side"}},
      {"leading and trailing blanks kept",
       {" lead", "trail "},
       "\" lead\" \"trail \"",
       {" lead", "trail "}},
      {"inner double blank kept", {"a  b"}, "\"a  b\"", {"a  b"}},
      {"duplicates kept", {"dup", "dup"}, "dup dup", {"dup", "dup"}},
      // The reader splits at every double quote, so these do not survive.
      {"double quote splits", {"say\"hi"}, "say\"hi", {"say", "hi"}},
      {"empty keyword dropped", {"", "a"}, " a", {"a"}},
      {"single-blank keyword dropped", {" ", "a"}, "\" \" \"a\"", {"a"}},
  };
  for (const round_trip& c : cases) {
    SCOPED_TRACE(c.what);
    // The split runs on the joined text, so a case checks both directions in one pass.
    const std::string text = keywords2_list(c.keywords);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(split_keyword_list(text), c.back);
  }
}

TEST(KeywordList, SplitsForeignTexts) {
  // Each pair holds a text that keywords2_list would not produce, with the keywords the splitter
  // should return.
  const std::pair<std::string, words> cases[] = {
      {"a  b", {"a", "b"}},
      {" a b ", {"a", "b"}},
      {"\"a\"\"b\"", {"a", "b"}},
      // Only single blanks between quoted keywords are separators.
      {"\"a\"  \"b\"", {"a", "  ", "b"}},
      {"\"unclosed", {"unclosed"}},
      {" ", {}},
      {"\"\"", {}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(split_keyword_list(text), expected) << text;
  }
}

// An item allows keywords whose lengths plus one separator each add up to 50:
// unquoted their text always fits the Keywords element, quoted it may not.
TEST(KeywordList, LengthAgainstTheKeywordsElement) {
  const int width = find_case_element("H_COMPONENTS", "Keywords")->width;
  // Unquoted, ten four-letter keywords with single blanks between them take 10 * 4 + 9 = 49
  // characters.
  const words plain(10, "abcd");  // 10 * (4 + 1) = 50
  EXPECT_EQ(keywords2_list(plain).size(), 49u);
  EXPECT_LE(static_cast<int>(keywords2_list(plain).size()), width);

  const words blanks(8, "a b c");  // 8 * (5 + 1) = 48
  const std::string quoted = keywords2_list(blanks);
  // Each "a b c" is quoted to 7 characters, plus 7 separating blanks, giving 63, which the next
  // check expects to exceed the width.
  EXPECT_EQ(quoted.size(), 8u * 7u + 7u);
  EXPECT_GT(static_cast<int>(quoted.size()), width);
  EXPECT_EQ(split_keyword_list(quoted), blanks);
}

}  // namespace
