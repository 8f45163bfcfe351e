// Texts of many cells read as one buffer: each slot gives its text as the
// string reads do, without its padding.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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

TEST(TextCells, ASlotOutsideTheReadIsRefused) {
  const text_cells cells = cells_of("ab  cd  ", 4);
  EXPECT_EQ(cells.size(), 2U);
  EXPECT_THROW(cells[2], std::out_of_range);
  EXPECT_TRUE(text_cells().empty());
  EXPECT_THROW(text_cells()[0], std::out_of_range);
}

}  // namespace
