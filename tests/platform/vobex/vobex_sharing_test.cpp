// Descriptors of one file share one image; descriptors are never reused;
// access modes; writing only when something changed.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "vobex_test_support.h"

namespace vobex_test {
namespace {

ino_t inode_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

class VobexSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("shared.vbx");
    create_value_file(path_);
  }

  int read_value(int fd, int cell) {
    int value = -1, room = 4;
    EXPECT_EQ(
        0, vobex_get_elements(&fd, "G", "Value", Range{cell, cell, 1}.index, kOrder, &room, &value))
        << last_error();
    return value;
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(VobexSharingTest, APutIsSeenAtOnceThroughEveryDescriptorOfTheFile) {
  int writer = 0, reader = 0, other_name = 0;
  ASSERT_VOBEX(vobex_open(&writer, path_.c_str(), path_.c_str(), ' ', 'u'));
  ASSERT_VOBEX(vobex_open(&reader, path_.c_str(), path_.c_str(), ' ', 'r'));
  std::string dotted = dir_.path() + "/./shared.vbx";  // the same canonical path
  ASSERT_VOBEX(vobex_open(&other_name, dotted.c_str(), dotted.c_str(), ' ', 'r'));
  int v = 17;
  ASSERT_VOBEX(vobex_put_elements(&writer, "G", "Value", Range{2, 2, 1}.index, kOrder, &v));
  EXPECT_EQ(read_value(reader, 2), 17);
  EXPECT_EQ(read_value(other_name, 2), 17);
  int max_index = 0;
  ASSERT_VOBEX(vobex_max_cell_index(&reader, "G", &max_index));
  EXPECT_EQ(max_index, 2);
  ASSERT_VOBEX(vobex_put_int_attribute(&writer, "G", "N", &v));
  ASSERT_VOBEX(vobex_get_int_attribute(&reader, "G", "N", &v));
  // Read-only descriptors change nothing.
  EXPECT_VOBEX_FAILS(VOBEX_E_READ_ONLY,
                     vobex_put_elements(&reader, "G", "Value", Range{1, 1, 1}.index, kOrder, &v));
  EXPECT_NE(last_error().find("opened read-only"), std::string::npos);
  EXPECT_VOBEX_FAILS(VOBEX_E_READ_ONLY, vobex_put_int_attribute(&reader, "G", "N", &v));
  EXPECT_VOBEX_FAILS(VOBEX_E_READ_ONLY, vobex_define_element(&reader, "X", VOBEX_TYPE_REAL, 0, 0,
                                                             nullptr, nullptr, nullptr, nullptr));
  ASSERT_VOBEX(vobex_flush_data(&reader));  // nothing to do for a reader
  // Closing the writer writes the file; the readers still see the image.
  ASSERT_VOBEX(vobex_close(&writer));
  EXPECT_EQ(read_value(reader, 2), 17);
  ASSERT_VOBEX(vobex_close(&reader));
  ASSERT_VOBEX(vobex_close(&other_name));
  ASSERT_VOBEX(vobex_open(&reader, path_.c_str(), path_.c_str(), ' ', 'r'));
  EXPECT_EQ(read_value(reader, 2), 17);
  ASSERT_VOBEX(vobex_close(&reader));
}

TEST_F(VobexSharingTest, DescriptorsAreNeverReused) {
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    int fd = 0;
    ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'r'));
    for (int old : seen) {
      EXPECT_NE(old, fd);
    }
    seen.push_back(fd);
    ASSERT_VOBEX(vobex_close(&fd));
  }
  int stale = seen.front(), max_index = 0;
  EXPECT_VOBEX_FAILS(VOBEX_E_DESCRIPTOR, vobex_max_cell_index(&stale, "G", &max_index));
  EXPECT_NE(last_error().find("descriptor " + std::to_string(stale) + " is not open"),
            std::string::npos);
  EXPECT_VOBEX_FAILS(VOBEX_E_DESCRIPTOR, vobex_close(&stale));
  EXPECT_VOBEX_FAILS(VOBEX_E_DESCRIPTOR, vobex_flush_data(nullptr));
}

TEST_F(VobexSharingTest, FlushWritesOnlyWhenSomethingChanged) {
  int fd = 0, v = 5;
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
  ino_t before = inode_of(path_);
  ASSERT_VOBEX(vobex_flush_definitions(&fd));
  ASSERT_VOBEX(vobex_flush_data(&fd));
  EXPECT_EQ(inode_of(path_), before);
  ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{1, 1, 1}.index, kOrder, &v));
  ASSERT_VOBEX(vobex_flush_data(&fd));
  ino_t after = inode_of(path_);
  EXPECT_NE(after, before);  // replaced by a new file
  ASSERT_VOBEX(vobex_close(&fd));
  EXPECT_EQ(inode_of(path_), after);
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(VobexSharingTest, CreateModeOpensForUpdateAndKeepsTheData) {
  int fd = 0, v = 8;
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
  ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{1, 1, 1}.index, kOrder, &v));
  ASSERT_VOBEX(vobex_close(&fd));
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'c'));
  EXPECT_EQ(read_value(fd, 1), 8);
  v = 9;
  ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{1, 1, 1}.index, kOrder, &v));
  ASSERT_VOBEX(vobex_close(&fd));
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'r'));
  EXPECT_EQ(read_value(fd, 1), 9);
  ASSERT_VOBEX(vobex_close(&fd));
}

TEST_F(VobexSharingTest, OpenFailuresNameTheFile) {
  int fd = 0;
  std::string missing = dir_.file("missing.vbx");
  EXPECT_VOBEX_FAILS(VOBEX_E_IO, vobex_open(&fd, missing.c_str(), missing.c_str(), ' ', 'c'));
  EXPECT_NE(last_error().find("'" + missing + "' does not exist"), std::string::npos);
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'x'));
  std::string other = dir_.file("other.vbx");
  write_bytes(other, {1, 2, 3});
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_open(&fd, path_.c_str(), other.c_str(), ' ', 'r'));
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'r'));
  int again = 0;
  EXPECT_VOBEX_FAILS(VOBEX_E_ARGUMENT, vobex_create(&again, path_.c_str()));
  EXPECT_NE(last_error().find("is open in this process"), std::string::npos);
  ASSERT_VOBEX(vobex_close(&fd));
  char text[VOBEX_ERROR_LEN];
  EXPECT_NE(0, vobex_error(1, text));
}

}  // namespace
}  // namespace vobex_test
