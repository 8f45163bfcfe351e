#include "model/case_life/template_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "file_access/vobex_exception.h"
#include "model/case_life/file_bytes.h"
#include "model/case_life/file_descriptor.h"
#include "model/case_life/pid_names.h"

namespace template_copy {
namespace {

std::string scratch_prefix(const std::string& case_name) {
  return "." + case_name + ".new-";
}

[[noreturn]] void fail(const std::string& template_path, const std::string& case_path, int error) {
  throw tarno_text_exception("Cannot copy the template " + template_path + " to " + case_path +
                             ": " + std::strerror(error));
}

// Scratch copies of processes that were killed while they copied.
void remove_abandoned_copies(const pid_names::place& at) noexcept {
  DIR* listing = opendir(at.directory.c_str());
  if (listing == nullptr) {
    return;
  }
  const std::string prefix = scratch_prefix(at.name);
  while (const dirent* entry = readdir(listing)) {
    const pid_t pid = pid_names::counted_pid(entry->d_name, prefix);
    // This process's own count as gone too: a copy that failed and could not
    // remove its scratch file never comes back to it.
    if (pid != 0 && (pid == getpid() || !pid_names::is_alive(pid))) {
      unlinkat(dirfd(listing), entry->d_name, 0);
    }
  }
  closedir(listing);
}

file_descriptor make_scratch(const pid_names::place& at, std::string& scratch) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    scratch = at.directory + scratch_prefix(at.name) + std::to_string(getpid()) + "-" +
              std::to_string(++counter);
    // The kernel applies the umask (or the directory's default ACL) to 0666,
    // as to any new file; the rename keeps that mode.
    file_descriptor fd(
        ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid() || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return file_descriptor();
}

// 0 when the scratch file stands at case_path now; EEXIST when an entry is
// there; else the errno of the failure. Never replaces an entry.
int put_in_place(const std::string& scratch, const std::string& case_path) {
  if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, case_path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  // A file system without the no-replace rename: a link is refused over any
  // entry as well, and the scratch name goes after it.
  if (::link(scratch.c_str(), case_path.c_str()) != 0) {
    return errno;
  }
  ::unlink(scratch.c_str());
  return 0;
}

}  // namespace

bool copy_to_new_file(const std::string& template_path, const std::string& case_path) {
  const pid_names::place at = pid_names::place_of(case_path);
  remove_abandoned_copies(at);
  const file_descriptor from(::open(template_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.valid()) {
    fail(template_path, case_path, errno);
  }
  std::string scratch;
  file_descriptor to = make_scratch(at, scratch);
  if (!to.valid()) {
    fail(template_path, case_path, errno);
  }
  // Synced before it is put into place: a power loss must not leave an empty
  // case where the copy was placed.
  int error = file_bytes::copy(from.get(), to.get());
  if (error == 0 && ::fsync(to.get()) != 0) {
    error = errno;
  }
  if (::close(to.release()) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0) {
    error = put_in_place(scratch, case_path);
  }
  if (error != 0) {
    ::unlink(scratch.c_str());
  }
  if (error == EEXIST) {
    return false;
  }
  if (error != 0) {
    fail(template_path, case_path, error);
  }
  return true;
}

}  // namespace template_copy
