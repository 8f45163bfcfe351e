// Gathered cell writes against writes one cell at a time: puts out of cell
// order, with gaps and with a cell put twice, read back from the file.

#include "model/case_write_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/case_file_io.h"
#include "tarno_model_test_support.h"

namespace {

// Each test starts from a fresh copy of the template, opened for update, with 12 cells all named
// "untouched". Any cell the batch leaves alone therefore reads back with that name.
class CaseWriteBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    file.set_file(dir.copy_template("batch.tri"));
    file.open('u');
    // Cells to put into: the template has none of its own.
    int cells = 12;
    // The cell count is set before the per-cell writes so that cells 1 to 12 exist to be named.
    file.set_int_attribute("H_COMPONENTS", "N_group", cells);
    for (int cell = 1; cell <= cells; ++cell) {
      case_io::write_text(file, "H_COMPONENTS", "Name", cell, "untouched");
    }
  }
  // Closes the file after every test, whether it passed or failed.
  void TearDown() override { file.close(); }

  temp_case_dir dir;
  vobex_file file;
};

TEST_F(CaseWriteBatch, RunsGapsAndRepeatedCellsReadBackAsSingleWrites) {
  case_write_batch batch;
  // Cells 7, 3, 4, 9 and 3 again (the later put wins); 1 2 5 6 8 untouched.
  const std::vector<std::pair<int, std::string>> puts = {
      {7, "seven"}, {3, "first three"}, {4, "four"}, {9, "nine"}, {3, "three"}};
  // Each put gives its cell the name, a sort sequence of ten times the cell, and a centre position
  // (cell, -cell). It also sets position 5 of two history arrays; cell 7, for example, gets 70,
  // (7, -7) and 3.5.
  for (const auto& [cell, name] : puts) {
    batch.put_texts("H_COMPONENTS", "Name", cell, {name});
    batch.put_ints("H_COMPONENTS", "Sort_sequence", cell, {cell * 10});
    batch.put_reals("H_COMPONENTS", "Comp_centre_pos", cell,
                    {static_cast<float>(cell), -static_cast<float>(cell)});
    batch.put_real_at("H_OPE_SPEC_VAL", "Spec_numval_his", cell, 5, 0.5F * cell);
    batch.put_text_at("H_OPE_SPEC_VAL", "Spec_status_his", cell, 5, "H");
  }
  batch.write(file);
  // Written and emptied: a second write changes nothing.
  batch.write(file);

  // All 12 cells are read whole, so untouched cells are checked alongside written ones.
  const auto names = case_io::read_texts(file, "H_COMPONENTS", "Name", 12);
  const auto sequence = case_io::read_ints(file, "H_COMPONENTS", "Sort_sequence", 12);
  const auto positions = case_io::read_reals(file, "H_COMPONENTS", "Comp_centre_pos", 12);
  const std::vector<std::string> expected = {"untouched", "untouched", "three",     "four",
                                             "untouched", "untouched", "seven",     "untouched",
                                             "nine",      "untouched", "untouched", "untouched"};
  EXPECT_EQ(names, expected);
  for (int cell : {3, 4, 7, 9}) {
    SCOPED_TRACE(cell);
    // Cells count from 1 and positions hold two values per cell, so cell 4 reads `sequence[3]` and
    // `positions[6]` and `positions[7]`.
    const auto at = static_cast<std::size_t>(cell - 1);
    EXPECT_EQ(sequence[at], cell * 10);
    EXPECT_EQ(positions[2 * at], static_cast<float>(cell));
    EXPECT_EQ(positions[2 * at + 1], -static_cast<float>(cell));
    const auto values = case_io::read_cell_reals(file, "H_OPE_SPEC_VAL", "Spec_numval_his", cell);
    const auto statuses = case_io::read_cell_texts(file, "H_OPE_SPEC_VAL", "Spec_status_his", cell);
    // Cell 9 holds 4.5 at position 5, while position 4 keeps its zero and empty text: a put at one
    // position leaves the cell's other positions as they were.
    EXPECT_EQ(values[5], 0.5F * cell);
    EXPECT_EQ(statuses[5], "H");
    EXPECT_EQ(values[4], 0.0F);
    EXPECT_EQ(statuses[4], "");
  }
  // Cell 1 was never put, so its sort sequence stays 0.
  EXPECT_EQ(sequence[0], 0);
}

TEST_F(CaseWriteBatch, RefusesAWrongValueCountBeforeWriting) {
  case_write_batch batch;
  batch.put_reals("H_COMPONENTS", "Comp_centre_pos", 1, {1.0F, 2.0F});
  // The first put fixes two values for this element; a put of one value throws as soon as it is
  // made, with no write called.
  EXPECT_THROW(batch.put_reals("H_COMPONENTS", "Comp_centre_pos", 2, {1.0F}),
               std::invalid_argument);
}

}  // namespace
