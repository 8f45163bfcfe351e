#include "model/case_life/upgrade_scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "model/case_life/pid_names.h"

namespace {

struct split_path {
  std::string directory;  // with its trailing '/'; empty for the working directory
  std::string name;
};

split_path split(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return {"", path};
  }
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool upgrade_alive(pid_t pid) {
  if (pid == getpid()) {
    return false;
  }
  return pid_names::is_alive(pid);
}

// The rebuild puts only files there: the scratch case, its companions and the
// file library's temporaries.
void remove_files_in(int directory) {
  const int listed = dup(directory);
  if (listed < 0) {
    return;
  }
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      unlinkat(directory, entry->d_name, 0);
    }
  }
  closedir(listing);
}

// Removes the directory while holding its lock, so no upgrade can be using it.
void remove_if_unlocked(int parent, const char* name) {
  const file_descriptor fd(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() >= 0 && flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
    remove_files_in(fd.get());
    unlinkat(parent, name, AT_REMOVEDIR);
  }
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

// Every byte of from into to; false with errno set when a read or write fails.
bool copy_bytes(int from, int to) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    for (ssize_t put = 0; put < got;) {
      const ssize_t written = write(to, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (written < 0) {
        if (errno == EINTR) {
          continue;
        }
        return false;
      }
      put += written;
    }
  }
}

}  // namespace

std::string upgrade_scratch_prefix(const std::string& case_file_name) {
  return "." + case_file_name + ".upgrade-";
}

void remove_abandoned_upgrades(const std::string& case_path) noexcept {
  try {
    const split_path path = split(case_path);
    const std::string prefix = upgrade_scratch_prefix(path.name);
    DIR* listing = opendir(path.directory.empty() ? "." : path.directory.c_str());
    if (listing == nullptr) {
      return;
    }
    while (const dirent* entry = readdir(listing)) {
      const pid_t pid = pid_names::counted_pid(entry->d_name, prefix);
      if (pid != 0 && !upgrade_alive(pid)) {
        remove_if_unlocked(dirfd(listing), entry->d_name);
      }
    }
    closedir(listing);
  } catch (...) {
  }
}

upgrade_scratch::upgrade_scratch(const std::string& case_path) {
  static unsigned counter = 0;
  remove_abandoned_upgrades(case_path);
  const split_path path = split(case_path);
  const std::string base =
      path.directory + upgrade_scratch_prefix(path.name) + std::to_string(getpid()) + "-";
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    directory_ = base + std::to_string(++counter);
    error = mkdir(directory_.c_str(), 0700) == 0 ? 0 : errno;
  }
  if (error != 0) {
    throw std::runtime_error("The scratch directory of the upgrade cannot be made: " + directory_ +
                             ": " + std::strerror(error));
  }
  // Nobody else knows the new name yet: the lock is free.
  lock_fd_.reset(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!lock_fd_.valid() || flock(lock_fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    lock_fd_.reset();
    rmdir(directory_.c_str());
    throw std::runtime_error("The scratch directory of the upgrade cannot be locked: " +
                             directory_ + ": " + std::strerror(error));
  }
  case_path_ = directory_ + "/" + path.name;
}

upgrade_scratch::~upgrade_scratch() {
  remove_files_in(lock_fd_.get());
  rmdir(directory_.c_str());
}

void upgrade_scratch::place_copy(const std::string& source, const std::string& target) const {
  const std::string copy = directory_ + "/" + split(target).name;
  const file_descriptor from(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.valid()) {
    fail("Cannot read", source, errno);
  }
  struct stat status;
  if (fstat(from.get(), &status) != 0) {
    fail("Cannot inspect", source, errno);
  }
  file_descriptor to(
      open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!to.valid()) {
    fail("Cannot make the copy of " + source + " for", target, errno);
  }
  // Synced before the rename (so its close has nothing left to lose): a power
  // loss must not leave an empty backup beside an upgraded case.
  const bool copied = copy_bytes(from.get(), to.get()) &&
                      fchmod(to.get(), status.st_mode & 07777) == 0 && fsync(to.get()) == 0;
  if (!copied || rename(copy.c_str(), target.c_str()) != 0) {
    const int error = errno;
    to.reset();
    unlink(copy.c_str());
    fail("Cannot copy " + source + " to", target, error);
  }
}

void upgrade_scratch::take_mode_of(const std::string& case_path) const {
  struct stat replaced;
  if (stat(case_path.c_str(), &replaced) != 0) {
    fail("Cannot inspect", case_path, errno);
  }
  const file_descriptor rebuilt(open(case_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat made;
  if (!rebuilt.valid() || fstat(rebuilt.get(), &made) != 0) {
    fail("Cannot inspect the rebuilt case of", case_path, errno);
  }
  // A group the process is not a member of stays the process's, as in a save.
  // Before the mode: a change of group may clear set-group-ID.
  if (made.st_gid != replaced.st_gid &&
      fchown(rebuilt.get(), static_cast<uid_t>(-1), replaced.st_gid) != 0 && errno != EPERM) {
    fail("Cannot set the group of the rebuilt case of", case_path, errno);
  }
  if (fchmod(rebuilt.get(), replaced.st_mode & 07777) != 0) {
    fail("Cannot set the mode of the rebuilt case of", case_path, errno);
  }
}

std::string sync_directory_of(const std::string& path) {
  std::string directory = split(path).directory;
  if (directory.size() > 1) {
    directory.pop_back();
  } else if (directory.empty()) {
    directory = ".";
  }
  const file_descriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    return "opening the directory '" + directory + "' failed: " + std::strerror(errno);
  }
  // EINVAL: a file system that has nothing to sync for a directory.
  if (fsync(fd.get()) != 0 && errno != EINVAL) {
    return "syncing the directory '" + directory + "' failed: " + std::strerror(errno);
  }
  return "";
}
