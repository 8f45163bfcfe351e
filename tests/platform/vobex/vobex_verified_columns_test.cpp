// The record of checked columns: a column is taken as checked only in the very
// state of the very file it was checked in, and only once that file had settled.
#include "verified_columns.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vobex {
namespace {

// A fixed clock, so every settled test measures from the same moment down to the nanosecond.
constexpr FileTime kNow{1000000, 500};

// Device 7, inode 42, size 4096, both times 60 seconds before kNow; the tests below rely on that
// being past the margin, since add keeps it. The column is at offset 128, 1024 bytes long,
// checksum 0x1234.
ColumnKey settled_key() {
  FileIdentity file{7, 42, 4096, {kNow.seconds - 60, 1}, {kNow.seconds - 60, 2}};
  return {file, 128, 1024, 0x1234};
}

TEST(VobexVerifiedColumnsTest, OnlyFilesOlderThanTheMarginAreSettled) {
  struct Case {
    const char* what;
    FileTime modified, changed;
    bool settled;
  };
  // The boundary second: modified {s, 499} counts as settled but {s, 500} does not, so a file must
  // be strictly older than kNow minus the margin, and both of its times must be.
  const int64_t s = kNow.seconds - kSettledSeconds;
  const Case cases[] = {
      {"both old", {s - 1, 0}, {s - 1, 0}, true},
      {"just past the margin", {s, 499}, {s, 499}, true},
      {"exactly at the margin", {s, 500}, {s - 5, 0}, false},
      {"changed recently", {s - 5, 0}, {kNow.seconds, 0}, false},
      {"modified recently", {kNow.seconds - 1, 0}, {s - 5, 0}, false},
      {"modified in the future", {kNow.seconds + 100, 0}, {s - 5, 0}, false},
  };
  for (const Case& c : cases) {
    FileIdentity file{1, 2, 3, c.modified, c.changed};
    EXPECT_EQ(settled(file, kNow), c.settled) << c.what;
  }
}

TEST(VobexVerifiedColumnsTest, AnyChangeOfFileOrColumnMissesTheRecord) {
  VerifiedColumns record(100);
  record.add(settled_key(), kNow);
  EXPECT_TRUE(record.contains(settled_key()));
  // Each change alters exactly one field, so each lookup shows that field is part of the match.
  const std::vector<std::function<void(ColumnKey&)>> changes = {
      [](ColumnKey& k) { k.file.device += 1; },
      [](ColumnKey& k) { k.file.inode += 1; },
      [](ColumnKey& k) { k.file.size += 1; },
      [](ColumnKey& k) { k.file.modified.nanoseconds += 1; },
      [](ColumnKey& k) { k.file.changed.seconds += 1; },
      [](ColumnKey& k) { k.offset += 64; },
      [](ColumnKey& k) { k.size -= 4; },
      [](ColumnKey& k) { k.checksum ^= 1; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    ColumnKey key = settled_key();
    changes[i](key);
    EXPECT_FALSE(record.contains(key)) << "change " << i;
  }
}

TEST(VobexVerifiedColumnsTest, ColumnsOfUnsettledFilesAreNotRecorded) {
  VerifiedColumns record(100);
  ColumnKey young = settled_key();
  // Changed one second ago, inside the margin, so add keeps nothing.
  young.file.changed = {kNow.seconds - 1, 0};
  record.add(young, kNow);
  EXPECT_FALSE(record.contains(young));
  EXPECT_EQ(record.size(), 0u);
}

TEST(VobexVerifiedColumnsTest, TheRecordStaysWithinItsLimit) {
  VerifiedColumns record(3);
  ColumnKey key = settled_key();
  for (int i = 0; i < 10; ++i) {
    // A new offset each time makes every key distinct, so ten adds must push older entries out
    // while the newest stays.
    key.offset += 64;
    record.add(key, kNow);
    EXPECT_LE(record.size(), 3u);
    EXPECT_TRUE(record.contains(key)) << "entry " << i;
  }
}

}  // namespace
}  // namespace vobex
