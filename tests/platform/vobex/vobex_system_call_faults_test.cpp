// The file library under failing system calls (the preloaded shim of
// tests/support/syscall_faults): a failed sync of the directory after the
// rename is no failed write, a discard that cannot read the file drops the
// changes all the same, a temporary that a failed write could not remove goes
// later, and a write that cannot look at the file never changes its mode.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/syscall_faults/syscall_faults_control.h"
#include "vobex_test_support.h"

namespace vobex_test {
namespace {

class VobexSystemCallFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
    path = dir.file("case.vbx");
    create_value_file(path);
    ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'));
    put(1, 7);
    ASSERT_VOBEX(vobex_flush_data(&fd));
    before = read_bytes(path);
  }
  void TearDown() override {
    faults.disarm();
    vobex_close(&fd);
  }

  void put(int cell, int value) {
    ASSERT_VOBEX(vobex_put_elements(&fd, "G", "Value", Range{cell, cell, 1}.index, kOrder, &value));
  }
  // The value of cell 1 as a new descriptor of the file reads it.
  int stored_value() {
    int reader = 0, value = -1, room = 4;
    EXPECT_EQ(vobex_open(&reader, path.c_str(), path.c_str(), ' ', 'r'), 0) << last_error();
    EXPECT_EQ(
        vobex_get_elements(&reader, "G", "Value", Range{1, 1, 1}.index, kOrder, &room, &value), 0)
        << last_error();
    vobex_close(&reader);
    return value;
  }
  bool has_temporary() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().find(".vobex-") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  syscall_faults::control faults;
  TempDir dir;
  std::string path;
  int fd = 0;
  std::vector<unsigned char> before;
};

TEST_F(VobexSystemCallFaults, AFailedSyncOfTheDirectoryAfterTheRenameIsNoFailedWrite) {
  struct row {
    const char* what;
    int mask;  // the directory's call is the second of its kind in a write
    int error;
    bool by_close;
  };
  const std::vector<row> rows = {
      {"open", SYSCALL_FAULTS_OPEN, EMFILE, false},
      {"fsync", SYSCALL_FAULTS_SYNC, EIO, false},
      {"open", SYSCALL_FAULTS_OPEN, EMFILE, true},
  };
  int value = 8;
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.what) + (r.by_close ? " in close" : " in flush"));
    put(1, value);
    faults.arm(r.mask, 2, false, r.error);
    EXPECT_VOBEX_FAILS(VOBEX_E_NOT_DURABLE, r.by_close ? vobex_close(&fd) : vobex_flush_data(&fd));
    faults.disarm();
    const std::string text = last_error();
    EXPECT_NE(text.find("file '"), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(r.error)), std::string::npos) << text;
    EXPECT_NE(text.find("may not survive a power loss"), std::string::npos) << text;
    if (r.by_close) {
      // Written and released.
      EXPECT_VOBEX_FAILS(VOBEX_E_DESCRIPTOR, vobex_close(&fd));
      ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'));
    } else {
      // Nothing is left to write: the image is the file.
      faults.count();
      ASSERT_VOBEX(vobex_flush_data(&fd));
      EXPECT_EQ(faults.counted(), 0);
      faults.disarm();
    }
    EXPECT_EQ(stored_value(), value);
    EXPECT_NE(read_bytes(path), before);
    EXPECT_FALSE(has_temporary());
    ++value;
  }
}

TEST_F(VobexSystemCallFaults, ADiscardThatCannotReadTheFileDropsTheChangesAllTheSame) {
  put(1, 8);
  put(2, 9);
  int reader = 0;
  ASSERT_VOBEX(vobex_open(&reader, path.c_str(), path.c_str(), ' ', 'r'));
  faults.arm(SYSCALL_FAULTS_OPEN | SYSCALL_FAULTS_READ | SYSCALL_FAULTS_STAT, 1, true);
  EXPECT_VOBEX_FAILS(VOBEX_E_IO, vobex_discard_changes(&fd));
  EXPECT_NE(last_error().find("are dropped"), std::string::npos) << last_error();
  faults.disarm();
  // Nothing of the image is left to use, through any descriptor, nor to write.
  int value = 0, room = 4, max_index = 0;
  EXPECT_VOBEX_FAILS(VOBEX_E_DROPPED, vobex_max_cell_index(&reader, "G", &max_index));
  EXPECT_VOBEX_FAILS(VOBEX_E_DROPPED, vobex_get_elements(&fd, "G", "Value", Range{1, 1, 1}.index,
                                                         kOrder, &room, &value));
  EXPECT_VOBEX_FAILS(VOBEX_E_DROPPED,
                     vobex_put_elements(&fd, "G", "Value", Range{1, 1, 1}.index, kOrder, &value));
  EXPECT_VOBEX_FAILS(VOBEX_E_DROPPED, vobex_flush_data(&fd));
  EXPECT_NE(last_error().find(path), std::string::npos) << last_error();
  // Read again once the file can be read: both descriptors see the file.
  ASSERT_VOBEX(vobex_discard_changes(&reader));
  ASSERT_VOBEX(vobex_max_cell_index(&fd, "G", &max_index));
  EXPECT_EQ(max_index, 1);
  ASSERT_VOBEX(vobex_close(&reader));
  // Dropped again, then closed: the close writes nothing.
  put(1, 10);
  faults.arm(SYSCALL_FAULTS_OPEN | SYSCALL_FAULTS_READ | SYSCALL_FAULTS_STAT, 1, true);
  EXPECT_VOBEX_FAILS(VOBEX_E_IO, vobex_discard_changes(&fd));
  faults.disarm();
  ASSERT_VOBEX(vobex_close(&fd));
  EXPECT_EQ(read_bytes(path), before);
  // An open reads the file afresh.
  EXPECT_EQ(stored_value(), 7);
  ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'));
}

TEST_F(VobexSystemCallFaults, ATemporaryAFailedWriteCouldNotRemoveGoesWhenTheFileIsReadOrReleased) {
  struct row {
    const char* then;
    bool drop;  // the discard that follows cannot read the file either
  };
  for (const row& r : {row{"discard", false}, row{"dropped and closed", true}}) {
    SCOPED_TRACE(r.then);
    put(1, 8);
    faults.arm(SYSCALL_FAULTS_SYNC | SYSCALL_FAULTS_UNLINK, 1, true);
    EXPECT_VOBEX_FAILS(VOBEX_E_IO, vobex_flush_data(&fd));
    if (r.drop) {
      faults.arm(SYSCALL_FAULTS_OPEN | SYSCALL_FAULTS_READ | SYSCALL_FAULTS_UNLINK, 1, true);
      EXPECT_VOBEX_FAILS(VOBEX_E_IO, vobex_discard_changes(&fd));
    }
    faults.disarm();
    EXPECT_TRUE(has_temporary());
    if (r.drop) {
      ASSERT_VOBEX(vobex_close(&fd));
      ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'));
    } else {
      ASSERT_VOBEX(vobex_discard_changes(&fd));
    }
    EXPECT_FALSE(has_temporary());
    EXPECT_EQ(read_bytes(path), before);
  }
}

TEST_F(VobexSystemCallFaults, AWriteThatCannotLookAtTheFileKeepsItsMode) {
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  put(1, 8);
  // A write first asks whether the file may be written; its next look at the
  // file is the one its mode is taken from.
  faults.arm(SYSCALL_FAULTS_STAT, 2, false);
  const int result = vobex_flush_data(&fd);
  faults.disarm();
  EXPECT_EQ(faults.call_name(1), "faccessat");
  EXPECT_EQ(faults.call_name(2), "stat");
  EXPECT_EQ(result, VOBEX_E_IO) << last_error();
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);
  ASSERT_VOBEX(vobex_flush_data(&fd));
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);
  EXPECT_EQ(stored_value(), 8);
}

}  // namespace
}  // namespace vobex_test
