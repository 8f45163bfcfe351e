// Shared helpers of the file library tests: temporary directories, checked
// calls, small fixture files made through the library itself.
#ifndef TESTS_PLATFORM_VOBEX_VOBEX_TEST_SUPPORT_H_
#define TESTS_PLATFORM_VOBEX_VOBEX_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vobex/vobex.h"

namespace vobex_test {

// Copies the library's current message through vobex_error with 0 into a VOBEX_ERROR_LEN buffer
// and returns it as a string; the call's own result is not checked.
inline std::string last_error() {
  char text[VOBEX_ERROR_LEN];
  vobex_error(0, text);
  return text;
}

// Asserts success and shows the library's message otherwise.
#define ASSERT_VOBEX(call) ASSERT_EQ(0, (call)) << #call << ": " << vobex_test::last_error()
// Compares the exact error code, not just any failure, and is non-fatal, so a test goes on to
// inspect last_error() afterwards.
#define EXPECT_VOBEX_FAILS(code, call) \
  EXPECT_EQ((code), (call)) << #call << ": " << vobex_test::last_error()

// A unique directory made by mkdtemp and removed with everything in it when the object dies;
// copying is deleted so only one object removes the directory.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vobex-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer it is given, which is why the pattern is a mutable
    // string passed through data().
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The whole file as raw bytes; a file that cannot be opened yields an empty vector.
inline std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates or creates, so after a remove this puts the same bytes at the path as a new file.
inline void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// index array of up to five (start, stop, step) triples.
struct Range {
  // Room for five (start, stop, step) triples; triples not given stay zero, so Range{1, kCells, 1}
  // fills only the first three ints.
  int index[15] = {};
  Range(std::initializer_list<int> triples) {
    int i = 0;
    for (int v : triples) {
      index[i++] = v;
    }
  }
};

// Dimension order 1 to 5, passed with every element get and put.
inline const int kOrder[5] = {1, 2, 3, 4, 5};

// A new file at path with one group G of variable size whose cells hold one
// integer, Value.
inline void create_value_file(const std::string& path) {
  // The group's single dimension is given as 0; after close the file holds definitions only and no
  // cells.
  int fd = 0, variable = 0;
  ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
  ASSERT_VOBEX(vobex_define_element(&fd, "Value", VOBEX_TYPE_INTEGER, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr));
  const char* cell[] = {"Value"};
  ASSERT_VOBEX(vobex_define_cell(&fd, "CELL", 1, cell));
  ASSERT_VOBEX(vobex_define_group(&fd, "G", "CELL", 1, &variable));
  ASSERT_VOBEX(vobex_close(&fd));
}

// Reads every value of every element of every group; returns the number of
// calls that failed (0 for a sound file).
inline int walk_file(int fd) {
  int failures = 0;
  char group[17], cell[17];
  for (int rc = vobex_first_group(&fd, group, cell); rc == 0;
       rc = vobex_next_group(&fd, group, cell)) {
    int max_index = 0, ndims = 5, dims[5] = {}, order[5] = {};
    char cell_name[17];
    failures += vobex_max_cell_index(&fd, group, &max_index) != 0;
    failures += vobex_inquire_group(&fd, group, cell_name, &ndims, dims, order) != 0;
    int count = 0;
    // The result is not checked: if the call fails, count stays 0 and no attribute is read.
    vobex_int_attribute_count(&fd, group, &count);
    for (int a = 0; a < count; ++a) {
      char name[17];
      int value = 0;
      failures += vobex_int_attribute_at(&fd, group, a, name, &value) != 0;
      failures += vobex_get_int_attribute(&fd, group, name, &value) != 0;
    }
    // n is in-out, room for 100 names, and names holds 100 × 17 chars.
    int n = 100;
    char names[1700];
    if (vobex_cell_elements(&fd, cell, &n, names) != 0) {
      ++failures;
      // Skips only this group's elements; the walk goes on with the next group.
      continue;
    }
    for (int e = 0; e < n; ++e) {
      char element[17];
      if (vobex_cell_element_at(&fd, cell, e, element) != 0) {
        ++failures;
        continue;
      }
      char type[9];
      int size = 0, vdims = 5, vd[5];
      if (vobex_inquire_element(&fd, element, type, &size, nullptr, nullptr, nullptr, &vdims, vd) !=
          0) {
        ++failures;
        continue;
      }
      Range r{1, max_index, 1};
      // Cell count times the group's other dimensions times the element's own dimensions, in 64
      // bits so large products do not overflow int. For example, max_index 100000 with ndims 1 and
      // vdims 0 gives 100000 values, 400001 bytes at size 4.
      uint64_t values = static_cast<uint64_t>(max_index);
      for (int d = 1; d < ndims; ++d) {
        values *= static_cast<uint64_t>(dims[d]);
      }
      for (int d = 0; d < vdims; ++d) {
        values *= static_cast<uint64_t>(vd[d]);
      }
      // The extra byte keeps the buffer non-empty when a group has no cells.
      std::vector<char> buffer(values * static_cast<uint64_t>(size) + 1);
      int room = static_cast<int>(buffer.size());
      failures +=
          vobex_get_elements(&fd, group, element, r.index, kOrder, &room, buffer.data()) != 0;
    }
  }
  return failures;
}

}  // namespace vobex_test

#endif  // TESTS_PLATFORM_VOBEX_VOBEX_TEST_SUPPORT_H_
