// A write after a few puts into a large column copies the column's unchanged
// bytes from the old file and only the changed ones from memory: every value,
// the changed and the copied, must read back after each of several writes.
#include <string>
#include <vector>

#include "vobex_test_support.h"

namespace vobex_test {
namespace {

// Far more than the smallest piece copied from the old file on each side.
constexpr int kCells = 100000;

class VobexPartialWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("case.vbx");
    create_value_file(path_);
    expected_.resize(kCells);
    for (int i = 0; i < kCells; ++i) {
      expected_[static_cast<std::size_t>(i)] = 3 * i;
    }
    int fd = 0;
    ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
    ASSERT_VOBEX(
        vobex_put_elements(&fd, "G", "Value", Range{1, kCells, 1}.index, kOrder, expected_.data()));
    ASSERT_VOBEX(vobex_close(&fd));
  }

  void put(int fd, int cell, int value) {
    ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{cell, cell, 1}.index, kOrder, &value));
    if (cell > static_cast<int>(expected_.size())) {
      expected_.resize(static_cast<std::size_t>(cell), 0);
    }
    expected_[static_cast<std::size_t>(cell - 1)] = value;
  }

  // Every value as the file holds it, its column's checksum checked: no
  // descriptor is open, so the image is read anew from the file.
  void expect_file_holds_expected() {
    int fd = 0;
    ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'r'));
    std::vector<int> values(expected_.size());
    int room = static_cast<int>(values.size() * sizeof(int));
    const int cells = static_cast<int>(values.size());
    ASSERT_VOBEX(vobex_get_elements(&fd, "G", "Value", Range{1, cells, 1}.index, kOrder, &room,
                                    values.data()));
    ASSERT_VOBEX(vobex_close(&fd));
    EXPECT_EQ(values, expected_);
  }

  TempDir dir_;
  std::string path_;
  std::vector<int> expected_;
};

TEST_F(VobexPartialWriteTest, ChangedCellsAnywhereInALoadedColumnSurviveSuccessiveWrites) {
  // Each round writes twice: once after loading the column, once more with
  // the column as the first write left it. In the middle, at both ends,
  // spread wide, nothing but an attribute, and grown by a cell.
  const std::vector<std::vector<int>> rounds = {
      {kCells / 2}, {1, kCells}, {2, kCells / 3, kCells - 1}, {}, {kCells + 1}};
  int value = -1;
  for (const std::vector<int>& cells : rounds) {
    int fd = 0;
    ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
    for (int pass = 0; pass < 2; ++pass) {
      // A one-cell read brings the column into memory, even in the round
      // that writes none of its cells.
      int read = 0, room = sizeof read;
      ASSERT_VOBEX(
          vobex_get_elements(&fd, "G", "Value", Range{5, 5, 1}.index, kOrder, &room, &read));
      EXPECT_EQ(read, expected_[4]);
      for (int cell : cells) {
        put(fd, cell + pass, value--);
      }
      int count = value;
      ASSERT_VOBEX(vobex_put_int_attribute(&fd, "G", "N", &count));
      ASSERT_VOBEX(vobex_flush_data(&fd));
    }
    ASSERT_VOBEX(vobex_close(&fd));
    expect_file_holds_expected();
  }
}

TEST_F(VobexPartialWriteTest, AFailedWriteKeepsTheChangesForTheNextOne) {
  int fd = 0;
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
  put(fd, 7, -7);
  ASSERT_VOBEX(vobex_flush_data(&fd));
  put(fd, kCells - 7, -8);
  // The file is replaced behind the descriptor: the write is refused and the
  // changes stay in memory; a write to a fresh file then holds all of them.
  const auto written = read_bytes(path_);
  std::filesystem::remove(path_);
  write_bytes(path_, written);
  EXPECT_NE(0, vobex_flush_data(&fd));
  std::filesystem::remove(path_);
  ASSERT_VOBEX(vobex_close(&fd));
  expect_file_holds_expected();
}

}  // namespace
}  // namespace vobex_test
