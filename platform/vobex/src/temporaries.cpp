/*
 * Removes the temporary files that dead writers left beside a data file. A temporary sits in the
 * file's directory under the name ".<base name>.vobex-<pid>-<n>". It is removed only when its pid
 * names this process or no live process, and only while its lock can be taken.
 */
#include "temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "file_io.h"

namespace vobex {
namespace {

// The pid of a name "<prefix><pid>-<n>", or 0 when the name is not of that form.
pid_t writer_of(std::string_view name, std::string_view prefix) {
  // For the prefix ".data.vobex-", the name ".data.vobex-42-7" gives 42, while ".data.vobex-42",
  // ".data.vobex-42-" and ".data.vobex--1-7" give 0.
  if (name.substr(0, prefix.size()) != prefix) {
    return 0;
  }
  std::string_view rest = name.substr(prefix.size());
  pid_t pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '-') {
    return 0;
  }
  std::string_view counter(end + 1, rest.data() + rest.size() - end - 1);
  unsigned n = 0;
  auto [last, bad] = std::from_chars(counter.data(), counter.data() + counter.size(), n);
  return bad == std::errc() && !counter.empty() && last == counter.data() + counter.size() ? pid
                                                                                           : 0;
}

bool writer_alive(pid_t pid) {
  // This process's own temporaries count as abandoned and are removed unless locked.
  if (pid == getpid()) {
    return false;
  }
  // EPERM: a live process of another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the entry while holding its lock, so no writer can be using it.
// False when it is still there.
bool remove_if_unlocked(int directory, const char* name) {
  // O_NOFOLLOW makes the open fail on a symbolic link, which is then left alone, and O_NONBLOCK
  // keeps a FIFO from blocking. An entry that is already gone counts as removed.
  Fd fd(openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) {
    return errno == ENOENT;
  }
  return flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
         (unlinkat(directory, name, 0) == 0 || errno == ENOENT);
}

}  // namespace

std::string temporary_prefix(const std::string& name) {
  return "." + name + ".vobex-";
}

bool remove_abandoned_temporaries(const std::string& path) noexcept {
  bool removed = true;
  try {
    auto slash = path.find_last_of('/');
    // A bare name is looked up in the working directory.
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string prefix =
        temporary_prefix(slash == std::string::npos ? path : path.substr(slash + 1));
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) {
      return false;
    }
    while (const dirent* entry = readdir(listing)) {
      pid_t pid = writer_of(entry->d_name, prefix);
      if (pid != 0 && !writer_alive(pid) && !remove_if_unlocked(dirfd(listing), entry->d_name)) {
        removed = false;
      }
    }
    closedir(listing);
  } catch (...) {
    // Any exception, such as a failed allocation, becomes a false result rather than escaping the
    // noexcept function.
    removed = false;
  }
  return removed;
}

}  // namespace vobex
