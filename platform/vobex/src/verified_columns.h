// The columns this process has found to match their checksums, so that reading
// a column again from an unchanged file does not hash it again.
#ifndef VOBEX_SRC_VERIFIED_COLUMNS_H_
#define VOBEX_SRC_VERIFIED_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "file_io.h"

namespace vobex {

// One column in one state of one file, with the checksum it matched.
struct ColumnKey {
  FileIdentity file;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t checksum = 0;
  bool operator==(const ColumnKey&) const = default;
};

// The file system's coarse clock, which stamps the times of files.
FileTime coarse_now();

// A file whose times lie this far behind the clock has not been changed since
// then: a later change in place gives it later times, even on file systems that
// keep times in steps of two seconds. Younger files are not trusted.
inline constexpr int64_t kSettledSeconds = 2;
bool settled(const FileIdentity& file, FileTime now);

class VerifiedColumns {
 public:
  // Past limit entries the record starts afresh: it only saves work.
  explicit VerifiedColumns(size_t limit) : limit_(limit) {}
  VerifiedColumns(const VerifiedColumns&) = delete;
  VerifiedColumns& operator=(const VerifiedColumns&) = delete;

  // The record of this process.
  static VerifiedColumns& process();

  bool contains(const ColumnKey& key) const;
  // Notes a column whose bytes matched key.checksum. checked_from is the clock
  // read before key.file was taken and the bytes were read: only a file settled
  // by then is noted, so that no change in place can keep its identity.
  void add(const ColumnKey& key, FileTime checked_from);
  size_t size() const;

 private:
  struct Hash {
    size_t operator()(const ColumnKey& key) const;
  };
  mutable std::mutex mutex_;
  size_t limit_;
  std::unordered_set<ColumnKey, Hash> keys_;
};

}  // namespace vobex

#endif  // VOBEX_SRC_VERIFIED_COLUMNS_H_
