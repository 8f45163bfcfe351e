// Stamps of a file at a path: was it written since?
#include "model/case_life/file_stamp.h"

#include <fcntl.h>
#include <unistd.h>

#include "model/case_life/run_leftovers.h"

namespace {

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         same_time(a.st_mtim, b.st_mtim) && same_time(a.st_ctim, b.st_ctim);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

file_stamp::file_stamp(const std::string& path) : path_(path) {
  // Non-blocking: a fifo at the path must not stop the open.
  descriptor_.reset(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (descriptor_.valid()) {
    existed_ = ::fstat(descriptor_.get(), &before_) == 0;
  } else {
    // Unreadable, but maybe there: its times still tell.
    existed_ = ::stat(path_.c_str(), &before_) == 0;
  }
  read_clock();
  if (clock_read_ && existed_ && descriptor_.valid() && S_ISREG(before_.st_mode) &&
      !before(before_.st_mtim, clock_)) {
    set_back();
  }
}

// The file system's clock, not the system's: a network file system's server
// keeps its own, and every file system its own resolution.
void file_stamp::read_clock() {
  static unsigned counter = 0;
  const std::string scratch = directory_of(path_) + run_clock_prefix(name_of(path_)) +
                              std::to_string(::getpid()) + "-" + std::to_string(++counter);
  const file_descriptor fd(
      ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    return;
  }
  struct stat made {};
  clock_read_ = ::fstat(fd.get(), &made) == 0;
  clock_ = made.st_mtim;
  // A scratch file left here goes with the leftovers of runs.
  ::unlink(scratch.c_str());
}

// Two seconds before the reading lies before it on every clock, the two
// seconds of the coarsest included.
void file_stamp::set_back() {
  const timespec times[2] = {{0, UTIME_OMIT}, {clock_.tv_sec - 2, 0}};
  struct stat now {};
  if (::futimens(descriptor_.get(), times) != 0 || ::fstat(descriptor_.get(), &now) != 0) {
    return;
  }
  // A file system that cannot hold that time tells nothing apart by it.
  set_back_ = before(now.st_mtim, clock_);
}

bool file_stamp::written() const {
  struct stat now {};
  if (::stat(path_.c_str(), &now) != 0) {
    return false;
  }
  if (!existed_) {
    // Nothing was there: only a file written since counts, not one put back.
    return !clock_read_ || !before(now.st_mtim, clock_);
  }
  if (!clock_read_) {
    return !same_file(before_, now);
  }
  if (before(now.st_mtim, clock_)) {
    // Untouched, set back, or put back from before the run.
    return false;
  }
  // The stamped file as it was, of the clock's own tick: only what else
  // changed tells.
  return set_back_ || !same_file(before_, now);
}
