// Descriptors of one file share one image; descriptors are never reused;
// access modes; writing only when something changed; files replaced on disk
// under open descriptors.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

  // A file of the same layout as path_ at path, holding value in cell 1.
  void make_copy_with(const std::string& path, int value) {
    std::filesystem::copy_file(path_, path);
    int fd = 0;
    ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'));
    ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{1, 1, 1}.index, kOrder, &value));
    ASSERT_VOBEX(vobex_close(&fd));
  }

  void write_value(int fd, int cell, int value) {
    EXPECT_EQ(0, vobex_put_elements(&fd, "G", "Value", Range{cell, cell, 1}.index, kOrder, &value))
        << last_error();
  }

  // The value in cell 1 of the file on disk, read by a fresh image.
  int value_on_disk() {
    std::string copy = dir_.file("check.vbx");
    std::filesystem::remove(copy);
    std::filesystem::copy_file(path_, copy);
    int fd = 0;
    EXPECT_EQ(0, vobex_open(&fd, copy.c_str(), copy.c_str(), ' ', 'r')) << last_error();
    int value = read_value(fd, 1);
    vobex_close(&fd);
    return value;
  }

  TempDir dir_;
  std::string path_;
};

// A new case is made by removing the old file and copying the template: a
// descriptor held open must not make a reopen see the old file.
TEST_F(VobexSharingTest, AReopenAfterRemoveAndCopyReadsTheNewFile) {
  int held = 0, fd = 0;
  ASSERT_VOBEX(vobex_open(&fd, path_.c_str(), path_.c_str(), ' ', 'u'));
  write_value(fd, 1, 1);
  ASSERT_VOBEX(vobex_close(&fd));
  ASSERT_VOBEX(vobex_open(&held, path_.c_str(), path_.c_str(), ' ', 'r'));
  ASSERT_EQ(read_value(held, 1), 1);

  std::string fresh = dir_.file("fresh.vbx");
  make_copy_with(fresh, 2);
  std::filesystem::remove(path_);
  std::filesystem::copy_file(fresh, path_);

  int reopened = 0;
  ASSERT_VOBEX(vobex_open(&reopened, path_.c_str(), path_.c_str(), ' ', 'u'));
  EXPECT_EQ(read_value(reopened, 1), 2);
  EXPECT_EQ(read_value(held, 1), 1);  // the held descriptor keeps the file it read
  // The new image writes the new file, the old one is not touched by it.
  write_value(reopened, 1, 3);
  ASSERT_VOBEX(vobex_close(&reopened));
  EXPECT_EQ(value_on_disk(), 3);
  EXPECT_EQ(read_value(held, 1), 1);
  ASSERT_VOBEX(vobex_close(&held));
}

// Another process's save renames its new file over ours: the image read
// before must neither serve the path nor write its stale contents over it.
TEST_F(VobexSharingTest, AFileRenamedOverByAnotherProcessIsNotOverwritten) {
  int stale = 0;
  ASSERT_VOBEX(vobex_open(&stale, path_.c_str(), path_.c_str(), ' ', 'u'));
  write_value(stale, 1, 1);
  ASSERT_VOBEX(vobex_flush_data(&stale));
  write_value(stale, 2, 11);  // an edit not yet on disk

  std::string theirs = dir_.file("theirs.vbx");
  make_copy_with(theirs, 2);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(std::rename(theirs.c_str(), path_.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  int reader = 0;
  ASSERT_VOBEX(vobex_open(&reader, path_.c_str(), path_.c_str(), ' ', 'r'));
  EXPECT_EQ(read_value(reader, 1), 2);
  ASSERT_VOBEX(vobex_close(&reader));

  // The stale image's write fails naming the file; its changes stay readable
  // through its descriptor, and the new file is left as it is.
  EXPECT_VOBEX_FAILS(VOBEX_E_REPLACED, vobex_flush_data(&stale));
  EXPECT_NE(last_error().find("file '" + path_ + "' was replaced on disk"), std::string::npos)
      << last_error();
  EXPECT_VOBEX_FAILS(VOBEX_E_REPLACED, vobex_close(&stale));
  EXPECT_EQ(read_value(stale, 2), 11);
  EXPECT_EQ(value_on_disk(), 2);
  // A file removed meanwhile is written anew: nothing is lost by that.
  std::filesystem::remove(path_);
  EXPECT_EQ(vobex_close(&stale), 0) << last_error();
  EXPECT_EQ(value_on_disk(), 1);
}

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
