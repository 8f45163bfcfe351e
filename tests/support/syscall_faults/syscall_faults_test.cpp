// The system-call fault shim on its own: it counts only the kinds asked for,
// fails the chosen call once or from it on with the chosen or the typical
// errno, does nothing of a failed call but release a failed close's
// descriptor, and passes every call through when disarmed. Run preloaded
// (after the sanitizer runtimes in the sanitizer tree, whose interceptors
// must hand on to it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "syscall_faults_control.h"

namespace {

class SyscallFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
    std::string pattern = (std::filesystem::temp_directory_path() / "faults-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    path = dir + "/file";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abcdef", 6), 6);
    ::close(fd);
  }
  void TearDown() override {
    faults.disarm();
    std::filesystem::remove_all(dir);
  }

  syscall_faults::control faults;
  std::string dir;
  std::string path;
};

// Three preads of one byte each: 1 where the pread did its work, -errno where it failed.
std::vector<int> three_preads(int fd) {
  std::vector<int> results;
  for (int i = 0; i < 3; ++i) {
    char byte = 0;
    errno = 0;
    const ssize_t done = ::pread(fd, &byte, 1, i);
    results.push_back(done == 1 ? 1 : -errno);
  }
  return results;
}

TEST_F(SyscallFaults, FailsTheChosenCallOnceOrFromItOnWithTheChosenErrno) {
  struct row {
    int first;
    bool lasting;
    int error;
    std::vector<int> expected;
  };
  const std::vector<row> rows = {
      {0, false, 0, {1, 1, 1}},           {2, false, 0, {1, -EIO, 1}},
      {2, true, 0, {1, -EIO, -EIO}},      {1, false, ENOSPC, {-ENOSPC, 1, 1}},
      {3, true, EMFILE, {1, 1, -EMFILE}},
  };
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  for (const row& r : rows) {
    SCOPED_TRACE("first " + std::to_string(r.first) + (r.lasting ? ", lasting" : ", once"));
    faults.arm(SYSCALL_FAULTS_READ, r.first, r.lasting, r.error);
    EXPECT_EQ(three_preads(fd), r.expected);
    EXPECT_EQ(faults.counted(), 3);
    faults.disarm();
    EXPECT_EQ(three_preads(fd), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(faults.counted(), 3) << "a disarmed shim counts nothing";
  }
  ::close(fd);
}

TEST_F(SyscallFaults, CountsOnlyTheKindsAskedForAndNamesEachCall) {
  faults.count(SYSCALL_FAULTS_OPEN | SYSCALL_FAULTS_SYNC | SYSCALL_FAULTS_RENAME);
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  char byte = 0;
  ASSERT_EQ(::pread(fd, &byte, 1, 0), 1);
  ASSERT_EQ(::fsync(fd), 0);
  ::close(fd);
  ASSERT_EQ(::rename(path.c_str(), (dir + "/moved").c_str()), 0);
  ASSERT_EQ(faults.counted(), 3);
  EXPECT_EQ(faults.call_name(1), "open");
  EXPECT_EQ(faults.call_name(2), "fsync");
  EXPECT_EQ(faults.call_name(3), "rename");
  EXPECT_EQ(faults.call_name(4), "");
}

TEST_F(SyscallFaults, EachKindFailsWithItsTypicalErrnoAndDoesNothing) {
  struct row {
    const char* what;
    int mask;
    int error;
  };
  const std::vector<row> rows = {
      {"open", SYSCALL_FAULTS_OPEN, EMFILE},       {"write", SYSCALL_FAULTS_WRITE, ENOSPC},
      {"fsync", SYSCALL_FAULTS_SYNC, EIO},         {"rename", SYSCALL_FAULTS_RENAME, EIO},
      {"unlink", SYSCALL_FAULTS_UNLINK, EIO},      {"fstat", SYSCALL_FAULTS_STAT, EIO},
      {"ftruncate", SYSCALL_FAULTS_TRUNCATE, EIO},
  };
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string moved = dir + "/moved";
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    faults.arm(r.mask, 1, false);
    errno = 0;
    const std::string what = r.what;
    struct stat status;
    long result = what == "open"     ? ::open(path.c_str(), O_RDONLY)
                  : what == "write"  ? ::pwrite(fd, "x", 1, 0)
                  : what == "fsync"  ? ::fsync(fd)
                  : what == "rename" ? ::rename(path.c_str(), moved.c_str())
                  : what == "unlink" ? ::unlink(path.c_str())
                  : what == "fstat"  ? ::fstat(fd, &status)
                                     : ::ftruncate(fd, 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, r.error);
    faults.disarm();
  }
  // Nothing of the failed calls was done.
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(moved));
  EXPECT_EQ(std::filesystem::file_size(path), 6U);
  char first = 0;
  ASSERT_EQ(::pread(fd, &first, 1, 0), 1);
  EXPECT_EQ(first, 'a');
  ::close(fd);
}

TEST_F(SyscallFaults, AFailedCloseStillReleasesTheDescriptor) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  faults.arm(SYSCALL_FAULTS_CLOSE, 1, false);
  EXPECT_EQ(::close(fd), -1);
  EXPECT_EQ(errno, EIO);
  faults.disarm();
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
