// Stamps of a file at a path: was it replaced or rewritten since?
#include "model/file_stamp.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         same_time(a.st_mtim, b.st_mtim) && same_time(a.st_ctim, b.st_ctim);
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
}

bool file_stamp::replaced() const {
  struct stat now {};
  if (::stat(path_.c_str(), &now) != 0) {
    return false;
  }
  return !existed_ || !same_file(before_, now);
}
