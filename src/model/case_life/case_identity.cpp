// The file a model last read or wrote at its case path.
#include "model/case_life/case_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_access/vobex_exception.h"

namespace {

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The modification time tells a rewrite in place; the change time is left
// out, so that a chmod or a new hard link does not pass for another content.
bool same_state(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         same_time(a.st_mtim, b.st_mtim);
}

}  // namespace

void case_identity::take(const std::string& path) noexcept {
  // Non-blocking: whatever stands at the path must not stop the open.
  held_.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  known_ = held_.valid() ? ::fstat(held_.get(), &taken_) == 0 : ::stat(path.c_str(), &taken_) == 0;
}

bool case_identity::still_names(const std::string& path) const {
  if (!known_) {
    return true;
  }
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return true;
    }
    throw vobex_exception("Error: cannot look up " + path + ": " + std::strerror(errno));
  }
  return same_state(taken_, now);
}
