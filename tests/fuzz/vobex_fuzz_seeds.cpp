// Writes a few small valid files into the directory given, as starting points
// for the file reader's fuzz target.
#include <cstdio>
#include <string>

#include "vobex/vobex.h"

namespace {

// Passed unchanged as the order argument of every vobex_put_elements call below.
const int kOrder[5] = {1, 2, 3, 4, 5};

// On a nonzero code, fetches the library's error text into a fixed buffer and prints it; returning
// the test lets callers chain steps with &&.
bool ok(int rc) {
  if (rc != 0) {
    char text[VOBEX_ERROR_LEN];
    vobex_error(0, text);
    std::fprintf(stderr, "vobex_fuzz_seeds: %s\n", text);
  }
  return rc == 0;
}

bool empty_file(const std::string& path) {
  int fd = 0;
  // Short-circuit: close runs only after a successful create.
  return ok(vobex_create(&fd, path.c_str())) && ok(vobex_close(&fd));
}

// Numbers, texts, a multi-valued element, attributes, one and two dimensions.
bool mixed_file(const std::string& path) {
  int fd = 0, variable = 0, grid[2] = {0, 3}, three = 3, n = 2;
  // Index arrays hold start, end, step triples padded with zeros to 15: one covers rows 1 to 2,
  // and cell the single slot at row 2, column 3.
  int one[15] = {1, 2, 1}, cell[15] = {2, 2, 1, 3, 3, 1};
  int ints[2] = {7, -8};
  // Two rows of three Levels values each.
  float reals[6] = {1.5f, 2, 3, 4, 5, 6};
  const char* elements[] = {"Count", "Levels", "Key", "  "};
  // The chain stops at the first failing step; Key's two 8-wide texts go in as one 16-character
  // string.
  return ok(vobex_create(&fd, path.c_str())) &&
         ok(vobex_define_element(&fd, "Count", VOBEX_TYPE_INTEGER, 0, 0, nullptr, "Number", "-",
                                 "a count")) &&
         ok(vobex_define_element(&fd, "Levels", VOBEX_TYPE_REAL, 0, 1, &three, "Length", "m",
                                 nullptr)) &&
         ok(vobex_define_element(&fd, "Key", VOBEX_TYPE_TEXT, 8, 0, nullptr, nullptr, nullptr,
                                 nullptr)) &&
         ok(vobex_define_element(&fd, "  ", VOBEX_TYPE_TEXT, 3, 0, nullptr, nullptr, nullptr,
                                 nullptr)) &&
         ok(vobex_define_cell(&fd, "ROW", 4, elements)) &&
         ok(vobex_define_group(&fd, "LIST", "ROW", 1, &variable)) &&
         ok(vobex_define_group(&fd, "GRID", "ROW", 2, grid)) &&
         ok(vobex_put_int_attribute(&fd, "LIST", "N_rows", &n)) &&
         ok(vobex_put_int_attribute(&fd, "GRID", "N_cols", &three)) &&
         ok(vobex_put_elements(&fd, "LIST", "Count", one, kOrder, ints)) &&
         ok(vobex_put_elements(&fd, "LIST", "Levels", one, kOrder, reals)) &&
         ok(vobex_put_elements(&fd, "LIST", "Key", one, kOrder, "N0000001N0000002")) &&
         ok(vobex_put_elements(&fd, "GRID", "  ", cell, kOrder, "1.0")) && ok(vobex_close(&fd));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vobex_fuzz_seeds DIRECTORY\n");
    return 2;
  }
  std::string dir = argv[1];
  // mixed_file runs only if empty_file succeeded; the exit code is 1 on any failure and 2 on bad
  // usage.
  return empty_file(dir + "/empty.vbx") && mixed_file(dir + "/mixed.vbx") ? 0 : 1;
}
