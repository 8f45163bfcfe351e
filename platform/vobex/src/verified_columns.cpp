/*
 * Records, once per process, the columns whose bytes matched their checksum. Each is keyed by
 * offset, size and checksum plus the file's device, inode, size and times, so a changed file no
 * longer finds its old entries. add admits only settled files, and contains, add and size share
 * one mutex.
 */
#include "verified_columns.h"

#include <time.h>

#include <functional>
#include <string_view>

namespace vobex {

FileTime coarse_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return {now.tv_sec, now.tv_nsec};
}

bool settled(const FileIdentity& file, FileTime now) {
  // The comparison is strict: with now at 100.5 s the limit is 98.5 s, so a file changed at 98.5 s
  // is not yet settled.
  FileTime limit{now.seconds - kSettledSeconds, now.nanoseconds};
  return file.modified < limit && file.changed < limit;
}

VerifiedColumns& VerifiedColumns::process() {
  static VerifiedColumns record(4096);
  return record;
}

bool VerifiedColumns::contains(const ColumnKey& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.count(key) != 0;
}

void VerifiedColumns::add(const ColumnKey& key, FileTime checked_from) {
  if (!settled(key.file, checked_from)) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Reaching the limit drops every entry, and later reads just hash their columns again.
  if (keys_.size() >= limit_) {
    keys_.clear();
  }
  keys_.insert(key);
}

size_t VerifiedColumns::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.size();
}

size_t VerifiedColumns::Hash::operator()(const ColumnKey& key) const {
  const FileIdentity& f = key.file;
  const uint64_t words[] = {f.device,
                            f.inode,
                            f.size,
                            static_cast<uint64_t>(f.modified.seconds),
                            static_cast<uint64_t>(f.modified.nanoseconds),
                            static_cast<uint64_t>(f.changed.seconds),
                            static_cast<uint64_t>(f.changed.nanoseconds),
                            key.offset,
                            key.size,
                            key.checksum};
  // Hashes the raw bytes of the ten words; an array of uint64_t has no padding, so equal keys give
  // equal bytes.
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(words), sizeof words));
}

}  // namespace vobex
