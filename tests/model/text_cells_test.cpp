// Texts of many cells read as one buffer: each slot gives its text as the
// string reads do, without its padding.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/text_cells.h"

namespace {

text_cells cells_of(const std::string& bytes, int width) {
  return text_cells(std::vector<char>(bytes.begin(), bytes.end()), width);
}

TEST(TextCells, SlotsReadWithoutTrailingBlanksAndNuls) {
  struct slot_case {
    std::string bytes;
    std::string text;
  };
  const std::vector<slot_case> cases = {
      {"abcd", "abcd"},
      {"ab  ", "ab"},
      {std::string("ab\0\0", 4), "ab"},
      {std::string("a \0 ", 4), "a"},
      {" a b", " a b"},
      {"    ", ""},
      {std::string(4, '\0'), ""},
  };
  for (const slot_case& c : cases) {
    const text_cells cells = cells_of("xxxx" + c.bytes + "yyyy", 4);
    ASSERT_EQ(cells.size(), 3U);
    EXPECT_EQ(cells[1], c.text);
    EXPECT_EQ(cells.text(1), c.text);
    EXPECT_EQ(cells[0], "xxxx");
    EXPECT_EQ(cells[2], "yyyy");
  }
}

// Wide slots are trimmed a word at a time: the padding may mix blanks and
// NULs across word boundaries, and the text may end on any byte of a word.
TEST(TextCells, WideSlotsTrimOnlyTheirPadding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abcdefgh", "abcdefgh"},
      {"abcdefg", "abcdefg"},
      {"abcdefghi", "abcdefghi"},
      {std::string("ab\0cd", 5), std::string("ab\0cd", 5)},
      {"x       y", "x       y"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"@", "@"},
      {"`", "`"},
      {"", ""},
  };
  constexpr std::size_t width = 24;
  for (const auto& [stored, text] : cases) {
    for (const char pad : {' ', '\0'}) {
      std::string slot = stored;
      for (std::size_t i = slot.size(); i < width; ++i) {
        slot += (i % 3 == 0) ? pad : ' ';
      }
      const text_cells cells = cells_of(std::string(width, 'z') + slot, static_cast<int>(width));
      ASSERT_EQ(cells.size(), 2U);
      EXPECT_EQ(cells[1], text) << "stored " << stored;
      EXPECT_EQ(cells[0], std::string(width, 'z'));
    }
  }
}

TEST(TextCells, ASlotOutsideTheReadIsRefused) {
  const text_cells cells = cells_of("ab  cd  ", 4);
  EXPECT_EQ(cells.size(), 2U);
  EXPECT_THROW(cells[2], std::out_of_range);
  EXPECT_TRUE(text_cells().empty());
  EXPECT_THROW(text_cells()[0], std::out_of_range);
}

}  // namespace
