// The C++ handle of our tools and stand-ins: what it writes reads back, texts
// come back trimmed, failures are exceptions with the library's text and
// leave the handle usable, and a handle never leaves its descriptor open.
#include "vobex/vobex_handle.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "vobex/vobex.h"
#include "vobex_test_support.h"

namespace {

using vobex_io::handle;
using vobex_io::range;

// Group G of two dimensions and three elements of two values per cell.
void define(handle& file) {
  file.define_element("I", VOBEX_TYPE_INTEGER, 4, {2});
  file.define_element("R", VOBEX_TYPE_REAL, 4, {2});
  file.define_element("T", VOBEX_TYPE_TEXT, 6, {2});
  file.define_cell("C", {"I", "R", "T"});
  file.define_group("G", "C", {0});
}

TEST(VobexHandle, WritesReadBackCellByCellWithTextsTrimmed) {
  vobex_test::TempDir dir;
  const std::string path = dir.file("a.vbx");
  {
    handle file = handle::create(path);
    define(file);
    file.put_attribute("G", "N", 3);
    // Three cells of two values: integers and texts vary the value fastest.
    const std::vector<int> ints = {11, 12, 21, 22, 31, 32};
    file.put("G", "I", range::cells(1, 3), ints.data());
    file.put_texts("G", "T", range::cells(1, 3).then(2), 6, {"a", "b b", "", "cc", "dddddd", "e"});
    // A text that ends in NULs, as other writers leave them.
    const std::string raw("x\0\0   y     ", 12);
    file.put("G", "T", range::cells(3, 3), raw.data());
    file.close();
  }
  const handle file = handle::open_read(path);
  EXPECT_TRUE(file.has_group("G"));
  EXPECT_FALSE(file.has_group("H"));
  EXPECT_EQ(file.max_cell("G"), 3);
  EXPECT_EQ(file.int_attribute("G", "N"), 3);
  const vobex_io::element_info info = file.element("T");
  EXPECT_EQ(info.type, "CHARACTE");
  EXPECT_EQ(info.width, 6);
  EXPECT_EQ(info.values, 2);
  EXPECT_EQ(file.ints("G", "I", 3, 2), (std::vector<int>{11, 12, 21, 22, 31, 32}));
  EXPECT_EQ(file.ints("G", "I", 0, 2), std::vector<int>{});
  EXPECT_EQ(file.texts("G", "T", 3, 2), (std::vector<std::string>{"a", "b b", "", "cc", "x", "y"}));
  EXPECT_EQ(file.reals("G", "R", 2, 2), std::vector<float>(4, 0.0F));
}

TEST(VobexHandle, FailuresNameTheFileAndTheActionAndLeaveTheHandleUsable) {
  vobex_test::TempDir dir;
  const std::string path = dir.file("a.vbx");
  try {
    handle::open_read(path);
    ADD_FAILURE() << "opened";
  } catch (const vobex_io::error& failed) {
    EXPECT_EQ(failed.code(), VOBEX_E_IO);
    EXPECT_EQ(std::string(failed.what()).rfind(path + ": opening the file: ", 0), 0U)
        << failed.what();
  }
  {
    handle file = handle::create(path);
    define(file);
    file.close();
  }
  handle file = handle::open_read(path);
  struct refused {
    const char* what;
    int code;
    std::function<void()> call;
  };
  const refused cases[] = {
      {"unknown group", VOBEX_E_NOT_FOUND, [&] { file.max_cell("H"); }},
      {"read past the cells written", VOBEX_E_RANGE, [&] { file.ints("G", "I", 1, 2); }},
      {"negative cells", VOBEX_E_RANGE, [&] { file.texts("G", "T", -1); }},
      {"no values", VOBEX_E_RANGE, [&] { file.reals("G", "R", 1, 0); }},
      // Refused before anything is allocated for it.
      {"more than one call addresses", VOBEX_E_RANGE, [&] { file.ints("G", "I", INT_MAX, 2); }},
      {"write through a read-only handle", VOBEX_E_READ_ONLY,
       [&] { file.put_attribute("G", "N", 1); }},
  };
  for (const refused& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const vobex_io::error& failed) {
      EXPECT_EQ(failed.code(), c.code) << c.what << ": " << failed.what();
      EXPECT_EQ(std::string(failed.what()).rfind(path + ": ", 0), 0U) << failed.what();
    }
    EXPECT_EQ(file.max_cell("G"), 0) << "after " << c.what;
  }
  EXPECT_THROW(range::cells(1, 1).then(1).then(1).then(1).then(1).then(1), std::logic_error);
}

TEST(VobexHandle, TextsWiderThanTheirWidthAreRefusedBeforeTheWrite) {
  vobex_test::TempDir dir;
  handle file = handle::create(dir.file("a.vbx"));
  define(file);
  EXPECT_THROW(file.put_texts("G", "T", range::cells(1, 1), 6, {"ok", "seven77"}),
               std::length_error);
  EXPECT_EQ(file.max_cell("G"), 0);
  file.put_texts("G", "T", range::cells(1, 1), 6, {"ok", "six666"});
  EXPECT_EQ(file.texts("G", "T", 1, 2), (std::vector<std::string>{"ok", "six666"}));
}

// A file open in this process cannot be created anew: the create after each
// handle is gone shows that the handle released its descriptor.
TEST(VobexHandle, EveryWayOutReleasesTheDescriptor) {
  vobex_test::TempDir dir;
  const std::string path = dir.file("a.vbx");
  int fd = 0;
  { handle file = handle::create(path); }
  ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
  ASSERT_VOBEX(vobex_close(&fd));
  {
    handle moved = handle::open_update(path);
    handle file(std::move(moved));
    define(file);
  }
  ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
  ASSERT_VOBEX(vobex_close(&fd));
  try {
    handle file = handle::open_read(path);
    file.max_cell("none");
  } catch (const vobex_io::error&) {
  }
  ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
  ASSERT_VOBEX(vobex_close(&fd));
}

}  // namespace
