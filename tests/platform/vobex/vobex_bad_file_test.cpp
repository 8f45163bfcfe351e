// Files that are not ours, truncated or damaged give an error, never a crash.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vobex_test_support.h"

namespace vobex_test {
namespace {

// A small file with every kind of definition, attributes and values.
std::vector<unsigned char> small_file(const TempDir& dir) {
  std::string path = dir.file("small.vbx");
  int fd = 0, variable = 0, grid[2] = {0, 3}, two = 2, n = 2;
  EXPECT_EQ(0, vobex_create(&fd, path.c_str()));
  vobex_define_element(&fd, "I", VOBEX_TYPE_INTEGER, 0, 0, nullptr, "q", "u", "d");
  vobex_define_element(&fd, "R2", VOBEX_TYPE_REAL, 0, 1, &two, nullptr, nullptr, nullptr);
  vobex_define_element(&fd, "T", VOBEX_TYPE_TEXT, 5, 0, nullptr, nullptr, nullptr, nullptr);
  const char* cell[] = {"I", "R2", "T"};
  vobex_define_cell(&fd, "C", 3, cell);
  vobex_define_group(&fd, "ONE", "C", 1, &variable);
  vobex_define_group(&fd, "TWO", "C", 2, grid);
  vobex_define_group(&fd, "EMPTY", "C", 1, &variable);
  vobex_put_int_attribute(&fd, "ONE", "N", &n);
  vobex_put_int_attribute(&fd, "ONE", "M", &two);
  int ints[2] = {7, 8};
  float reals[4] = {1, 2, 3, 4};
  vobex_put_elements(&fd, "ONE", "I", Range{1, 2, 1}.index, kOrder, ints);
  vobex_put_elements(&fd, "ONE", "R2", Range{1, 2, 1}.index, kOrder, reals);
  vobex_put_elements(&fd, "ONE", "T", Range{1, 2, 1}.index, kOrder, "abcdeABCDE");
  vobex_put_elements(&fd, "TWO", "I", Range{1, 2, 1, 2, 3, 1}.index, kOrder, reals);
  EXPECT_EQ(0, vobex_close(&fd)) << last_error();
  return read_bytes(path);
}

// Opens path read-only and walks it: true when some call reported a failure
// with a message.
bool rejected(const std::string& path) {
  int fd = 0;
  if (vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r') != 0) {
    return !last_error().empty();
  }
  int failures = walk_file(fd);
  EXPECT_EQ(0, vobex_close(&fd));
  return failures > 0;
}

TEST(VobexBadFileTest, TheSmallFileIsSound) {
  TempDir dir;
  std::vector<unsigned char> bytes = small_file(dir);
  std::string path = dir.file("copy.vbx");
  write_bytes(path, bytes);
  EXPECT_FALSE(rejected(path)) << last_error();
}

TEST(VobexBadFileTest, EveryTruncationIsRejectedAtOpen) {
  TempDir dir;
  std::vector<unsigned char> bytes = small_file(dir);
  std::string path = dir.file("cut.vbx");
  for (size_t length = 0; length < bytes.size(); ++length) {
    write_bytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
    int fd = 0;
    ASSERT_NE(0, vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r')) << "length " << length;
    std::string why = last_error();
    EXPECT_TRUE(why.find("truncated") != std::string::npos ||
                why.find("not a vobex file") != std::string::npos ||
                why.find("empty") != std::string::npos)
        << "length " << length << ": " << why;
  }
}

TEST(VobexBadFileTest, EveryFlippedBitIsDetected) {
  TempDir dir;
  std::vector<unsigned char> bytes = small_file(dir);
  std::string path = dir.file("flipped.vbx");
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (int bit : {0, 3, 7}) {
      std::vector<unsigned char> damaged = bytes;
      damaged[at] ^= static_cast<unsigned char>(1u << bit);
      write_bytes(path, damaged);
      ASSERT_TRUE(rejected(path)) << "byte " << at << " bit " << bit;
    }
  }
}

TEST(VobexBadFileTest, FilesThatAreNotOursAreRejected) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  std::vector<unsigned char> text(200, 'x');
  std::vector<unsigned char> magic_only = {'V', 'O', 'B', 'E', 'X', '\r', '\n', 0x1a};
  std::vector<unsigned char> long_garbage(5000, 0xff);
  std::copy(magic_only.begin(), magic_only.end(), long_garbage.begin());
  std::vector<unsigned char> older = small_file(dir);
  older[8] = 1;  // the version field; such files sum with another checksum
  const Case cases[] = {
      {"empty", {}, "is empty, not a vobex file"},
      {"text", text, "is not a vobex file"},
      {"magic only", magic_only, "is truncated"},
      {"garbage after magic", long_garbage, "is corrupt: header checksum mismatch"},
      {"older version", older, "has format version 1, this library reads version 2"},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("bad.vbx");
    write_bytes(path, c.bytes);
    int fd = 0;
    EXPECT_EQ(VOBEX_E_BAD_FILE, vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r')) << c.what;
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.what << ": " << last_error();
    EXPECT_NE(last_error().find(path), std::string::npos) << c.what;
  }
  int fd = 0;
  EXPECT_EQ(VOBEX_E_BAD_FILE, vobex_open(&fd, dir.path().c_str(), dir.path().c_str(), ' ', 'r'));
  EXPECT_NE(last_error().find("is not a regular file"), std::string::npos) << last_error();
}

// A damaged column is found when it is first read, and the message names it.
TEST(VobexBadFileTest, ADamagedColumnNamesItsElementAndGroup) {
  TempDir dir;
  std::vector<unsigned char> bytes = small_file(dir);
  bytes[bytes.size() - 1] ^= 1;  // inside the last column: 'T' of group 'TWO'
  std::string path = dir.file("column.vbx");
  write_bytes(path, bytes);
  int fd = 0;
  ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r'));
  char text[20];
  int room = sizeof text;
  EXPECT_EQ(VOBEX_E_BAD_FILE, vobex_get_elements(&fd, "TWO", "T", Range{1, 1, 1, 1, 1, 1}.index,
                                                 kOrder, &room, text));
  EXPECT_NE(last_error().find("element 'T' in group 'TWO'"), std::string::npos) << last_error();
  int ints[2];
  room = sizeof ints;
  EXPECT_EQ(0, vobex_get_elements(&fd, "ONE", "I", Range{1, 2, 1}.index, kOrder, &room, ints))
      << last_error();
  ASSERT_VOBEX(vobex_close(&fd));
}

// Columns checked once are not hashed again while the file keeps its identity;
// a change in place gives it new times, so the damage is found on reopen.
TEST(VobexBadFileTest, AColumnDamagedInPlaceAfterAReadIsCaughtOnReopen) {
  TempDir dir;
  std::vector<unsigned char> bytes = small_file(dir);
  std::string path = dir.file("in-place.vbx");
  write_bytes(path, bytes);
  // Only files whose times lie two seconds back are trusted to be unchanged.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  for (int pass = 0; pass < 2; ++pass) {  // the second pass takes the checked columns
    EXPECT_FALSE(rejected(path)) << "pass " << pass << ": " << last_error();
    int fd = 0, ints[2] = {};
    int room = sizeof ints;
    ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r'));
    ASSERT_VOBEX(vobex_get_elements(&fd, "ONE", "I", Range{1, 2, 1}.index, kOrder, &room, ints));
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 8);
    ASSERT_VOBEX(vobex_close(&fd));
  }
  bytes[bytes.size() - 1] ^= 1;  // inside the last column: 'T' of group 'TWO'
  write_bytes(path, bytes);      // same file, same size, new times
  int fd = 0;
  char text[30];
  int room = sizeof text;
  ASSERT_VOBEX(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r'));
  EXPECT_EQ(VOBEX_E_BAD_FILE,
            vobex_get_elements(&fd, "TWO", "T", Range{1, 2, 1}.index, kOrder, &room, text));
  EXPECT_NE(last_error().find("checksum mismatch in the column of element 'T' in group 'TWO'"),
            std::string::npos)
      << last_error();
  ASSERT_VOBEX(vobex_close(&fd));
}

}  // namespace
}  // namespace vobex_test
