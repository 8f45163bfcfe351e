/*
 * Wraps the POSIX file calls the library makes: resolving and opening paths, file identities from
 * fstat, reads and writes that retry on EINTR and on partial transfers, and a temporary created
 * beside a file. Every failure becomes an Error that names the path and the system's message.
 * write_segments writes a file as an ordered list of memory pieces and ranges copied from another
 * descriptor. The remaining helpers sync files and directories, carry the group and mode over to a
 * replacement, and rename or remove files.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error.h"
#include "temporaries.h"
#include "vobex/vobex.h"

namespace vobex {
namespace {

[[noreturn]] void fail_io(const std::string& what, const std::string& path, int error) {
  fail(VOBEX_E_IO, what + " '" + path + "' failed: " + std::strerror(error));
}

// "data" gives ".", "/data" gives "/", and "a/b/data" gives "a/b".
std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

void copy_range(const Fd& to, const std::string& path, uint64_t to_offset, const Fd& from,
                uint64_t from_offset, size_t size) {
  auto in = static_cast<loff_t>(from_offset);
  auto out = static_cast<loff_t>(to_offset);
  while (size > 0) {
    // copy_file_range moves the bytes without passing them through this process, and it advances
    // in and out itself.
    ssize_t done = copy_file_range(from.get(), &in, to.get(), &out, size, 0);
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      break;  // not supported here, or the source ended: copy by hand below
    }
    size -= static_cast<size_t>(done);
  }
  // The 1 MiB buffer is allocated only when the kernel copy left bytes over.
  std::vector<char> buffer(size > 0 ? (1 << 20) : 0);
  while (size > 0) {
    size_t piece = std::min(size, buffer.size());
    // read_at fails with "truncated" if the source ends before piece bytes.
    read_at(from, path, buffer.data(), piece, static_cast<uint64_t>(in));
    Segment segment{buffer.data(), piece, nullptr, 0};
    ssize_t done = pwrite(to.get(), segment.data, piece, out);
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as ENOSPC.
      fail_io("writing", path, done < 0 ? errno : ENOSPC);
    }
    in += done;
    out += done;
    size -= static_cast<size_t>(done);
  }
}

void write_memory(const Fd& fd, const std::string& path, std::vector<iovec>& pieces,
                  uint64_t offset) {
  size_t first = 0;
  while (first < pieces.size()) {
    // pwritev takes at most IOV_MAX pieces per call.
    int count = static_cast<int>(std::min<size_t>(pieces.size() - first, IOV_MAX));
    ssize_t done = pwritev(fd.get(), &pieces[first], count, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      fail_io("writing", path, done < 0 ? errno : ENOSPC);
    }
    offset += static_cast<uint64_t>(done);
    auto left = static_cast<size_t>(done);
    // Drops the pieces that were fully written and trims a partly written first piece, so the next
    // call resumes exactly where this one stopped.
    while (first < pieces.size() && left >= pieces[first].iov_len) {
      left -= pieces[first].iov_len;
      ++first;
    }
    if (left > 0) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
      pieces[first].iov_len -= left;
    }
  }
  // Leaves the list empty, so that write_segments can start a new run of pieces.
  pieces.clear();
}

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino),
          static_cast<uint64_t>(st.st_size),
          {st.st_mtim.tv_sec, st.st_mtim.tv_nsec},
          {st.st_ctim.tv_sec, st.st_ctim.tv_nsec}};
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // old takes the previous descriptor and closes it when it leaves scope; the self-check keeps a
    // self-move from closing the descriptor that is held.
    Fd old(release());
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

// Gives up ownership: the destructor will not close the returned descriptor.
int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string canonical_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    // A missing file, or a missing directory on the way to it, is reported as not existing rather
    // than as a system error.
    if (errno == ENOENT || errno == ENOTDIR) {
      fail(VOBEX_E_IO, "file '" + path + "' does not exist");
    }
    fail_io("resolving", path, errno);
  }
  return resolved;
}

std::string canonical_new_path(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The last component must be a real name, because only the directory is resolved.
  if (name.empty() || name == "." || name == "..") {
    fail(VOBEX_E_ARGUMENT, "'" + path + "' does not name a file");
  }
  // The directory must exist; the name need not. "d/f" with "/w" as the working directory gives
  // "/w/d/f", and a file in the root gives "/f", not "//f".
  std::string directory = canonical_path(directory_of(path));
  return (directory == "/" ? "" : directory) + "/" + name;
}

Fd open_read_only(const std::string& path) {
  // Non-blocking, so that a FIFO cannot hold the open until a writer comes;
  // file_size then refuses anything that is not a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      fail(VOBEX_E_IO, "file '" + path + "' does not exist");
    }
    fail_io("opening", path, errno);
  }
  return Fd(fd);
}

FileIdentity file_identity(const Fd& fd, const std::string& path) {
  struct stat st;
  // Accepts any kind of file; regular_file_identity below also refuses anything that is not a
  // regular file.
  if (fstat(fd.get(), &st) != 0) {
    fail_io("inspecting", path, errno);
  }
  return identity_of(st);
}

FileIdentity regular_file_identity(const Fd& fd, const std::string& path) {
  struct stat st;
  if (fstat(fd.get(), &st) != 0) {
    fail_io("inspecting", path, errno);
  }
  if (!S_ISREG(st.st_mode)) {
    fail(VOBEX_E_BAD_FILE, "'" + path + "' is not a regular file");
  }
  return identity_of(st);
}

FileKey file_key(const Fd& fd, const std::string& path) {
  return key_of(file_identity(fd, path));
}

// Returns false, leaving key untouched, when the path or a directory on it is missing; any other
// stat failure throws.
bool path_key(const std::string& path, FileKey& key) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return false;
    }
    fail_io("inspecting", path, errno);
  }
  key = key_of(identity_of(st));
  return true;
}

void read_at(const Fd& fd, const std::string& path, void* data, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t done = pread(fd.get(), p, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done < 0) {
      fail_io("reading", path, errno);
    }
    // A read of zero bytes before all size bytes have arrived means the file ended early.
    if (done == 0) {
      fail(VOBEX_E_BAD_FILE, "file '" + path + "' is truncated");
    }
    p += done;
    offset += static_cast<uint64_t>(done);
    size -= static_cast<size_t>(done);
  }
}

void write_segments(const Fd& fd, const std::string& path, const Segment* segments, size_t count) {
  std::vector<iovec> pieces;
  uint64_t offset = 0;
  uint64_t pending_start = 0;
  // Segments lie back to back from offset 0. For example, sizes 10 (memory), 20 (copied) and 5
  // (memory) land at offsets 0, 10 and 30.
  for (size_t i = 0; i < count; ++i) {
    const Segment& s = segments[i];
    if (s.size == 0) {
      continue;
    }
    if (s.data != nullptr) {
      if (pieces.empty()) {
        pending_start = offset;
      }
      pieces.push_back({const_cast<void*>(s.data), s.size});
    } else {
      // Writing the pending pieces first empties the list, so the next memory segment starts a new
      // run at its own offset.
      write_memory(fd, path, pieces, pending_start);
      copy_range(fd, path, offset, *s.source, s.source_offset, s.size);
    }
    offset += s.size;
  }
  write_memory(fd, path, pieces, pending_start);
}

Fd create_temporary_beside(const std::string& path, std::string& temporary) {
  // The counter makes each name within the process distinct; O_EXCL still refuses any name that
  // already exists, and at most 100 names are tried.
  static unsigned counter = 0;
  auto slash = path.find_last_of('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = directory + temporary_prefix(name) + std::to_string(getpid()) + "-" +
                std::to_string(++counter);
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Nobody else knows the new name yet: the lock is free.
      flock(fd, LOCK_EX | LOCK_NB);
      return Fd(fd);
    }
    if (errno != EEXIST) {
      fail_io("creating", temporary, errno);
    }
  }
  fail_io("creating", temporary, EEXIST);
}

void check_writable(const std::string& path) {
  // A file that does not exist yet passes.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) {
    return;
  }
  // Permission errors and read-only file systems give VOBEX_E_READ_ONLY; any other errno is an I/O
  // failure.
  if (errno == EACCES || errno == EPERM || errno == EROFS) {
    fail(VOBEX_E_READ_ONLY, "file '" + path + "' is not writable (" + std::strerror(errno) +
                                "): the changes are kept in memory and the file is left as it is");
  }
  fail_io("checking the write permission of", path, errno);
}

void copy_mode(const Fd& temporary_fd, const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // A file removed since is written anew with the default mode; any other
    // failure would silently give the replacement other permissions.
    if (errno == ENOENT) {
      return;
    }
    fail_io("inspecting", path, errno);
  }
  // A file of a shared group keeps it, or its other writers lose their write
  // access; a group the process is not a member of (EPERM) stays the
  // process's. Before the mode: a change of group may clear set-group-ID.
  struct stat made;
  if (fstat(temporary_fd.get(), &made) != 0) {
    fail_io("inspecting the file replacing", path, errno);
  }
  // An owner of -1 makes fchown change the group alone.
  if (made.st_gid != st.st_gid &&
      fchown(temporary_fd.get(), static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) {
    fail_io("setting the group of the file replacing", path, errno);
  }
  // Only the permission and special bits of st_mode are copied; the file-type bits are masked off.
  if (fchmod(temporary_fd.get(), st.st_mode & 07777) != 0) {
    fail_io("setting the mode of the file replacing", path, errno);
  }
}

void sync_file(const Fd& fd, const std::string& path) {
  if (fsync(fd.get()) != 0) {
    fail_io("syncing", path, errno);
  }
}

void sync_directory_of(const std::string& path) {
  std::string directory = directory_of(path);
  Fd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    fail_io("opening the directory", directory, errno);
  }
  // EINVAL from the directory sync is not treated as a failure.
  if (fsync(fd.get()) != 0 && errno != EINVAL) {
    fail_io("syncing the directory", directory, errno);
  }
}

void rename_file(const std::string& from, const std::string& to) {
  // rename replaces an existing target in a single step.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    fail_io("replacing", to, errno);
  }
}

bool remove_file(const std::string& path) noexcept {
  // A file that is already gone counts as removed, and the function never throws.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace vobex
