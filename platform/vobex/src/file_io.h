// Thin, checked wrappers over the POSIX file calls the library needs. Every
// failure throws Error with VOBEX_E_IO naming the path and the system's reason.
#ifndef VOBEX_SRC_FILE_IO_H_
#define VOBEX_SRC_FILE_IO_H_

#include <sys/types.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vobex {

// Owns one file descriptor, opened close-on-exec.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// realpath of an existing file; fails with "file ... does not exist" when absent.
std::string canonical_path(const std::string& path);
// realpath of the directory of path, joined with its last component.
std::string canonical_new_path(const std::string& path);

// Opens without waiting (a FIFO gives no reader's wait).
Fd open_read_only(const std::string& path);

// A point in time as the file system keeps it.
struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  auto operator<=>(const FileTime&) const = default;
};

// Tells one state of a file from another: a replacement (rename) brings a new
// inode, a change in place new modification and change times.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  FileTime modified;
  FileTime changed;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity file_identity(const Fd& fd, const std::string& path);
// The same, failing with VOBEX_E_BAD_FILE for anything but a regular file.
FileIdentity regular_file_identity(const Fd& fd, const std::string& path);

// Which file an entry is: a replacement (a rename over the path, or a remove
// and a copy) brings another inode.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileKey&) const = default;
};

inline FileKey key_of(const FileIdentity& identity) {
  return {identity.device, identity.inode};
}
FileKey file_key(const Fd& fd, const std::string& path);
// The key of the entry at path (links followed); false when there is none.
bool path_key(const std::string& path, FileKey& key);

// Reads exactly size bytes at offset; a short read means the file is truncated.
void read_at(const Fd& fd, const std::string& path, void* data, size_t size, uint64_t offset);

struct Segment {
  const void* data;  // null: copy size bytes of source at source_offset instead
  size_t size;
  const Fd* source;
  uint64_t source_offset;
};

// Writes the segments one after the other from offset 0 of fd.
void write_segments(const Fd& fd, const std::string& path, const Segment* segments, size_t count);

// A new file beside path, opened for reading and writing, named so that it is
// plainly ours: ".<name>.vobex-<pid>-<n>" (temporaries.h), and locked
// (flock) for as long as the descriptor lives, so that a cleaner can tell a
// live writer's temporary from one left behind.
Fd create_temporary_beside(const std::string& path, std::string& temporary);
// VOBEX_E_READ_ONLY when the caller may not write the file at path (its
// effective ids, as an open for writing decides: root may write any file of a
// writable file system); the directory alone would let a rename replace it.
// A missing file passes: it is written anew.
void check_writable(const std::string& path);

// Gives temporary the group (where the process may set it) and the
// permission bits of path when path exists.
void copy_mode(const Fd& temporary_fd, const std::string& path);

void sync_file(const Fd& fd, const std::string& path);
void sync_directory_of(const std::string& path);
void rename_file(const std::string& from, const std::string& to);
// False when an entry is left at path.
bool remove_file(const std::string& path) noexcept;

}  // namespace vobex

#endif  // VOBEX_SRC_FILE_IO_H_
