// The wrapper against a recording fake of the library: call sequences, index
// arrays, rooms, flat positions and the wrapper's own checks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fake_vobex.h"
#include "file_access/vobex_file.h"
#include "vobex/vobex.h"

namespace {

namespace fs = std::filesystem;

// Views the vector's storage as raw bytes, the form the fake serves to gets and records from puts.
template <typename T>
std::string bytes_of(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// Pads the given values with zeros to the 15-int layout the fake records, so unused triples
// compare as zero.
std::array<int, 15> triples(std::vector<int> values) {
  std::array<int, 15> index{};
  std::copy(values.begin(), values.end(), index.begin());
  return index;
}

// SetUp writes a one-character file in a per-test temporary directory, so the wrapper's existence
// check passes. It opens that file for update through the fake, which hands out descriptor 7 by
// default, then clears the log so each test sees only its own calls.
class vobex_file_fake : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_reset();
    // The random seed and the test name keep the directories of separate tests and runs apart.
    dir_ = fs::temp_directory_path() /
           ("vobex_fake_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "case.tri").string();
    std::ofstream(path_) << "x";
    file_.set_file(path_);
    file_.open('u');
    fake().calls.clear();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string path_;
  vobex_file file_;
};

// Runs op, expects a vobex_exception without file carrying text, and no call.
void expect_refused(const std::function<void()>& op, const std::string& text) {
  // The log is cleared first, so the final check counts only calls made by op. A refused operation
  // must throw before reaching any library entry.
  fake().calls.clear();
  try {
    op();
    ADD_FAILURE() << "no exception, expected: " << text;
  } catch (const vobex_exception& e) {
    EXPECT_EQ(e.what(), text);
    // The wrapper's own checks carry no file. Library failures, by contrast, carry the vobex_file.
    EXPECT_EQ(e.file(), nullptr);
  }
  EXPECT_TRUE(fake().calls.empty()) << text;
}

// Each row holds start, stop, step and the expected count. (1, 10, 3) gives 9 / 3 + 1 = 4 and (1,
// 9, 3) gives 8 / 3 + 1 = 3. (10, 1, 3) gives -9 / 3 + 1 = -2, which is treated as zero cells.
TEST_F(vobex_file_fake, range_counts_and_index_arrays) {
  struct row {
    int start, stop, step, n;
  };
  for (row r :
       {row{1, 10, 3, 4}, row{1, 9, 3, 3}, row{5, 5, 1, 1}, row{1, 0, 1, 0}, row{10, 1, 3, -2}}) {
    SCOPED_TRACE(std::to_string(r.start) + "," + std::to_string(r.stop) + "," +
                 std::to_string(r.step));
    // The output is sized exactly to the count, so the room passed on is the count times 4 bytes,
    // for example 16 for four ints.
    size_t fits = r.n > 0 ? r.n : 0;
    std::vector<int> out(fits, 0);
    fake().calls.clear();
    file_.get_int_element("G", "E", r.start, r.stop, r.step, out);
    auto gets = fake_calls("vobex_get_elements");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].fd, 7);
    EXPECT_EQ(gets[0].group, "G");
    EXPECT_EQ(gets[0].element, "E");
    EXPECT_EQ(gets[0].index, triples({r.start, r.stop, r.step}));
    EXPECT_EQ(gets[0].order, (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gets[0].room, static_cast<int>(fits * 4));
    if (r.n > 0) {
      // An output one slot short must be refused and left holding its 5s.
      std::vector<int> short_out(r.n - 1, 5);
      expect_refused([&] { file_.get_int_element("G", "E", r.start, r.stop, r.step, short_out); },
                     "get_int_element: resarray is too small");
      EXPECT_EQ(short_out, std::vector<int>(r.n - 1, 5));
    }
  }
}

// The range (1, 10, 3) addresses 4 cells, so every three-slot output is refused before any call.
TEST_F(vobex_file_fake, size_checks_call_nothing) {
  std::vector<int> ints(3);
  std::vector<float> floats(3);
  std::vector<std::string> texts(3);
  expect_refused([&] { file_.get_int_element("G", "E", 1, 10, 3, ints); },
                 "get_int_element: resarray is too small");
  expect_refused([&] { file_.get_float_element("G", "E", 1, 10, 3, floats); },
                 "get_float_element: resarray is too small");
  expect_refused([&] { file_.get_string_element("G", "E", 1, 10, 3, 8, texts); },
                 "get_string_element: resarray is too small");
  // Rows against the first range, the first row's length against the second.
  std::vector<std::vector<int>> grid(2, std::vector<int>(3));
  std::vector<std::vector<float>> fgrid(2, std::vector<float>(3));
  std::vector<std::vector<std::string>> tgrid(2, std::vector<std::string>(3));
  // In the first call, the first range (1, 3, 1) needs 3 rows but only 2 exist. In the second, the
  // rows fit but the second range (1, 4, 1) needs 4 columns against 3.
  expect_refused([&] { file_.get_int_element("G", "E", 1, 3, 1, 1, 3, 1, grid); },
                 "get_int_element: resarray is too small");
  expect_refused([&] { file_.get_int_element("G", "E", 1, 2, 1, 1, 4, 1, grid); },
                 "get_int_element: resarray is too small");
  expect_refused([&] { file_.get_float_element("G", "E", 1, 3, 1, 1, 3, 1, fgrid); },
                 "get_float_element: resarray is too small");
  expect_refused([&] { file_.get_float_element("G", "E", 1, 2, 1, 1, 4, 1, fgrid); },
                 "get_float_element: resarray is too small");
  expect_refused([&] { file_.get_string_element("G", "E", 1, 3, 1, 1, 3, 1, 8, tgrid); },
                 "get_string_element: resarray is too small");
  expect_refused([&] { file_.get_string_element("G", "E", 1, 2, 1, 1, 4, 1, 8, tgrid); },
                 "get_string_element: resarray is too small");
  // A later row shorter than the range would be filled past its end.
  std::vector<std::vector<int>> ragged{{0, 0, 0}, {0}};
  expect_refused([&] { file_.get_int_element("G", "E", 1, 2, 1, 1, 3, 1, ragged); },
                 "get_int_element: resarray is too small");
  EXPECT_EQ(ragged[1], std::vector<int>{0});
}

// A range whose stop is below its start has zero cells. The wrapper still calls the library, with
// room 0, in both the 1-D and the 2-D form.
TEST_F(vobex_file_fake, empty_range_reads_into_empty_vector) {
  std::vector<int> out;
  file_.get_int_element("G", "E", 1, 0, 1, out);
  std::vector<std::vector<float>> grid;
  file_.get_float_element("G", "E", 1, 0, 1, 1, 0, 1, grid);
  auto gets = fake_calls("vobex_get_elements");
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_EQ(gets[0].room, 0);
  EXPECT_EQ(gets[1].room, 0);
}

TEST_F(vobex_file_fake, step_below_one_is_refused_by_every_form) {
  std::vector<int> ints(10);
  std::vector<float> floats(10);
  std::vector<std::string> texts(10);
  std::vector<std::vector<int>> grid(10, std::vector<int>(10));
  std::vector<std::vector<float>> fgrid(10, std::vector<float>(10));
  std::vector<std::vector<std::string>> tgrid(10, std::vector<std::string>(10));
  std::vector<std::vector<float>> frows(10, std::vector<float>(10));
  std::vector<std::vector<std::string>> trows(10, std::vector<std::string>(10));
  // Each expected message ends with the step, then the whole triple.
  const std::string r0 = " 0 in (1, 10, 0)";
  const std::string rneg = " -1 in (1, 10, -1)";
  struct row {
    std::function<void()> op;
    std::string text;
  };
  // Covers get and write forms, one- and two-dimensional, with the bad step in either triple.
  // Every one must be refused with no library call.
  std::vector<row> rows = {
      {[&] { file_.get_int_element("G", "E", 1, 10, 0, ints); },
       "get_int_element: invalid range step" + r0},
      {[&] { file_.get_float_element("G", "E", 1, 10, -1, floats); },
       "get_float_element: invalid range step" + rneg},
      {[&] { file_.get_string_element("G", "E", 1, 10, 0, 8, texts); },
       "get_string_element: invalid range step" + r0},
      {[&] { file_.get_int_element("G", "E", 1, 10, 1, 1, 10, 0, grid); },
       "get_int_element: invalid range step" + r0},
      {[&] { file_.get_float_element("G", "E", 1, 10, 0, 1, 10, 1, fgrid); },
       "get_float_element: invalid range step" + r0},
      {[&] { file_.get_string_element("G", "E", 1, 10, 1, 1, 10, 0, 8, tgrid); },
       "get_string_element: invalid range step" + r0},
      {[&] { file_.write_int_elements("G", "E", 1, 10, 0, ints); },
       "write_int_elements: invalid range step" + r0},
      {[&] { file_.write_float_elements("G", "E", 1, 10, 0, floats); },
       "write_float_elements: invalid range step" + r0},
      {[&] { file_.write_float_elements("G", "E", 1, 10, 1, 1, 10, 0, frows); },
       "write_float_elements: invalid range step" + r0},
      {[&] { file_.write_string_elements("G", "E", 1, 10, 0, 0, texts); },
       "write_string_elements: invalid range step" + r0},
      {[&] { file_.write_string_elements("G", "E", 1, 10, 0, 1, 10, 1, 8, trows); },
       "write_string_elements: invalid range step" + r0},
  };
  for (const row& r : rows) {
    expect_refused(r.op, r.text);
  }
}

// Serves six values over a 2 x 3 range. The float read puts flat value k at row k % 2, column k /
// 2, while the int and text reads fill row by row. All three pass room 24: six values times 4
// bytes, or six texts times width 4.
TEST_F(vobex_file_fake, two_d_fill_orders_of_exact_results) {
  std::vector<float> flat_reals{0, 1, 2, 3, 4, 5};
  fake().serve = bytes_of(flat_reals);
  std::vector<std::vector<float>> reals(2, std::vector<float>(3, -1));
  file_.get_float_element("G", "R", 1, 2, 1, 1, 3, 1, reals);
  // First index fastest.
  EXPECT_EQ(reals, (std::vector<std::vector<float>>{{0, 2, 4}, {1, 3, 5}}));

  std::vector<int> flat_ints{0, 1, 2, 3, 4, 5};
  fake().serve = bytes_of(flat_ints);
  std::vector<std::vector<int>> ints(2, std::vector<int>(3, -1));
  file_.get_int_element("G", "I", 1, 2, 1, 1, 3, 1, ints);
  EXPECT_EQ(ints, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));

  // Each text takes four characters, and its padding blanks are trimmed by the read.
  fake().serve = std::string("c0  c1  c2  c3  c4  c5  ");
  std::vector<std::vector<std::string>> texts(2, std::vector<std::string>(3));
  file_.get_string_element("G", "T", 1, 2, 1, 1, 3, 1, 4, texts);
  EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"c0", "c1", "c2"}, {"c3", "c4", "c5"}}));

  auto gets = fake_calls("vobex_get_elements");
  ASSERT_EQ(gets.size(), 3u);
  EXPECT_EQ(gets[0].room, 24);
  EXPECT_EQ(gets[0].index, triples({1, 2, 1, 1, 3, 1}));
  EXPECT_EQ(gets[1].room, 24);
  // The 2-D text read goes through the general entry with room n*m*width.
  EXPECT_EQ(gets[2].room, 24);
  EXPECT_TRUE(fake_calls("vobex_get_string_elements").empty());
}

// Outputs larger than the range keep their initial values outside the first 2 x 3 block. The text
// read with width 2 passes room 6 * 2 = 12.
TEST_F(vobex_file_fake, larger_two_d_results_get_each_value_in_its_slot) {
  std::vector<float> flat_reals{0, 1, 2, 3, 4, 5};
  fake().serve = bytes_of(flat_reals);
  std::vector<std::vector<float>> reals(4, std::vector<float>(5, -1));
  file_.get_float_element("G", "R", 1, 2, 1, 1, 3, 1, reals);
  EXPECT_EQ(reals,
            (std::vector<std::vector<float>>{
                {0, 2, 4, -1, -1}, {1, 3, 5, -1, -1}, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}}));
  std::vector<int> flat_ints{0, 1, 2, 3, 4, 5};
  fake().serve = bytes_of(flat_ints);
  std::vector<std::vector<int>> ints(3, std::vector<int>(4, -1));
  file_.get_int_element("G", "I", 1, 2, 1, 1, 3, 1, ints);
  EXPECT_EQ(ints, (std::vector<std::vector<int>>{{0, 1, 2, -1}, {3, 4, 5, -1}, {-1, -1, -1, -1}}));
  fake().serve = "a b c d e f ";
  std::vector<std::vector<std::string>> texts(3, std::vector<std::string>(4, "z"));
  file_.get_string_element("G", "T", 1, 2, 1, 1, 3, 1, 2, texts);
  EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                       {"a", "b", "c", "z"}, {"d", "e", "f", "z"}, {"z", "z", "z", "z"}}));
  auto gets = fake_calls("vobex_get_elements");
  ASSERT_EQ(gets.size(), 3u);
  EXPECT_EQ(gets[0].room, 24);
  EXPECT_EQ(gets[1].room, 24);
  EXPECT_EQ(gets[2].room, 12);
}

// A 3 x 1 range fills only column 0 of each row. Room is 3 values times 4 bytes, 12.
TEST_F(vobex_file_fake, scalar_output_read_fills_column_zero) {
  // N_values rows of num_timesteps zeros, read over (1..N_values) x (1..1).
  std::vector<float> flat{1.5f, 2.5f, 3.5f};
  fake().serve = bytes_of(flat);
  std::vector<std::vector<float>> value(3, std::vector<float>(4, 0.0f));
  file_.get_float_element("OUTP_HOV", "Value", 1, 3, 1, 1, 1, 1, value);
  EXPECT_EQ(value,
            (std::vector<std::vector<float>>{{1.5f, 0, 0, 0}, {2.5f, 0, 0, 0}, {3.5f, 0, 0, 0}}));
  EXPECT_EQ(fake_calls("vobex_get_elements")[0].room, 12);
}

// The single cell (2, 2, 1) still receives 36 floats. The room of 144 matches the output's 36
// slots times 4 bytes.
TEST_F(vobex_file_fake, one_d_read_of_a_multi_valued_cell_fills_every_slot) {
  std::vector<float> flat(36);
  for (int i = 0; i < 36; ++i) {
    flat[i] = i * 0.5f;
  }
  fake().serve = bytes_of(flat);
  std::vector<float> out(36, -1);
  file_.get_float_element("G", "Spec", 2, 2, 1, out);
  EXPECT_EQ(out, flat);
  EXPECT_EQ(fake_calls("vobex_get_elements")[0].room, 144);
}

TEST_F(vobex_file_fake, one_d_text_read_trims_and_looks_up_width) {
  // Serves three slots of width 8. The first loses its NULs along with its trailing blanks, the
  // second is all blanks and reads empty, and the third keeps its leading blanks. Room 25 is 3 * 8
  // plus one byte, as 21 below is 4 * 5 plus one.
  fake().serve = std::string("ab  \0\0\0\0        ", 16) + "  a b   ";
  std::vector<std::string> out(3, "old");
  file_.get_string_element("G", "Name", 1, 3, 1, 8, out);
  EXPECT_EQ(out, (std::vector<std::string>{"ab", "", "  a b"}));
  auto gets = fake_calls("vobex_get_string_elements");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].room, 25);

  // Width 0: the element's byte size; slots past what is served read empty.
  fake().calls.clear();
  // Width 0 makes the wrapper inquire the element first and use byte size 5. The ten served
  // characters fill two of the four slots, and the rest are cleared.
  fake().byte_size = 5;
  fake().serve = "unit1unit2";
  std::vector<std::string> units(4, "old");
  file_.get_string_element("G", "Units", 1, 1, 1, 0, units);
  EXPECT_EQ(units, (std::vector<std::string>{"unit1", "unit2", "", ""}));
  EXPECT_EQ(fake_entries(),
            (std::vector<std::string>{"vobex_inquire_element", "vobex_get_string_elements"}));
  EXPECT_EQ(fake_calls("vobex_inquire_element")[0].element, "Units");
  EXPECT_EQ(fake_calls("vobex_get_string_elements")[0].room, 21);
}

// The 2-D write lays its two rows of three values end to end against triples (1, 3, 1, 1, 2, 1).
// The fake therefore reads 6 cells times 4 bytes, 24 bytes.
TEST_F(vobex_file_fake, numeric_writes_pass_values_in_order) {
  file_.write_int_elements("G", "I", 1, 3, 1, {4, 5, 6});
  file_.write_float_elements("G", "R", 2, 6, 2, {1.5f, 2.5f, 3.5f});
  fake().values_per_cell = 1;
  file_.write_float_elements("G", "R2", 1, 3, 1, 1, 2, 1, {{1, 2, 3}, {4, 5, 6}});
  auto puts = fake_calls("vobex_put_elements");
  ASSERT_EQ(puts.size(), 3u);
  EXPECT_EQ(puts[0].bytes, bytes_of(std::vector<int>{4, 5, 6}));
  EXPECT_EQ(puts[0].index, triples({1, 3, 1}));
  EXPECT_EQ(puts[0].order, (std::array<int, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(puts[1].bytes, bytes_of(std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(puts[1].index, triples({2, 6, 2}));
  // Rows end to end.
  EXPECT_EQ(puts[2].bytes, bytes_of(std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(puts[2].index, triples({1, 3, 1, 1, 2, 1}));
}

// value_bytes is set to the text width, so the fake reads exactly width bytes per cell. Each text
// is blank-padded to that width, for example "ab" plus six blanks.
TEST_F(vobex_file_fake, text_writes_pad_and_lay_rows_in_order) {
  fake().value_bytes = 8;
  file_.write_string_elements("G", "T", 1, 3, 1, 8, {"ab", "", "12345678"});
  fake().value_bytes = 3;
  file_.write_string_elements("G", "T2", 1, 2, 1, 1, 3, 1, 3, {{"a", "b", "c"}, {"d", "e", "f"}});
  auto puts = fake_calls("vobex_put_elements");
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].bytes, "ab              12345678");
  EXPECT_EQ(puts[1].bytes, "a  b  c  d  e  f  ");
  EXPECT_EQ(puts[1].index, triples({1, 2, 1, 1, 3, 1}));

  // Width 0: the element's byte size.
  fake().calls.clear();
  // Width 0 again comes from an inquiry, and byte size 4 pads "x" and "yz" to four characters
  // each.
  fake().byte_size = 4;
  fake().value_bytes = 4;
  file_.write_string_elements("G", "T", 1, 2, 1, 0, {"x", "yz"});
  EXPECT_EQ(fake_entries(),
            (std::vector<std::string>{"vobex_inquire_element", "vobex_put_elements"}));
  EXPECT_EQ(fake_calls("vobex_put_elements")[0].bytes, "x   yz  ");
}

// A nine-character text at width 8 is refused with a plain runtime_error rather than a
// vobex_exception. This holds in both forms, before any library call.
TEST_F(vobex_file_fake, text_wider_than_width_writes_nothing) {
  for (auto op : std::vector<std::function<void()>>{
           [&] {
             file_.write_string_elements("G", "T", 1, 2, 1, 8, {"ok", "123456789"});
           },
           [&] {
             file_.write_string_elements("G", "T", 1, 1, 1, 1, 2, 1, 8, {{"ok", "123456789"}});
           }}) {
    fake().calls.clear();
    try {
      op();
      ADD_FAILURE() << "no exception";
    } catch (const vobex_exception&) {
      ADD_FAILURE() << "wrong type";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "write_string_elements(): error during strncpy_s");
    }
    EXPECT_TRUE(fake().calls.empty());
  }
}

// Cell counts come from the ranges: (1, 4, 1) needs 4 values, and the 2 x 3 range needs 6 against
// the 3 + 2 = 5 given. A 1-D width of -1 is refused, and so is a 2-D width of 0. Rows of unequal
// length are refused with their own message.
TEST_F(vobex_file_fake, writes_refuse_too_few_values_or_bad_widths) {
  expect_refused(
      [&] {
        file_.write_int_elements("G", "I", 1, 4, 1, {1, 2, 3});
      },
      "write_int_elements: too few values for the range (3 for 4 cells)");
  expect_refused([&] { file_.write_float_elements("G", "R", 1, 2, 1, {1}); },
                 "write_float_elements: too few values for the range (1 for 2 cells)");
  expect_refused(
      [&] {
        file_.write_float_elements("G", "R", 1, 2, 1, 1, 3, 1, {{1, 2, 3}, {4, 5}});
      },
      "write_float_elements: too few values for the range (5 for 6 cells)");
  expect_refused([&] { file_.write_string_elements("G", "T", 1, 3, 1, 4, {"a"}); },
                 "write_string_elements: too few values for the range (1 for 3 cells)");
  expect_refused(
      [&] {
        file_.write_string_elements("G", "T", 1, 3, 1, -1, {"a", "b", "c"});
      },
      "write_string_elements: invalid width -1");
  expect_refused(
      [&] {
        file_.write_string_elements("G", "T", 1, 1, 1, 1, 2, 1, 0, {{"", ""}});
      },
      "write_string_elements: invalid width 0");
  expect_refused(
      [&] {
        file_.write_string_elements("G", "T", 1, 2, 1, 1, 2, 1, 4, {{"a", "b"}, {"c"}});
      },
      "write_string_elements: rows of unequal length");
  // An empty range takes no values.
  fake().calls.clear();
  // Zero cells with zero values still reach vobex_put_elements, which then reads no bytes.
  file_.write_int_elements("G", "I", 1, 0, 1, {});
  EXPECT_EQ(fake_entries(), std::vector<std::string>{"vobex_put_elements"});
}

// A failing library entry yields a message built from the file path and the error text. The
// exception carries a pointer to the file, and copying it keeps that pointer.
TEST_F(vobex_file_fake, library_failures_carry_file_and_last_error) {
  fake().fail_entry = "vobex_get_elements";
  fake().error_text = "no such group";
  std::vector<int> out(1);
  try {
    file_.get_int_element("G", "E", 1, 1, 1, out);
    FAIL() << "no exception";
  } catch (const vobex_exception& e) {
    EXPECT_EQ(e.what(), "Vobex exception on file: " + path_ + ", Error:no such group");
    EXPECT_EQ(e.file(), &file_);
    vobex_exception copy = e;
    EXPECT_STREQ(copy.what(), e.what());
    EXPECT_EQ(copy.file(), &file_);
  }
  // With error_code nonzero, get_last_error reports the code instead of the text; the lookup
  // passes mode 0.
  fake().error_code = 5;
  EXPECT_EQ(vobex_file::get_last_error(), "Error during vobex_error()! return code: 5");
  EXPECT_EQ(fake_calls("vobex_error").back().value, 0);
  // The end of the group list comes back as a library failure, so get_next_groupname throws.
  fake().fail_entry = "vobex_next_group";
  fake().error_code = 0;
  fake().error_text = "end of groups";
  EXPECT_THROW(file_.get_next_groupname(), vobex_exception);
}

// An invalid mode throws a plain std::exception before the path is checked. Each valid mode on a
// missing path is refused with the path in the text and makes no call. A successful open passes
// the path twice, a blank coding and 'u' by default, and keeps descriptor 11, which close then
// passes back.
TEST_F(vobex_file_fake, open_checks_mode_then_path) {
  vobex_file f(path_);
  try {
    f.open('x');
    FAIL() << "no exception";
  } catch (const vobex_exception&) {
    FAIL() << "wrong type";
  } catch (const std::runtime_error&) {
    FAIL() << "wrong type";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid access modified argument");
  }
  EXPECT_FALSE(f.is_open());
  std::string missing = (dir_ / "missing.tri").string();
  for (char mode : {'c', 'r', 'u'}) {
    vobex_file absent(missing);
    expect_refused([&] { absent.open(mode); }, "Error: " + missing + " does not exist");
    EXPECT_FALSE(absent.is_open());
  }
  EXPECT_TRUE(fake().calls.empty());
  fake().descriptor = 11;
  EXPECT_EQ(f.open(), 0);
  EXPECT_TRUE(f.is_open());
  auto opens = fake_calls("vobex_open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].group, path_);
  EXPECT_EQ(opens[0].element, path_);
  EXPECT_EQ(opens[0].coding, ' ');
  EXPECT_EQ(opens[0].access, 'u');
  f.open('r');
  EXPECT_EQ(fake_calls("vobex_open")[1].access, 'r');
  f.close();
  EXPECT_EQ(fake_calls("vobex_close")[0].fd, 11);
  // A failed open leaves the file closed.
  fake().fail_entry = "vobex_open";
  EXPECT_THROW(f.open('c'), vobex_exception);
  EXPECT_FALSE(f.is_open());
}

// A failed close keeps the file open. flush calls definitions then data and stops at the first
// failure. After close, flush makes no call at all.
TEST_F(vobex_file_fake, close_and_flush) {
  fake().fail_entry = "vobex_close";
  EXPECT_THROW(file_.close(), vobex_exception);
  EXPECT_TRUE(file_.is_open());
  fake().fail_entry.clear();
  fake().calls.clear();
  file_.flush();
  EXPECT_EQ(fake_entries(),
            (std::vector<std::string>{"vobex_flush_definitions", "vobex_flush_data"}));
  fake().fail_entry = "vobex_flush_definitions";
  fake().calls.clear();
  EXPECT_THROW(file_.flush(), vobex_exception);
  EXPECT_EQ(fake_entries(), std::vector<std::string>{"vobex_flush_definitions"});
  fake().fail_entry.clear();
  EXPECT_EQ(file_.close(), 0);
  EXPECT_FALSE(file_.is_open());
  fake().calls.clear();
  file_.flush();
  EXPECT_TRUE(fake().calls.empty());
}

// A write that is complete but whose directory sync failed: its own error,
// and a close that reports it has closed the file all the same.
TEST_F(vobex_file_fake, a_complete_write_that_may_not_survive_a_power_loss_is_its_own_error) {
  struct row {
    const char* entry;
    int code;
    bool durability;
    bool open_after;
  };
  // VOBEX_E_NOT_DURABLE from either flush or close raises the durability exception. Close then
  // counts the file as closed, while flush leaves it open. Another close code raises the plain
  // vobex_exception and keeps the file open.
  const std::vector<row> rows = {
      {"vobex_flush_definitions", VOBEX_E_NOT_DURABLE, true, true},
      {"vobex_close", VOBEX_E_NOT_DURABLE, true, false},
      {"vobex_close", VOBEX_E_IO, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.entry) + " returning " + std::to_string(r.code));
    // A row that closed the file reopens it before its own call.
    if (!file_.is_open()) {
      file_.open('u');
    }
    fake().fail_entry = r.entry;
    fake().fail_code = r.code;
    bool durability = false;
    try {
      if (std::string(r.entry) == "vobex_close") {
        file_.close();
      } else {
        file_.flush();
      }
      ADD_FAILURE() << "no exception";
    } catch (const vobex_durability_exception& e) {
      durability = true;
      EXPECT_EQ(e.file(), &file_);
    } catch (const vobex_exception& e) {
      EXPECT_EQ(e.file(), &file_);
    }
    EXPECT_EQ(durability, r.durability);
    EXPECT_EQ(file_.is_open(), r.open_after);
    fake().fail_entry.clear();
  }
}

// Copies and moves share the descriptor. Closing one leaves the others open, and the second close
// passes the same descriptor again. The moved-from copy still reports its path and open state.
// Destroying a copy makes no call, and renaming a copy keeps it open.
TEST_F(vobex_file_fake, copies_share_the_descriptor) {
  vobex_file copy = file_;
  vobex_file moved = std::move(copy);
  EXPECT_EQ(copy.get_filename(), path_);
  EXPECT_TRUE(copy.is_open());
  file_.close();
  EXPECT_TRUE(moved.is_open());
  moved.close();
  auto closes = fake_calls("vobex_close");
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[1].fd, closes[0].fd);
  fake().calls.clear();
  { vobex_file dropped = copy; }
  EXPECT_TRUE(fake().calls.empty());
  vobex_file renamed = copy;
  renamed.set_file("other.tri");
  EXPECT_TRUE(renamed.is_open());
  EXPECT_EQ(renamed.get_filename(), "other.tri");
}

// The cell name comes back with the blanks of its 16-character field. get_cel_name passes ndims
// room 0, while get_group_dim passes 1 and returns the scripted 2.
TEST_F(vobex_file_fake, group_inquiries) {
  fake().cell_field = "PIPE_CELL       ";
  fake().ndims = 2;
  std::string cell;
  file_.get_cel_name("PIPES", cell);
  EXPECT_EQ(cell, "PIPE_CELL       ");
  EXPECT_EQ(file_.get_group_dim("PIPES"), 2);
  auto inquiries = fake_calls("vobex_inquire_group");
  ASSERT_EQ(inquiries.size(), 2u);
  EXPECT_EQ(inquiries[0].room, 0);
  EXPECT_EQ(inquiries[1].room, 1);
  fake().max_index = 12;
  EXPECT_EQ(file_.get_maxdim_index("PIPES"), 12);
  fake().type = "CHARACTE";
  std::string type;
  file_.get_element_type("Name", type);
  EXPECT_EQ(type, "CHARACTE");
  fake().group_name = "PIPES";
  EXPECT_EQ(file_.get_first_groupname(), "PIPES");
  fake().group_name = "NODES";
  EXPECT_EQ(file_.get_next_groupname(), "NODES");
}

TEST_F(vobex_file_fake, attributes) {
  int value = 42;
  EXPECT_EQ(file_.set_int_attribute("G", "N_values", value), 0);
  EXPECT_EQ(fake_calls("vobex_put_int_attribute")[0].value, 42);
  EXPECT_EQ(fake_calls("vobex_put_int_attribute")[0].element, "N_values");
  fake().int_value = 9;
  EXPECT_EQ(file_.get_int_attribute("G", "N_values"), 9);
  fake().attribute_name = "Count";
  // A 16-character group name is accepted, and a 17-character one is refused before any call.
  EXPECT_EQ(file_.get_first_int_attribute(std::string(16, 'G')), "Count");
  std::string long_group(17, 'G');
  expect_refused([&] { file_.get_first_int_attribute(long_group); },
                 "get_first_int_attribute: group name longer than 16 characters: " + long_group);
}

// Builds count names, each blank-padded to 17 characters, for example "E0" plus 15 blanks.
std::string name_slots(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    std::string name = 'E' + std::to_string(i);
    name.resize(17, ' ');
    list += name;
  }
  return list;
}

// The wrapper cuts each 17-character slot to 16 characters, so "E0" keeps 14 blanks, and it
// appends after what the vector already holds. Room 100 is the count room it passed.
TEST_F(vobex_file_fake, element_names_of_a_full_cell) {
  // 100 names fill all 1,700 characters; the library's NUL follows them.
  fake().names = name_slots(100) + '\0';
  fake().count = 100;
  std::vector<std::string> names{"kept"};
  file_.get_element_names("CELL", names);
  ASSERT_EQ(names.size(), 101u);
  EXPECT_EQ(names[0], "kept");
  EXPECT_EQ(names[1], "E0" + std::string(14, ' '));
  EXPECT_EQ(names[100], "E99" + std::string(13, ' '));
  EXPECT_EQ(fake_calls("vobex_cell_elements")[0].room, 100);
}

// Two slots against a count of 4 make the wrapper throw std::out_of_range. It appends nothing, not
// even the two names present.
TEST_F(vobex_file_fake, element_names_shorter_than_count_append_nothing) {
  fake().names = name_slots(2) + '\0';
  fake().count = 4;
  std::vector<std::string> names;
  EXPECT_THROW(file_.get_element_names("CELL", names), std::out_of_range);
  EXPECT_TRUE(names.empty());
}

// Directories count as existing, and an empty path does not.
TEST(vobex_file_paths, file_exists_for_files_and_directories) {
  fs::path dir = fs::temp_directory_path();
  EXPECT_TRUE(vobex_file::file_exists(dir.string()));
  EXPECT_FALSE(vobex_file::file_exists((dir / "no_such_vobex_file.tri").string()));
  EXPECT_FALSE(vobex_file::file_exists(""));
}

// An exception built from text alone keeps the text unchanged and carries no file.
TEST(vobex_file_paths, errors_without_file_keep_their_text) {
  vobex_exception e("get_int_element: resarray is too small");
  EXPECT_STREQ(e.what(), "get_int_element: resarray is too small");
  EXPECT_EQ(e.file(), nullptr);
}

}  // namespace
