// vobex-dump prints a file in a stable text form and fails plainly on a bad one.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "vobex_test_support.h"

namespace vobex_test {
namespace {

// status is the tool's exit code, or -1 when it did not exit normally; out holds its stdout and
// stderr together.
struct DumpRun {
  int status;
  std::string out;
};

DumpRun dump(const std::string& arguments) {
  // The 2>&1 sends error messages into the same pipe, so tests compare them in out.
  std::string command = std::string(TARNO_TOOLS_DIR) + "vobex-dump " + arguments + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) {
    out.append(buffer, n);
  }
  // pclose gives the wait status of the shell, which WIFEXITED and WEXITSTATUS turn into an exit
  // code.
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(VobexDumpTest, PrintsGroupsAttributesDefinitionsAndValues) {
  TempDir dir;
  std::string path = dir.file("dump.vbx");
  // ONE is defined with size 0 and, after cells 1 and 2 are written, dumps as "sizes [2]"; TWO has
  // two indices, so its cells print as (i,j).
  int fd = 0, variable = 0, grid[2] = {0, 2}, two = 2, n = 2;
  ASSERT_VOBEX(vobex_create(&fd, path.c_str()));
  ASSERT_VOBEX(
      vobex_define_element(&fd, "Key", VOBEX_TYPE_TEXT, 4, 0, nullptr, "Key", "-", "item key"));
  ASSERT_VOBEX(
      vobex_define_element(&fd, "Pos", VOBEX_TYPE_REAL, 0, 1, &two, "Length", "m", nullptr));
  // A name of two blanks checks that the dump quotes names, so a blank name stays visible.
  ASSERT_VOBEX(vobex_define_element(&fd, "  ", VOBEX_TYPE_INTEGER, 0, 0, nullptr, nullptr, nullptr,
                                    nullptr));
  const char* cell[] = {"Key", "Pos", "  "};
  ASSERT_VOBEX(vobex_define_cell(&fd, "CELL", 3, cell));
  ASSERT_VOBEX(vobex_define_group(&fd, "ONE", "CELL", 1, &variable));
  ASSERT_VOBEX(vobex_define_group(&fd, "TWO", "CELL", 2, grid));
  float pos[4] = {1.5f, -2, 0.1f, 4};
  int minus = -4;
  ASSERT_VOBEX(
      vobex_put_elements(&fd, "ONE", "Key", Range{1, 2, 1}.index, kOrder, "a\"\\\x01N002"));
  ASSERT_VOBEX(vobex_put_elements(&fd, "ONE", "Pos", Range{1, 2, 1}.index, kOrder, pos));
  // Ranges 1..1 and 2..2 write -4 into cell (1,2) only; its unwritten Key and Pos dump as four
  // blanks and 0 0, as ONE's unwritten "  " dumps as 0.
  ASSERT_VOBEX(vobex_put_elements(&fd, "TWO", "  ", Range{1, 1, 1, 2, 2, 1}.index, kOrder, &minus));
  ASSERT_VOBEX(vobex_put_int_attribute(&fd, "ONE", "N_items", &n));
  ASSERT_VOBEX(vobex_put_int_attribute(&fd, "ONE", "Other", &minus));
  ASSERT_VOBEX(vobex_close(&fd));

  DumpRun one = dump(path + " ONE");
  EXPECT_EQ(one.status, 0);
  // 0.1f prints as 0.100000001, nine significant digits, enough to read the same float back.
  EXPECT_EQ(
      one.out,
      "group \"ONE\" cell \"CELL\" sizes [2] max_cell_index 2\n"
      "  attribute \"N_items\" = 2\n"
      "  attribute \"Other\" = -4\n"
      "  element \"Key\" CHARACTE width 4 values [] quantity \"Key\" unit \"-\" description \"item "
      "key\"\n"
      "  element \"Pos\" REAL width 4 values [2] quantity \"Length\" unit \"m\" description \"\"\n"
      "  element \"  \" INTEGER width 4 values [] quantity \"\" unit \"\" description \"\"\n"
      "    cell (1)\n"
      "      \"Key\" = \"a\\\"\\\\\\x01\"\n"
      "      \"Pos\" = 1.5 -2\n"
      "      \"  \" = 0\n"
      "    cell (2)\n"
      "      \"Key\" = \"N002\"\n"
      "      \"Pos\" = 0.100000001 4\n"
      "      \"  \" = 0\n");
  DumpRun all = dump(path);
  EXPECT_EQ(all.status, 0);
  // Position 0 means the whole-file dump starts with exactly the single-group text, so ONE,
  // created first, comes first and prints the same.
  EXPECT_EQ(all.out.find(one.out), 0u);  // groups in creation order
  EXPECT_NE(
      all.out.find(
          "    cell (1,2)\n      \"Key\" = \"    \"\n      \"Pos\" = 0 0\n      \"  \" = -4\n"),
      std::string::npos)
      << all.out;
  DumpRun missing = dump(path + " NOPE");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("group \"NOPE\" does not exist"), std::string::npos);
  std::string bad = dir.file("bad.vbx");
  write_bytes(bad, {'n', 'o', 't'});
  DumpRun refused = dump(bad);
  EXPECT_EQ(refused.status, 1);
  // A three-byte file fails with exit status 1 and one line naming the file.
  EXPECT_EQ(refused.out, "vobex-dump: file '" + bad + "' is not a vobex file\n");
}

}  // namespace
}  // namespace vobex_test
