// The file a model last read or wrote at its case path, told by content.
#include "model/case_life/case_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_access/vobex_exception.h"
#include "model/case_life/file_descriptor.h"

// The file is opened and then examined through fstat on that descriptor, so the device, inode and
// digest all describe one and the same file, even if something is renamed over the path meanwhile.
std::optional<case_look> look_at_case(const std::string& path, bool groups) {
  // Non-blocking: whatever stands at the path must not stop the open.
  const file_descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
    return std::nullopt;
  }
  // A directory or fifo fails with EINVAL, not ENOENT, so look throws for it instead of reporting
  // the path as absent.
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return std::nullopt;
  }
  case_look look{status.st_dev, status.st_ino, 0, std::nullopt};
  const std::optional<std::uint64_t> digest = case_digest::of_file(fd.get(), status);
  if (!digest) {
    return std::nullopt;
  }
  look.digest = *digest;
  if (groups) {
    look.groups = case_digest::of_groups(fd.get(), status);
    // errno 0 means the file is readable but not of the library's layout: the look is kept, with
    // its groups empty.
    if (!look.groups && errno != 0) {
      return std::nullopt;
    }
  }
  // Read only: a failing close loses nothing of what was read.
  return look;
}

bool case_identity::take(const std::string& path) noexcept {
  // Cleared first, so a failed read or a thrown allocation leaves nothing known.
  taken_ = false;
  try {
    const std::optional<case_look> look = look_at_case(path, false);
    if (!look) {
      failure_ = std::strerror(errno);
      return false;
    }
    device_ = look->device;
    inode_ = look->inode;
    digest_ = look->digest;
    taken_ = true;
    failure_.clear();
  } catch (...) {
    failure_ = "out of memory";
  }
  return taken_;
}

void case_identity::lose(const std::string& why) noexcept {
  taken_ = false;
  try {
    failure_ = why;
  } catch (...) {
    failure_.clear();
  }
}

case_identity::match case_identity::look(const std::string& path) const {
  if (!taken_) {
    throw vobex_exception("Error: cannot tell which file " + path + " is: " + failure_);
  }
  const std::optional<case_look> now = look_at_case(path, false);
  if (!now) {
    // Only a missing path, or a path component that is not a directory, counts as absent; any
    // other error throws.
    if (errno == ENOENT || errno == ENOTDIR) {
      return match::absent;
    }
    throw vobex_exception("Error: cannot look up " + path + ": " + std::strerror(errno));
  }
  // Content is compared first. Equal content at another inode, such as a copy renamed over the
  // path, is moved rather than other.
  if (now->digest != digest_) {
    return match::other;
  }
  return now->device == device_ && now->inode == inode_ ? match::same : match::moved;
}
