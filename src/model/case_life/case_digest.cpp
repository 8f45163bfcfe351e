// Content summaries of case files, from the file library's own checksums.
#include "model/case_life/case_digest.h"

#include <unistd.h>
#include <xxhash.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace case_digest {
namespace {

// The whole 64-byte header is hashed by of_file, and its length is also checked against the header
// word at offset 12.
constexpr std::size_t header_size = 64;
constexpr std::array<unsigned char, 8> magic = {'V', 'O', 'B', 'E', 'X', '\r', '\n', 0x1a};
// Must match the 32-bit word at header offset 8.
constexpr std::uint32_t layout_version = 2;
// Directories larger than this are no case's: read as not of the layout.
constexpr std::uint64_t largest_directory = std::uint64_t{1} << 30;

// Reads size bytes at offset; false with errno set (EIO for a short file).
bool read_at(int fd, void* out, std::size_t size, off_t offset) {
  auto* bytes = static_cast<unsigned char*>(out);
  // pread may return fewer bytes than asked, so the loop advances buffer and offset and retries;
  // EINTR is retried, and 0 means the file ended before size bytes.
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, offset);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      if (got == 0) {
        errno = EIO;
      }
      return false;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// Builds the value from the highest byte down: bytes 01 02 00 00 as uint32 give 0x0201, which is
// 513.
template <typename Number>
Number little_endian(const unsigned char* bytes) {
  Number value = 0;
  for (std::size_t i = sizeof(Number); i-- > 0;) {
    value = static_cast<Number>((value << 8) | bytes[i]);
  }
  return value;
}

// The header of the library's layout, or nothing.
bool is_layout_header(const std::array<unsigned char, header_size>& header,
                      const struct stat& status) {
  // Besides magic, version and header length, the file size stored at offset 16 must equal the
  // real size, so a truncated or extended file fails the check.
  return std::memcmp(header.data(), magic.data(), magic.size()) == 0 &&
         little_endian<std::uint32_t>(header.data() + 8) == layout_version &&
         little_endian<std::uint32_t>(header.data() + 12) == header_size &&
         little_endian<std::uint64_t>(header.data() + 16) ==
             static_cast<std::uint64_t>(status.st_size);
}

// Hashes every byte from offset 0 in 64 KiB preads, independent of the descriptor's file position;
// a failed state allocation is reported as ENOMEM.
std::optional<std::uint64_t> whole_file(int fd) {
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                       &XXH3_freeState);
  if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) {
    errno = ENOMEM;
    return std::nullopt;
  }
  std::vector<unsigned char> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return XXH3_64bits_digest(state.get());
    }
    XXH3_64bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
    offset += got;
  }
}

// Walks a directory, bounds checked; a record that runs past its end makes
// the whole walk fail.
class directory_walk {
 public:
  // Keeps only a reference, so the vector must outlive the walk.
  explicit directory_walk(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

  // Once failed, every later take fails, so callers chain reads and check failed() once. at_ never
  // exceeds the size, so size() - at_ cannot wrap.
  bool take(std::size_t size) {
    if (failed_ || bytes_.size() - at_ < size) {
      failed_ = true;
      return false;
    }
    at_ += size;
    return true;
  }
  // Little-endian number of size bytes; 0 when the bytes run out.
  std::uint64_t number(std::size_t size) {
    const std::size_t start = at_;
    if (!take(size)) {
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
      value = (value << 8) | bytes_[start + i];
    }
    return value;
  }
  // A one-byte length prefix, so a text is at most 255 bytes; empty on failure.
  std::string text() {
    const std::size_t size = static_cast<std::size_t>(number(1));
    const std::size_t start = at_;
    return take(size) ? std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                                    bytes_.begin() + static_cast<std::ptrdiff_t>(at_))
                      : std::string();
  }
  // A count byte, then 4 bytes per dimension, which are skipped.
  std::size_t dimensions() {
    const std::size_t count = static_cast<std::size_t>(number(1));
    take(4 * count);
    return count;
  }
  std::size_t at() const { return at_; }
  bool failed() const { return failed_; }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  const std::vector<unsigned char>& bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// Walks the three sections in order: element records, which are skipped; cell records, whose
// column counts are kept; and group records, which are hashed. Each group's digest leaves out the
// column offsets, so it changes only with that group's own record and column checksums.
std::optional<group_digests> digests_of(const std::vector<unsigned char>& directory) {
  directory_walk walk(directory);
  const std::uint64_t elements = walk.number(4);
  for (std::uint64_t e = 0; e < elements && !walk.failed(); ++e) {
    walk.text();
    walk.take(1 + 4);
    walk.dimensions();
    walk.text();
    walk.text();
    walk.text();
  }
  const std::uint64_t cells = walk.number(4);
  std::vector<std::size_t> cell_sizes;
  for (std::uint64_t c = 0; c < cells && !walk.failed(); ++c) {
    walk.text();
    const std::size_t count = static_cast<std::size_t>(walk.number(1));
    walk.take(4 * count);
    cell_sizes.push_back(count);
  }
  const std::uint64_t groups = walk.number(4);
  group_digests digests;
  for (std::uint64_t g = 0; g < groups && !walk.failed(); ++g) {
    const std::string name = walk.text();
    const std::size_t cell = static_cast<std::size_t>(walk.number(4));
    // A group that names a cell index outside the cells read makes the whole directory unreadable.
    if (walk.failed() || cell >= cell_sizes.size()) {
      return std::nullopt;
    }
    // Everything of the record but the columns' offsets, which move when
    // another group's columns grow or shrink.
    XXH3_state_t* state = XXH3_createState();
    if (state == nullptr) {
      return std::nullopt;
    }
    XXH3_64bits_reset(state);
    const std::size_t record = walk.at();
    const std::size_t extents = walk.dimensions();
    walk.take(4 * extents);
    const std::uint64_t attributes = walk.number(4);
    for (std::uint64_t a = 0; a < attributes && !walk.failed(); ++a) {
      walk.text();
      walk.take(4);
    }
    // Hashes the record from its start through the extents and attributes; nothing is hashed once
    // the walk has failed.
    XXH3_64bits_update(state, walk.data() + record, walk.failed() ? 0 : walk.at() - record);
    // Each column entry is 8 skipped offset bytes, then 16 checksum bytes that go into the group's
    // digest.
    for (std::size_t column = 0; column < cell_sizes[cell] && !walk.failed(); ++column) {
      walk.take(8);
      const std::size_t sums = walk.at();
      if (walk.take(16)) {
        XXH3_64bits_update(state, walk.data() + sums, 16);
      }
    }
    // A repeated group name overwrites the earlier digest.
    digests[name] = XXH3_64bits_digest(state);
    XXH3_freeState(state);
  }
  // The walk must consume the directory exactly; trailing bytes reject it.
  if (walk.failed() || walk.at() != directory.size()) {
    return std::nullopt;
  }
  return digests;
}

}  // namespace

// For a file of the layout the 64-byte header alone stands for the file: it carries the file size
// and the directory's checksum. Shorter or foreign files are hashed whole.
std::optional<std::uint64_t> of_file(int fd, const struct stat& status) {
  std::array<unsigned char, header_size> header{};
  if (status.st_size < static_cast<off_t>(header_size)) {
    return whole_file(fd);
  }
  if (!read_at(fd, header.data(), header.size(), 0)) {
    return std::nullopt;
  }
  if (!is_layout_header(header, status)) {
    return whole_file(fd);
  }
  return XXH3_64bits(header.data(), header.size());
}

// errno 0 on a null result means the file is not of the layout; an I/O failure leaves the errno
// set by pread.
std::optional<group_digests> of_groups(int fd, const struct stat& status) {
  std::array<unsigned char, header_size> header{};
  if (status.st_size < static_cast<off_t>(header_size)) {
    errno = 0;
    return std::nullopt;
  }
  if (!read_at(fd, header.data(), header.size(), 0)) {
    return std::nullopt;
  }
  const std::uint64_t offset = little_endian<std::uint64_t>(header.data() + 24);
  const std::uint64_t size = little_endian<std::uint64_t>(header.data() + 32);
  // st_size is at least 64 here, so the subtraction cannot wrap; the directory must start right
  // after the header and fit inside the file.
  if (!is_layout_header(header, status) || offset != header_size || size > largest_directory ||
      size > static_cast<std::uint64_t>(status.st_size) - header_size) {
    errno = 0;
    return std::nullopt;
  }
  std::vector<unsigned char> directory(static_cast<std::size_t>(size));
  if (!read_at(fd, directory.data(), directory.size(), static_cast<off_t>(header_size))) {
    return std::nullopt;
  }
  // The directory's own checksum: a torn or foreign directory is no layout.
  if (XXH3_64bits(directory.data(), directory.size()) !=
      little_endian<std::uint64_t>(header.data() + 40)) {
    errno = 0;
    return std::nullopt;
  }
  // A directory whose checksum matches but whose records do not parse is also reported as not of
  // the layout.
  std::optional<group_digests> digests = digests_of(directory);
  if (!digests) {
    errno = 0;
  }
  return digests;
}

}  // namespace case_digest
