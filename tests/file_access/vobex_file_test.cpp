// The wrapper against the file library itself: files are made through the
// library's definition API, written and read back through vobex_file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vobex/vobex.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_access/vobex_file.h"

namespace {

namespace fs = std::filesystem;

using rows_f = std::vector<std::vector<float>>;
using rows_i = std::vector<std::vector<int>>;
using rows_s = std::vector<std::vector<std::string>>;

void ok(int result) {
  if (result != 0) {
    throw std::runtime_error("library setup failed: " + vobex_file::get_last_error());
  }
}

void define(int fd, const char* name, int type, int width, std::vector<int> dims = {}) {
  ok(vobex_define_element(&fd, name, type, width, static_cast<int>(dims.size()), dims.data(),
                          nullptr, nullptr, nullptr));
}

void define_cell(int fd, const char* name, std::vector<const char*> elements) {
  ok(vobex_define_cell(&fd, name, static_cast<int>(elements.size()), elements.data()));
}

void define_group(int fd, const char* name, const char* cell, std::vector<int> dims) {
  ok(vobex_define_group(&fd, name, cell, static_cast<int>(dims.size()), dims.data()));
}

// ONE: a 1-D group of scalar, multi-valued and text elements. TWO: a 2-D group.
void make_case_file(const std::string& path) {
  int fd = 0;
  ok(vobex_create(&fd, path.c_str()));
  define(fd, "Ival", VOBEX_TYPE_INTEGER, 4);
  define(fd, "Rval", VOBEX_TYPE_REAL, 4);
  define(fd, "Name", VOBEX_TYPE_TEXT, 8);
  define(fd, "Spec", VOBEX_TYPE_REAL, 4, {4});
  define(fd, "Units", VOBEX_TYPE_TEXT, 6, {3});
  define(fd, "Grid", VOBEX_TYPE_REAL, 4);
  define(fd, "IGrid", VOBEX_TYPE_INTEGER, 4);
  define(fd, "TGrid", VOBEX_TYPE_TEXT, 5);
  define_cell(fd, "CELL1", {"Ival", "Rval", "Name", "Spec", "Units"});
  define_cell(fd, "CELL2", {"Grid", "IGrid", "TGrid"});
  define_group(fd, "ONE", "CELL1", {0});
  define_group(fd, "TWO", "CELL2", {0, 0});
  ok(vobex_close(&fd));
}

// A second descriptor of the same file, for checks beside the wrapper.
class raw_file {
 public:
  explicit raw_file(const std::string& path) {
    ok(vobex_open(&fd_, path.c_str(), path.c_str(), ' ', 'u'));
  }
  ~raw_file() { vobex_close(&fd_); }
  void put(const char* group, const char* element, std::vector<int> index, const void* values) {
    index.resize(15, 0);
    ok(vobex_put_elements(&fd_, group, element, index.data(), kOrder, values));
  }
  template <typename T>
  T get(const char* group, const char* element, std::vector<int> index) {
    index.resize(15, 0);
    T value{};
    int room = sizeof value;
    ok(vobex_get_elements(&fd_, group, element, index.data(), kOrder, &room, &value));
    return value;
  }
  std::string get_text(const char* group, const char* element, std::vector<int> index, int width) {
    index.resize(15, 0);
    std::string text(width, '?');
    int room = width;
    ok(vobex_get_string_elements(&fd_, group, element, index.data(), kOrder, &room, text.data()));
    return text;
  }

 private:
  static constexpr int kOrder[5] = {1, 2, 3, 4, 5};
  int fd_ = 0;
};

class vobex_file_real : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vobex_real_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "case.tri").string();
    make_case_file(path_);
    file_.set_file(path_);
    file_.open('u');
  }
  void TearDown() override {
    if (file_.is_open()) {
      try {
        file_.close();
      } catch (const vobex_exception&) {
      }
    }
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string path_;
  vobex_file file_;
};

TEST_F(vobex_file_real, one_d_numbers_round_trip) {
  file_.write_int_elements("ONE", "Ival", 1, 5, 1, {10, 20, 30, 40, 50});
  file_.write_float_elements("ONE", "Rval", 1, 5, 2, {1.5f, 3.5f, 5.5f});
  EXPECT_EQ(file_.get_maxdim_index("ONE"), 5);
  std::vector<int> ints(5);
  file_.get_int_element("ONE", "Ival", 1, 5, 1, ints);
  EXPECT_EQ(ints, (std::vector<int>{10, 20, 30, 40, 50}));
  std::vector<int> stepped(3);
  file_.get_int_element("ONE", "Ival", 1, 5, 2, stepped);
  EXPECT_EQ(stepped, (std::vector<int>{10, 30, 50}));
  std::vector<float> reals(5);
  file_.get_float_element("ONE", "Rval", 1, 5, 1, reals);
  EXPECT_EQ(reals, (std::vector<float>{1.5f, 0, 3.5f, 0, 5.5f}));
  // Empty ranges read nothing and succeed.
  std::vector<int> none;
  file_.get_int_element("ONE", "Ival", 1, 0, 1, none);
  EXPECT_TRUE(none.empty());
  rows_f empty_grid;
  file_.get_float_element("TWO", "Grid", 1, 0, 1, 1, 0, 1, empty_grid);
}

TEST_F(vobex_file_real, one_d_texts_round_trip_with_width_lookup) {
  file_.write_string_elements("ONE", "Name", 1, 3, 1, 8, {"ab", "  lead", "12345678"});
  file_.write_string_elements("ONE", "Name", 4, 4, 1, 0, {"w0"});
  std::vector<std::string> names(4);
  file_.get_string_element("ONE", "Name", 1, 4, 1, 8, names);
  EXPECT_EQ(names, (std::vector<std::string>{"ab", "  lead", "12345678", "w0"}));
  std::vector<std::string> looked_up(4);
  file_.get_string_element("ONE", "Name", 1, 4, 1, 0, looked_up);
  EXPECT_EQ(looked_up, names);
  EXPECT_THROW(file_.write_string_elements("ONE", "Name", 1, 1, 1, 8, {"123456789"}),
               std::runtime_error);
  file_.get_string_element("ONE", "Name", 1, 1, 1, 0, looked_up);
  EXPECT_EQ(looked_up[0], "ab");
}

TEST_F(vobex_file_real, multi_valued_cells_fill_the_whole_vector) {
  file_.write_float_elements("ONE", "Spec", 2, 2, 1, {1, 2, 3, 4});
  file_.write_string_elements("ONE", "Units", 1, 1, 1, 0, {"m", "kg", "s"});
  std::vector<float> spec(4);
  file_.get_float_element("ONE", "Spec", 2, 2, 1, spec);
  EXPECT_EQ(spec, (std::vector<float>{1, 2, 3, 4}));
  std::vector<std::string> units(3);
  file_.get_string_element("ONE", "Units", 1, 1, 1, 0, units);
  EXPECT_EQ(units, (std::vector<std::string>{"m", "kg", "s"}));
  // A value dimension addressed by the second triple of a 2-D read.
  rows_f by_value(1, std::vector<float>(4));
  file_.get_float_element("ONE", "Spec", 2, 2, 1, 2, 3, 1, by_value);
  EXPECT_EQ(by_value, (rows_f{{2, 3, 0, 0}}));
}

// A 2-D real group is written one row per index of the second range; the 2-D
// real read returns it with the first range's index first.
TEST_F(vobex_file_real, two_d_real_write_reads_back_through_the_two_d_read) {
  rows_f rows{{0, 10}, {1, 11}, {2, 12}};  // rows[k][r] = 10 r + k
  file_.write_float_elements("TWO", "Grid", 1, 2, 1, 1, 3, 1, rows);
  rows_f out(2, std::vector<float>(3));
  file_.get_float_element("TWO", "Grid", 1, 2, 1, 1, 3, 1, out);
  EXPECT_EQ(out, (rows_f{{0, 1, 2}, {10, 11, 12}}));
  raw_file raw(path_);
  EXPECT_EQ(raw.get<float>("TWO", "Grid", {2, 2, 1, 1, 1, 1}), 10);
  EXPECT_EQ(raw.get<float>("TWO", "Grid", {1, 1, 1, 3, 3, 1}), 2);
  // A larger result: the range's values in their slots, the rest untouched.
  rows_f larger(3, std::vector<float>(5, -1));
  file_.get_float_element("TWO", "Grid", 1, 2, 1, 1, 3, 1, larger);
  EXPECT_EQ(larger, (rows_f{{0, 1, 2, -1, -1}, {10, 11, 12, -1, -1}, {-1, -1, -1, -1, -1}}));
}

TEST_F(vobex_file_real, scalar_output_read_uses_column_zero) {
  file_.write_float_elements("TWO", "Grid", 1, 3, 1, 1, 1, 1, {{1.5f, 2.5f, 3.5f}});
  rows_f value(3, std::vector<float>(4, 0));
  file_.get_float_element("TWO", "Grid", 1, 3, 1, 1, 1, 1, value);
  EXPECT_EQ(value, (rows_f{{1.5f, 0, 0, 0}, {2.5f, 0, 0, 0}, {3.5f, 0, 0, 0}}));
}

// The same reads into one vector: the first range varies fastest, a value
// dimension addressed by the second triple takes only its addressed values,
// slots beyond the range stay, and a vector too small is refused unchanged.
TEST_F(vobex_file_real, two_d_real_read_into_one_vector) {
  rows_f rows{{0, 10}, {1, 11}, {2, 12}};  // rows[k][r] = 10 r + k
  file_.write_float_elements("TWO", "Grid", 1, 2, 1, 1, 3, 1, rows);
  std::vector<float> flat(7, -1);
  file_.get_float_element("TWO", "Grid", 1, 2, 1, 1, 3, 1, flat);
  EXPECT_EQ(flat, (std::vector<float>{0, 10, 1, 11, 2, 12, -1}));
  std::vector<float> column(2, -1);
  file_.get_float_element("TWO", "Grid", 1, 2, 1, 2, 2, 1, column);
  EXPECT_EQ(column, (std::vector<float>{1, 11}));
  file_.write_float_elements("ONE", "Spec", 2, 2, 1, {1, 2, 3, 4});
  std::vector<float> by_value(2, -1);
  file_.get_float_element("ONE", "Spec", 2, 2, 1, 2, 3, 1, by_value);
  EXPECT_EQ(by_value, (std::vector<float>{2, 3}));
  std::vector<float> small(5, -1);
  EXPECT_THROW(file_.get_float_element("TWO", "Grid", 1, 2, 1, 1, 3, 1, small), vobex_exception);
  EXPECT_EQ(small, std::vector<float>(5, -1));
  std::vector<float> none;
  file_.get_float_element("TWO", "Grid", 1, 0, 1, 1, 3, 1, none);
}

TEST_F(vobex_file_real, two_d_ints_read_back_row_by_row) {
  // Integers vary the last index fastest: cell (r, k) gets 10 r + k.
  std::vector<int> flat{11, 12, 13, 21, 22, 23};
  raw_file raw(path_);
  raw.put("TWO", "IGrid", {1, 2, 1, 1, 3, 1}, flat.data());
  EXPECT_EQ(raw.get<int>("TWO", "IGrid", {2, 2, 1, 1, 1, 1}), 21);
  rows_i out(2, std::vector<int>(3));
  file_.get_int_element("TWO", "IGrid", 1, 2, 1, 1, 3, 1, out);
  EXPECT_EQ(out, (rows_i{{11, 12, 13}, {21, 22, 23}}));
  rows_i larger(3, std::vector<int>(4, -1));
  file_.get_int_element("TWO", "IGrid", 1, 2, 1, 2, 3, 1, larger);
  EXPECT_EQ(larger, (rows_i{{12, 13, -1, -1}, {22, 23, -1, -1}, {-1, -1, -1, -1}}));
}

TEST_F(vobex_file_real, two_d_texts_round_trip) {
  rows_s rows{{"a", "bb", "ccc"}, {"dddd", " e", "fffff"}};
  file_.write_string_elements("TWO", "TGrid", 1, 2, 1, 1, 3, 1, 5, rows);
  raw_file raw(path_);
  EXPECT_EQ(raw.get_text("TWO", "TGrid", {2, 2, 1, 1, 1, 1}, 5), "dddd ");
  rows_s out(2, std::vector<std::string>(3));
  file_.get_string_element("TWO", "TGrid", 1, 2, 1, 1, 3, 1, 5, out);
  EXPECT_EQ(out, rows);
  rows_s larger(3, std::vector<std::string>(4, "z"));
  file_.get_string_element("TWO", "TGrid", 1, 2, 1, 1, 3, 1, 5, larger);
  EXPECT_EQ(larger,
            (rows_s{{"a", "bb", "ccc", "z"}, {"dddd", " e", "fffff", "z"}, {"z", "z", "z", "z"}}));
}

TEST_F(vobex_file_real, names_types_and_attributes) {
  int count = 3;
  file_.set_int_attribute("ONE", "N_items", count);
  count = 7;
  file_.set_int_attribute("ONE", "N_other", count);
  EXPECT_EQ(file_.get_int_attribute("ONE", "N_items"), 3);
  EXPECT_EQ(file_.get_first_int_attribute("ONE"), "N_items");
  EXPECT_EQ(file_.get_first_groupname(), "ONE");
  EXPECT_EQ(file_.get_next_groupname(), "TWO");
  EXPECT_THROW(file_.get_next_groupname(), vobex_exception);
  EXPECT_EQ(file_.get_group_dim("ONE"), 1);
  EXPECT_EQ(file_.get_group_dim("TWO"), 2);
  std::string cell;
  file_.get_cel_name("TWO", cell);
  EXPECT_EQ(cell, "CELL2           ");
  std::vector<std::string> names;
  file_.get_element_names("CELL2", names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Grid            ", "IGrid           ", "TGrid           "}));
  std::string type;
  file_.get_element_type("Name", type);
  EXPECT_EQ(type, "CHARACTE");
  file_.get_element_type("Ival", type);
  EXPECT_EQ(type, "INTEGER");
}

// 100 names fill the whole name list; the wrapper reads it bounded.
TEST_F(vobex_file_real, element_names_of_a_full_cell) {
  file_.close();
  int fd = 0;
  ok(vobex_create(&fd, path_.c_str()));
  std::vector<std::string> defined;
  for (int i = 0; i < 100; ++i) {
    defined.push_back('E' + std::to_string(i));
    define(fd, defined.back().c_str(), VOBEX_TYPE_INTEGER, 4);
  }
  std::vector<const char*> elements;
  for (const std::string& name : defined) {
    elements.push_back(name.c_str());
  }
  define_cell(fd, "FULL", elements);
  ok(vobex_close(&fd));
  file_.open('r');
  std::vector<std::string> names;
  file_.get_element_names("FULL", names);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names[0], "E0" + std::string(14, ' '));
  EXPECT_EQ(names[99], "E99" + std::string(13, ' '));
}

TEST_F(vobex_file_real, library_failures_name_the_file) {
  std::vector<int> out(1);
  try {
    file_.get_int_element("NO_GROUP", "Ival", 1, 1, 1, out);
    FAIL() << "no exception";
  } catch (const vobex_exception& e) {
    std::string prefix = "Vobex exception on file: " + path_ + ", Error:";
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
    EXPECT_GT(std::string(e.what()).size(), prefix.size());
    EXPECT_EQ(e.file(), &file_);
  }
  vobex_file reader(path_);
  reader.open('r');
  EXPECT_THROW(reader.write_int_elements("ONE", "Ival", 1, 1, 1, {1}), vobex_exception);
  reader.flush();
  reader.close();
}

TEST_F(vobex_file_real, copies_share_the_descriptor) {
  file_.write_int_elements("ONE", "Ival", 1, 1, 1, {5});
  vobex_file copy = file_;
  file_.close();
  EXPECT_TRUE(copy.is_open());
  EXPECT_FALSE(file_.is_open());
  // The shared descriptor is gone: the copy's calls fail cleanly.
  std::vector<int> out(1);
  try {
    copy.get_int_element("ONE", "Ival", 1, 1, 1, out);
    FAIL() << "no exception";
  } catch (const vobex_exception& e) {
    EXPECT_EQ(e.file(), &copy);
  }
  EXPECT_THROW(copy.close(), vobex_exception);
  EXPECT_TRUE(copy.is_open());
  { vobex_file dropped = copy; }
  // Closed, the file on disk holds what was written.
  vobex_file again(path_);
  again.open('r');
  again.get_int_element("ONE", "Ival", 1, 1, 1, out);
  EXPECT_EQ(out[0], 5);
  again.close();
  file_.flush();
}

// Mode 'c' needs an existing path like the others; new files come from the
// definition API.
TEST_F(vobex_file_real, create_mode_opens_an_existing_file_for_update) {
  file_.write_int_elements("ONE", "Ival", 1, 2, 1, {1, 2});
  file_.close();
  vobex_file again(path_);
  again.open('c');
  again.write_int_elements("ONE", "Ival", 3, 3, 1, {9});
  std::vector<int> out(3);
  again.get_int_element("ONE", "Ival", 1, 3, 1, out);
  EXPECT_EQ(out, (std::vector<int>{1, 2, 9}));
  again.close();
  vobex_file missing((dir_ / "new.tri").string());
  EXPECT_THROW(missing.open('c'), vobex_exception);
}

TEST(vobex_file_real_paths, file_exists_for_a_directory) {
  EXPECT_TRUE(vobex_file::file_exists(fs::temp_directory_path().string()));
  vobex_file dir(fs::temp_directory_path().string());
  EXPECT_THROW(dir.open('r'), vobex_exception);
  EXPECT_FALSE(dir.is_open());
}

// The library takes the name as a C string: with a NUL inside, the open would
// reach the file named by the part before it.
TEST_F(vobex_file_real, a_nul_in_the_name_opens_nothing) {
  const std::string cut = path_ + std::string(1, '\0') + ".other";
  EXPECT_FALSE(vobex_file::file_exists(cut));
  vobex_file named(cut);
  try {
    named.open('u');
    FAIL() << "no exception";
  } catch (const vobex_exception& e) {
    EXPECT_EQ(e.file(), nullptr);
    EXPECT_NE(std::string(e.what()).find("contains a NUL character"), std::string::npos);
  }
  EXPECT_FALSE(named.is_open());
}

// A FIFO or a device opened as a file would wait for a writer for ever or be
// read without end: each open fails at once naming the path.
TEST_F(vobex_file_real, entries_that_are_not_regular_files_fail_at_once) {
  const std::string fifo = (dir_ / "x.tri").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(60);  // a hang stops the test binary instead of passing
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir_.string()}) {
    vobex_file entry(path);
    try {
      entry.open('r');
      ADD_FAILURE() << path << ": no exception";
    } catch (const vobex_exception& e) {
      EXPECT_NE(std::string(e.what()).find("'" + path + "' is not a regular file"),
                std::string::npos)
          << e.what();
    }
    EXPECT_FALSE(entry.is_open());
  }
  ::alarm(0);
}

// Only "no such entry" is a missing file. A lookup the system refuses (here
// a loop of links and a name too long, which fail for root too) is no answer:
// taken for missing, it made the case model replace an existing case.
TEST_F(vobex_file_real, only_a_missing_entry_is_a_missing_file) {
  EXPECT_TRUE(vobex_file::file_exists(path_));
  EXPECT_FALSE(vobex_file::file_exists((dir_ / "absent.tri").string()));
  // ENOTDIR: a component of the path is a file, so nothing can stand there.
  EXPECT_FALSE(vobex_file::file_exists(path_ + "/inside.tri"));
  const std::string loop = (dir_ / "loop.tri").string();
  fs::create_symlink("loop.tri", loop);
  const std::string too_long = (dir_ / std::string(5000, 'a')).string();
  for (const std::string& path : {loop, too_long, loop + "/inside.tri"}) {
    SCOPED_TRACE(path.substr(0, 80));
    try {
      vobex_file::file_exists(path);
      ADD_FAILURE() << "no exception";
    } catch (const vobex_exception& e) {
      EXPECT_NE(std::string(e.what()).find("Error: " + path + " cannot be looked up ("),
                std::string::npos)
          << e.what();
    }
    vobex_file entry(path);
    EXPECT_THROW(entry.open('u'), vobex_exception);
    EXPECT_FALSE(entry.is_open());
  }
}

}  // namespace
