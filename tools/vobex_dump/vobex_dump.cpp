// vobex-dump FILE [GROUP]: prints the groups of a structured file (in creation
// order) with their cells, dimensions, attributes, element definitions and
// values, in a stable text form for people and tests.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vobex/vobex.h"

namespace {

// Prints the groups of a structured file, or only the one named, through the vobex C interface.
// main hands the path to dump, which opens the file read-only, walks the groups and passes each to
// print_group. print_group prints the group's sizes, integer attributes and element definitions,
// then every cell through print_cell. Each library call goes through check, which turns a nonzero
// return into a Failure carrying the library's error text. dump closes the file before rethrowing,
// and main prints the message on stderr and exits with 1.
struct Failure {
  std::string message;
};

std::string last_error() {
  char text[VOBEX_ERROR_LEN];
  // If vobex_error itself fails, a fixed text is used so the unfilled buffer is never read.
  return vobex_error(0, text) == 0 ? text : "unknown error";
}

void check(int rc) {
  if (rc != 0) {
    throw Failure{last_error()};
  }
}

// Double-quoted, with quotes, backslashes and bytes outside printable ASCII escaped.
std::string quoted(const char* data, size_t size) {
  std::string out = "\"";
  for (size_t i = 0; i < size; ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      // Each other byte becomes four characters, so 0x0a prints as \x0a; eight bytes of room hold
      // that plus the terminator.
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

std::string quoted(const std::string& s) {
  return quoted(s.data(), s.size());
}

std::string list(const int* values, int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      out += ' ';
    }
    out += std::to_string(values[i]);
  }
  return out + "]";
}

struct ElementInfo {
  std::string name, type, quantity, unit, description;
  int size = 0, ndims = 0, dims[VOBEX_MAX_DIMS] = {};
  // Starts at 1 so an element with no dimensions counts one value per cell; inquire multiplies in
  // each dimension, so dims [3 4] give 12.
  uint64_t values_per_cell = 1;
};

ElementInfo inquire(int fd, const char* name) {
  ElementInfo e;
  char type[9], quantity[17], unit[17], description[65];
  e.ndims = VOBEX_MAX_DIMS;
  check(vobex_inquire_element(&fd, name, type, &e.size, quantity, unit, description, &e.ndims,
                              e.dims));
  e.name = name;
  e.type = type;
  e.quantity = quantity;
  e.unit = unit;
  e.description = description;
  for (int d = 0; d < e.ndims; ++d) {
    e.values_per_cell *= static_cast<uint64_t>(e.dims[d]);
  }
  return e;
}

std::string value_text(const ElementInfo& e, const char* p) {
  // Text values are size bytes each and are quoted whole, blanks included; every other type is
  // read as a 4-byte value.
  if (e.type == "CHARACTE") {
    return quoted(p, static_cast<size_t>(e.size));
  }
  char text[64];
  if (e.type == "REAL") {
    float f;
    std::memcpy(&f, p, 4);
    // Nine significant digits are enough to print any float so it reads back to the same value.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
  } else {
    int32_t i;
    std::memcpy(&i, p, 4);
    std::snprintf(text, sizeof text, "%d", i);
  }
  return text;
}

// The values of one cell of every element, one line per element.
void print_cell(int fd, const char* group, const std::vector<ElementInfo>& elements, const int* at,
                int ndims) {
  int index[15] = {};
  std::string where;
  for (int d = 0; d < ndims; ++d) {
    // Each dimension takes a first, last and step triple with first equal to last, so only one
    // cell is addressed; at {2,1} gives {2,2,1, 1,1,1}.
    index[3 * d] = index[3 * d + 1] = at[d];
    index[3 * d + 2] = 1;
    if (d > 0) {
      where += ',';
    }
    where += std::to_string(at[d]);
  }
  std::printf("    cell (%s)\n", where.c_str());
  const int order[5] = {1, 2, 3, 4, 5};
  for (const ElementInfo& e : elements) {
    // Room for all of one cell's values: a text element of width 8 with dims [3] needs 24 bytes,
    // and room tells the library that size.
    std::vector<char> buffer(e.values_per_cell * static_cast<uint64_t>(e.size));
    int room = static_cast<int>(buffer.size());
    check(vobex_get_elements(&fd, group, e.name.c_str(), index, order, &room, buffer.data()));
    std::string line;
    for (uint64_t v = 0; v < e.values_per_cell; ++v) {
      line += ' ';
      line += value_text(e, buffer.data() + v * static_cast<uint64_t>(e.size));
    }
    std::printf("      %s =%s\n", quoted(e.name).c_str(), line.c_str());
  }
}

std::vector<ElementInfo> cell_elements(int fd, const char* cell) {
  int count = VOBEX_MAX_CELL_ELEMENTS;
  char names[17 * VOBEX_MAX_CELL_ELEMENTS];
  check(vobex_cell_elements(&fd, cell, &count, names));
  std::vector<ElementInfo> out;
  for (int i = 0; i < count; ++i) {
    char name[17];
    // Names are fetched one at a time by position, up to the count that vobex_cell_elements
    // returned.
    check(vobex_cell_element_at(&fd, cell, i, name));
    out.push_back(inquire(fd, name));
  }
  return out;
}

void print_group(int fd, const char* group, const char* cell) {
  char padded[17];
  int ndims = VOBEX_MAX_DIMS, dims[VOBEX_MAX_DIMS], order[VOBEX_MAX_DIMS], max_index = 0;
  check(vobex_inquire_group(&fd, group, padded, &ndims, dims, order));
  check(vobex_max_cell_index(&fd, group, &max_index));
  std::printf("group %s cell %s sizes %s max_cell_index %d\n",
              quoted(group, std::strlen(group)).c_str(), quoted(cell, std::strlen(cell)).c_str(),
              list(dims, ndims).c_str(), max_index);
  int attributes = 0;
  check(vobex_int_attribute_count(&fd, group, &attributes));
  for (int a = 0; a < attributes; ++a) {
    char name[17];
    int value = 0;
    check(vobex_int_attribute_at(&fd, group, a, name, &value));
    std::printf("  attribute %s = %d\n", quoted(name, std::strlen(name)).c_str(), value);
  }
  std::vector<ElementInfo> elements = cell_elements(fd, cell);
  for (const ElementInfo& e : elements) {
    std::printf("  element %s %s width %d values %s quantity %s unit %s description %s\n",
                quoted(e.name).c_str(), e.type.c_str(), e.size, list(e.dims, e.ndims).c_str(),
                quoted(e.quantity).c_str(), quoted(e.unit).c_str(), quoted(e.description).c_str());
  }
  // Cells in index order, the first dimension varying fastest.
  dims[0] = max_index;
  int at[VOBEX_MAX_DIMS] = {1, 1, 1, 1, 1};
  for (int d = 0; d < ndims; ++d) {
    // A zero-sized dimension, including a first dimension whose max_index is 0, means no cells, so
    // only the group header and definitions are printed.
    if (dims[d] == 0) {
      return;
    }
  }
  for (;;) {
    print_cell(fd, group, elements, at, ndims);
    int d = 0;
    // Steps like an odometer: the first index counts up, and on passing its size it resets to 1
    // and carries; with dims [2 3] the order is (1,1), (2,1), (1,2) and so on through (2,3).
    while (d < ndims && ++at[d] > dims[d]) {
      at[d++] = 1;
    }
    // The carry ran past the last dimension, so every cell has been printed.
    if (d == ndims) {
      return;
    }
  }
}

int dump(const char* path, const char* only) {
  int fd = 0;
  check(vobex_open(&fd, path, path, ' ', 'r'));
  try {
    char group[17], cell[17];
    bool found = false;
    for (int rc = vobex_first_group(&fd, group, cell); rc == 0;
         rc = vobex_next_group(&fd, group, cell)) {
      if (only == nullptr || std::strcmp(only, group) == 0) {
        found = true;
        print_group(fd, group, cell);
      }
    }
    if (only != nullptr && !found) {
      throw Failure{std::string("group \"") + only + "\" does not exist in file '" + path + "'"};
    }
  } catch (...) {
    // The result of this close is ignored so the first error is the one reported; on success the
    // close is checked.
    vobex_close(&fd);
    throw;
  }
  check(vobex_close(&fd));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: vobex-dump FILE [GROUP]\n");
    return 2;
  }
  try {
    int rc = dump(argv[1], argc == 3 ? argv[2] : nullptr);
    // A failed write to stdout (a full disk or a closed pipe) gives exit code 1 rather than a
    // silently cut-short dump.
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "vobex-dump: cannot write the output\n");
      return 1;
    }
    return rc;
  } catch (const Failure& f) {
    // Buffered output is flushed first so it comes before the error message when both streams go
    // to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "vobex-dump: %s\n", f.message.c_str());
    return 1;
  }
}
