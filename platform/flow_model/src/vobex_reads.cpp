/*
 * Wraps a file library descriptor in read_only_file: the constructor opens it, the destructor
 * closes it, and each failing call throws a flow_error carrying the library's last error text.
 * inquire supplies an element's type, width and values per cell. Reads fetch cells 1 to count in
 * one call into a buffer sized by room_of, and texts are split into fixed-width cells and trimmed.
 */
#include "vobex_reads.h"

#include <vobex/vobex.h>

#include <limits>

#include "flow_model/flow_case.h"

namespace flow_model {

namespace {

std::string last_error() {
  std::string text(VOBEX_ERROR_LEN, '\0');
  vobex_error(0, text.data());
  // The buffer starts as all NULs and is cut at the first NUL the library leaves.
  text.resize(text.find('\0'));
  return text;
}

std::string trimmed(const char* text, int width) {
  std::string out(text, static_cast<std::size_t>(width));
  // The two-character string holds both a blank and a NUL; a bare literal would stop at the NUL.
  // "AB \0\0" with width 5 gives "AB", and an all-blank cell gives an empty string.
  const std::size_t end = out.find_last_not_of(std::string(" \0", 2));
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

// Room in bytes of count cells of values each, refused before it overflows.
int room_of(int count, int values, int width) {
  // The product is formed in long long: 100000 cells of 1000 values at width 80 give 8e9, which is
  // refused rather than wrapped.
  const long long room = static_cast<long long>(count) * values * width;
  // A count of 0 is allowed (room 0), but fewer than one value per cell is refused.
  if (count < 0 || values < 1 || room > std::numeric_limits<int>::max()) {
    throw flow_error("Too many values to read: " + std::to_string(room));
  }
  return static_cast<int>(room);
}

}  // namespace

read_only_file::read_only_file(const std::string& path) : path_(path) {
  if (vobex_open(&fd_, path.c_str(), path.c_str(), ' ', 'r') != VOBEX_OK) {
    throw flow_error("Cannot open " + path + ": " + last_error());
  }
}

read_only_file::~read_only_file() {
  vobex_close(&fd_);
}

void read_only_file::fail(const std::string& what) const {
  throw flow_error(path_ + ": " + what + ": " + last_error());
}

bool read_only_file::has_group(const std::string& group) const {
  char cell[VOBEX_NAME_LEN + 1];
  int ndims = 0;
  // Only the return code matters; the group's cell name and dimensions are discarded.
  return vobex_inquire_group(&fd_, group.c_str(), cell, &ndims, nullptr, nullptr) == VOBEX_OK;
}

int read_only_file::cells(const std::string& group) const {
  int count = 0;
  if (vobex_max_cell_index(&fd_, group.c_str(), &count) != VOBEX_OK) {
    fail(group);
  }
  return count;
}

int read_only_file::int_attribute(const std::string& group, const std::string& attribute) const {
  int value = 0;
  if (vobex_get_int_attribute(&fd_, group.c_str(), attribute.c_str(), &value) != VOBEX_OK) {
    fail(group + "/" + attribute);
  }
  return value;
}

read_only_file::element_info read_only_file::inquire(const std::string& element) const {
  char type[9] = {};
  int dims[VOBEX_MAX_DIMS] = {};
  int ndims = VOBEX_MAX_DIMS;
  element_info info;
  if (vobex_inquire_element(&fd_, element.c_str(), type, &info.width, nullptr, nullptr, nullptr,
                            &ndims, dims) != VOBEX_OK) {
    fail(element);
  }
  info.type = type;
  // Values per cell are the product of the dimensions; with no dimensions this stays 1.
  for (int d = 0; d < ndims && d < VOBEX_MAX_DIMS; ++d) {
    info.values *= dims[d];
  }
  return info;
}

int read_only_file::value_count(const std::string& element) const {
  return inquire(element).values;
}

bool read_only_file::is_integer(const std::string& element) const {
  return inquire(element).type == "INTEGER";
}

void read_only_file::read(const std::string& group, const std::string& element, int count, int room,
                          void* buffer) const {
  // Cells 1 to count; the values of each cell come whole and contiguous.
  const int index[15] = {1, count, 1};
  if (vobex_get_elements(&fd_, group.c_str(), element.c_str(), index, nullptr, &room, buffer) !=
      VOBEX_OK) {
    fail(group + "/" + element);
  }
}

std::vector<std::string> read_only_file::texts(const std::string& group, const std::string& element,
                                               int count, int values) const {
  const int width = inquire(element).width;
  const int room = room_of(count, values, width);
  std::vector<std::string> out;
  // room_of runs first, so a bad value count throws even for zero cells; zero cells then return
  // empty without a read.
  if (count == 0) {
    return out;
  }
  std::string buffer(static_cast<std::size_t>(room), ' ');
  read(group, element, count, room, buffer.data());
  out.reserve(static_cast<std::size_t>(count) * values);
  for (int i = 0; i < count * values; ++i) {
    // Cell i starts i * width bytes into the buffer.
    out.push_back(trimmed(buffer.data() + static_cast<std::size_t>(i) * width, width));
  }
  return out;
}

std::vector<float> read_only_file::reals(const std::string& group, const std::string& element,
                                         int count, int values) const {
  // Four bytes per value, so room / 4 equals count * values elements; with count 0 the vector is
  // empty and nothing is read.
  std::vector<float> out(static_cast<std::size_t>(room_of(count, values, 4) / 4));
  if (count > 0) {
    read(group, element, count, room_of(count, values, 4), out.data());
  }
  return out;
}

std::vector<int> read_only_file::ints(const std::string& group, const std::string& element,
                                      int count, int values) const {
  std::vector<int> out(static_cast<std::size_t>(room_of(count, values, 4) / 4));
  if (count > 0) {
    read(group, element, count, room_of(count, values, 4), out.data());
  }
  return out;
}

}  // namespace flow_model
