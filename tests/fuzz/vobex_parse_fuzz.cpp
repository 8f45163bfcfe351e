// Feeds arbitrary bytes to the file reader as a file and walks everything it
// accepts: groups, cells, elements, attributes and reads of every element.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vobex/vobex.h"

namespace {

// Caps both the number of values and the number of bytes of one read at 65536.
constexpr uint64_t kMaxRead = uint64_t{1} << 16;  // keep reads of huge fixed sizes cheap
const int kOrder[5] = {1, 2, 3, 4, 5};

// tmpfs: rewriting a file on a disk file system may wait for the disk.
char input_file[] = "/dev/shm/vobex-fuzz-XXXXXX";

// Registered with atexit once the file exists, so the file is unlinked when the process exits.
void remove_input() {
  unlink(input_file);
}

const char* input_path() {
  // The static initializer runs the lambda once per process; mkstemp rewrites the XXXXXX in
  // input_file, which then holds the real path for every later call.
  static bool made = [] {
    int fd = mkstemp(input_file);
    if (fd < 0) {
      // The fallback template is 22 characters, shorter than the 26 of the first, so it fits the
      // same buffer.
      std::snprintf(input_file, sizeof input_file, "%s", "/tmp/vobex-fuzz-XXXXXX");
      fd = mkstemp(input_file);
    }
    if (fd < 0) {
      abort();
    }
    // Only the name is kept; each run reopens the file by path with fopen.
    close(fd);
    atexit(remove_input);
    return true;
  }();
  (void)made;
  return input_file;
}

// Sizes the read as max_index times the group dimensions after the first, times every element
// dimension, times the element size; for example max_index 3, dims {3, 4}, vd {2} and size 8 give
// 24 values and 192 bytes.
void read_element(int fd, const char* group, const char* element, int max_index, const int* dims,
                  int ndims) {
  char type[9];
  int size = 0, vdims = 5, vd[5];
  if (vobex_inquire_element(&fd, element, type, &size, nullptr, nullptr, nullptr, &vdims, vd) !=
      0) {
    return;
  }
  uint64_t values = static_cast<uint64_t>(max_index);
  for (int d = 1; d < ndims; ++d) {
    values *= static_cast<uint64_t>(dims[d]);
  }
  for (int d = 0; d < vdims; ++d) {
    values *= static_cast<uint64_t>(vd[d]);
  }
  uint64_t bytes = values * static_cast<uint64_t>(size);
  // Both are checked because a size of 0 keeps bytes at 0 while values can still be huge.
  if (values > kMaxRead || bytes > kMaxRead) {
    return;
  }
  // The extra byte keeps the buffer non-empty when bytes is 0.
  std::vector<char> buffer(bytes + 1);
  int room = static_cast<int>(buffer.size());
  // The three calls differ only in their index arrays: 1 to max_index, the same with a 2 in the
  // third slot, and max_index as both bounds.
  int whole[15] = {1, max_index, 1};
  vobex_get_elements(&fd, group, element, whole, kOrder, &room, buffer.data());
  int stepped[15] = {1, max_index, 2, 1, 1, 1};
  vobex_get_elements(&fd, group, element, stepped, kOrder, &room, buffer.data());
  int last[15] = {max_index, max_index, 1};
  vobex_get_string_elements(&fd, group, element, last, kOrder, &room, buffer.data());
}

void walk_group(int fd, const char* group, const char* cell) {
  int max_index = 0, ndims = 5, dims[5] = {}, order[5];
  char padded[17];
  if (vobex_max_cell_index(&fd, group, &max_index) != 0 ||
      vobex_inquire_group(&fd, group, padded, &ndims, dims, order) != 0) {
    return;
  }
  int count = 0, value = 0;
  char name[17];
  // Results of the first two attribute calls are not checked; each attribute found by position is
  // looked up again by its returned name.
  vobex_first_int_attribute(&fd, group, name, &value);
  vobex_int_attribute_count(&fd, group, &count);
  for (int a = 0; a < count; ++a) {
    if (vobex_int_attribute_at(&fd, group, a, name, &value) == 0) {
      vobex_get_int_attribute(&fd, group, name, &value);
    }
  }
  // n enters as the capacity of names, 17 bytes per name.
  int n = VOBEX_MAX_CELL_ELEMENTS;
  char names[17 * VOBEX_MAX_CELL_ELEMENTS];
  if (vobex_cell_elements(&fd, cell, &n, names) != 0) {
    return;
  }
  for (int e = 0; e < n; ++e) {
    char element[17];
    if (vobex_cell_element_at(&fd, cell, e, element) == 0) {
      read_element(fd, group, element, max_index, dims, ndims);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = input_path();
  FILE* f = std::fopen(path.c_str(), "wb");
  // A short or failed write would leave a file that differs from the input, so the run stops.
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    abort();
  }
  int fd = 0;
  if (vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r') != 0) {
    char text[VOBEX_ERROR_LEN];
    // Fetches the error text so the failure path of the reader runs as well.
    vobex_error(0, text);
    return 0;
  }
  char group[17], cell[17];
  for (int rc = vobex_first_group(&fd, group, cell); rc == 0;
       rc = vobex_next_group(&fd, group, cell)) {
    walk_group(fd, group, cell);
  }
  if (vobex_close(&fd) != 0) {
    abort();  // closing a read-only descriptor cannot fail
  }
  return 0;
}
