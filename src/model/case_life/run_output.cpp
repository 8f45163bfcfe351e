// The output of a case around a run, and its removal by a save.
#include "model/case_life/run_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_access/vobex_exception.h"
#include "model/case_life/file_bytes.h"
#include "model/case_life/file_descriptor.h"
#include "model/case_life/pid_names.h"

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw vobex_exception("Error: " + what + " " + path + " failed (" + std::strerror(error) + ")");
}

std::string unique_name(const pid_names::place& at, const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  return at.directory + prefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// The group (where the process may give it) and the mode of the output, as
// a save gives them to the file it replaces.
bool take_group_and_mode(int fd, const struct stat& of) {
  struct stat made;
  if (::fstat(fd, &made) != 0) {
    return false;
  }
  if (made.st_gid != of.st_gid && ::fchown(fd, static_cast<uid_t>(-1), of.st_gid) != 0 &&
      errno != EPERM) {
    return false;
  }
  return ::fchmod(fd, of.st_mode & 07777) == 0;
}

// A synced copy of the regular file that output_path names, under a scratch
// name; empty when output_path names no regular file. Throws with no scratch
// file left.
std::string copy_of(const std::string& output_path, const pid_names::place& at) {
  const file_descriptor from(::open(output_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!from.valid() || ::fstat(from.get(), &status) != 0) {
    fail("reading the output file", output_path, errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return "";
  }
  const std::string copy = unique_name(at, run_output::copy_prefix(at.name));
  file_descriptor to(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR));
  if (!to.valid()) {
    fail("copying the output file", output_path, errno);
  }
  // Synced: after a power loss the copy must not pass for an output.
  int error = file_bytes::copy(from.get(), to.get());
  if (error == 0 && (!take_group_and_mode(to.get(), status) || ::fsync(to.get()) != 0)) {
    error = errno;
  }
  if (::close(to.release()) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(copy.c_str());
    fail("copying the output file", output_path, error);
  }
  return copy;
}

bool is_directory(const std::string& path) {
  struct stat entry;
  return ::lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

}  // namespace

previous_output::previous_output(const std::string& output_path) : output_path_(output_path) {
  struct stat entry;
  if (::lstat(output_path.c_str(), &entry) != 0) {
    if (errno == ENOENT) {
      return;
    }
    fail("inspecting the output file", output_path, errno);
  }
  if (S_ISDIR(entry.st_mode)) {
    return;
  }
  const pid_names::place at = pid_names::place_of(output_path);
  // The copy is made first: a run killed while it copies leaves the output
  // in place, and one killed later leaves it set aside, never lost.
  const std::string copy = copy_of(output_path, at);
  const std::string kept = unique_name(at, run_output::kept_prefix(at.name));
  if (::rename(output_path.c_str(), kept.c_str()) != 0) {
    const int error = errno;
    if (!copy.empty()) {
      ::unlink(copy.c_str());
    }
    fail("setting aside the output file", output_path, error);
  }
  kept_path_ = kept;
  if (!copy.empty() && ::rename(copy.c_str(), output_path.c_str()) != 0) {
    const int error = errno;
    ::unlink(copy.c_str());
    put_back();
    fail("copying the output file", output_path, error);
  }
}

previous_output::~previous_output() {
  if (settled_) {
    return;
  }
  try {
    put_back();
  } catch (...) {
    // What is left set aside goes back at the next run or open.
  }
}

void previous_output::drop() noexcept {
  settled_ = true;
  // Should the removal fail, the next run or open puts back an output of the
  // same saved input: a save removes every output set aside.
  if (!kept_path_.empty()) {
    ::unlink(kept_path_.c_str());
  }
}

void previous_output::put_back() {
  settled_ = true;
  if (!kept_path_.empty()) {
    if (::rename(kept_path_.c_str(), output_path_.c_str()) == 0) {
      return;
    }
    if (errno != ENOENT) {
      fail("putting back the output file", output_path_, errno);
    }
    // A save of the case removed it meanwhile: nothing of it is to come back.
  }
  if (!is_directory(output_path_) && ::unlink(output_path_.c_str()) != 0 && errno != ENOENT) {
    fail("removing the output file not written by the run,", output_path_, errno);
  }
}

namespace run_output {

std::string kept_prefix(const std::string& output_file_name) {
  return "." + output_file_name + ".kept-";
}

std::string copy_prefix(const std::string& output_file_name) {
  return "." + output_file_name + ".copy-";
}

void remove_outputs(const std::string& output_path) {
  auto refuse = [](const std::string& path, int error) {
    throw vobex_exception("Error: " + path + " cannot be removed (" + std::strerror(error) +
                          "): its results are of the case as saved before, which is left as it "
                          "is; the changes are kept in memory");
  };
  if (::unlink(output_path.c_str()) != 0 && errno != ENOENT) {
    refuse(output_path, errno);
  }
  const pid_names::place at = pid_names::place_of(output_path);
  DIR* listing = ::opendir(at.directory.c_str());
  if (listing == nullptr) {
    return;
  }
  const std::string prefix = kept_prefix(at.name);
  int error = 0;
  std::string failed;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
        ::unlinkat(::dirfd(listing), entry->d_name, 0) != 0 && errno != ENOENT && error == 0) {
      error = errno;
      failed = at.directory + entry->d_name;
    }
  }
  ::closedir(listing);
  if (error != 0) {
    refuse(failed, error);
  }
}

}  // namespace run_output
