/*
 * Wraps the structured file library behind vobex_file. The range members turn (start, stop, step)
 * triples into the library's index array and check steps, widths and buffer sizes before any call.
 * Every library result then goes to check, which throws vobex_durability_exception for a
 * not-durable result and vobex_exception for any other non-zero one. Reads and writes use
 * descriptor_, which open fills and close releases, while open_ records whether an open succeeded
 * and no close has run since. Texts travel as blank-padded cells of fixed width in one flat
 * buffer, built with place_text and split with trim_cell. Two-range reads come back flat and
 * get_grid spreads them into rows in one of two index orders.
 */
#include "file_access/vobex_file.h"

#include <vobex/vobex.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "file_access/path_checks.h"

namespace {

// A name field holds VOBEX_NAME_LEN characters plus a closing NUL; the single-name buffers below
// use this size.
constexpr int kNameField = VOBEX_NAME_LEN + 1;
// The number of names get_element_names gives the library room for in one call.
constexpr int kNameRoom = VOBEX_MAX_CELL_ELEMENTS;
constexpr int kNameListChars = kNameField * kNameRoom;
// Rooms for type texts: get_element_type uses kTypeField, while element_width and
// get_element_value_count use the wider kWideTypeField.
constexpr int kTypeField = 9;
constexpr int kWideTypeField = 17;
// Room for the element description, which inquire_element receives and then drops.
constexpr int kDescriptionField = 65;
// Passed as the order argument of every element put and get.
constexpr int kOrder[VOBEX_MAX_DIMS] = {1, 2, 3, 4, 5};

// One index triple, with start and stop both included and stepped by step; for example (1, 10, 3)
// addresses 1, 4, 7 and 10.
struct range {
  int start;
  int stop;
  int step;
};

using index_array = std::array<int, 3 * VOBEX_MAX_DIMS>;

std::string range_text(const range& r) {
  return "(" + std::to_string(r.start) + ", " + std::to_string(r.stop) + ", " +
         std::to_string(r.step) + ")";
}

// A step below 1 would divide by zero (or walk backwards) in the cell count.
void check_step(const char* member, const range& r) {
  if (r.step < 1) {
    throw vobex_exception(std::string(member) + ": invalid range step " + std::to_string(r.step) +
                          " in " + range_text(r));
  }
}

// Number of indexes of a triple; zero or negative for an empty range. Wide, so
// that extreme bounds cannot overflow.
int64_t cell_count(const range& r) {
  // Example: (1, 10, 3) gives 9 / 3 + 1 = 4, and (5, 1, 1) gives -4 / 1 + 1 = -3, an empty range.
  return (static_cast<int64_t>(r.stop) - r.start) / r.step + 1;
}

// Clamps a cell count so that an empty range counts as zero cells in a product, not as a negative
// number.
int64_t at_least_zero(int64_t n) {
  return n > 0 ? n : 0;
}

// Only the first triple, or the first two, of the index array is filled; the remaining entries
// stay zero.
index_array index_of(const range& r1) {
  return {r1.start, r1.stop, r1.step};
}

index_array index_of(const range& r1, const range& r2) {
  return {r1.start, r1.stop, r1.step, r2.start, r2.stop, r2.step};
}

// The library takes its room as a 32-bit count of bytes.
int to_room(const char* member, int64_t bytes) {
  if (bytes > INT_MAX) {
    throw vobex_exception(std::string(member) + ": range too large");
  }
  return static_cast<int>(bytes);
}

// Every buffer-size refusal shares this text, prefixed with the member that made it.
void too_small(const char* member) {
  throw vobex_exception(std::string(member) + ": resarray is too small");
}

// A width of 0 passes this check; get_string_block and the one-range string members then look the
// width up from the element.
void check_width(const char* member, int width) {
  if (width < 0) {
    throw vobex_exception(std::string(member) + ": invalid width " + std::to_string(width));
  }
}

// The library reads every addressed value from the caller's buffer without a
// length: fewer values than addressed cells would be read past its end.
void check_value_count(const char* member, size_t values, int64_t cells) {
  if (static_cast<int64_t>(values) < cells) {
    throw vobex_exception(std::string(member) + ": too few values for the range (" +
                          std::to_string(values) + " for " + std::to_string(cells) + " cells)");
  }
}

// R >= n rows and a first row of C >= m values; every row the range reaches
// must hold m values too, or the fill would run past it.
template <typename T>
void check_grid(const char* member, const std::vector<std::vector<T>>& out, int64_t n, int64_t m) {
  // Example: n = 2 and m = 3 need at least two rows, and each of those two rows must hold at least
  // three values.
  int64_t rows = static_cast<int64_t>(out.size());
  int64_t columns = out.empty() ? 0 : static_cast<int64_t>(out.front().size());
  if (rows < n || columns < m) {
    too_small(member);
  }
  for (int64_t j = 0; j < n; ++j) {
    if (static_cast<int64_t>(out[j].size()) < m) {
      too_small(member);
    }
  }
}

// Reads at most room characters, so a text the library left without a closing NUL still ends
// inside the buffer.
std::string bounded_text(const char* text, size_t room) {
  return std::string(text, strnlen(text, room));
}

// Trailing blanks and NULs are padding; leading and inner blanks stay.
std::string trim_cell(const char* cell, int width) {
  // Example: a cell "AB C " of width 5 becomes "AB C", and a cell that is all blanks or NULs
  // becomes empty.
  int length = width;
  while (length > 0 && (cell[length - 1] == ' ' || cell[length - 1] == '\0')) {
    --length;
  }
  return std::string(cell, length);
}

// A text longer than its cell is refused, never cut; both callers run this over all texts before
// any buffer is built.
void check_text_fits(const std::string& text, int width) {
  if (text.size() > static_cast<size_t>(width)) {
    throw std::runtime_error("write_string_elements(): error during strncpy_s");
  }
}

// Copies text left-justified into a blank-filled cell of width characters.
void place_text(std::vector<char>& flat, size_t cell, int width, const std::string& text) {
  std::memcpy(flat.data() + cell * width, text.data(), text.size());
}

// Example: 3 cells of width 4 give 12 blanks and one closing NUL, 13 bytes in all; the NUL ends
// the whole buffer, not each cell.
std::vector<char> blank_buffer(int64_t cells, int width) {
  std::vector<char> flat(static_cast<size_t>(cells * width + 1), ' ');
  flat.back() = '\0';
  return flat;
}

// Writes one range of numbers. An empty range with no values passes the count check, and spare
// gives the library a valid pointer in place of an empty vector's data.
template <typename T>
int put_values(const int* fd, const char* member, const std::string& group,
               const std::string& element, const range& r, const std::vector<T>& values) {
  check_step(member, r);
  check_value_count(member, values.size(), cell_count(r));
  index_array index = index_of(r);
  T spare{};
  return vobex_put_elements(fd, group.c_str(), element.c_str(), index.data(), kOrder,
                            values.empty() ? &spare : values.data());
}

// Reads one range into out, which must already have a slot for every addressed cell; the byte room
// told to the library is out.size() values, not the cell count.
template <typename T>
int get_values(const int* fd, const char* member, const std::string& group,
               const std::string& element, const range& r, std::vector<T>& out) {
  check_step(member, r);
  if (static_cast<int64_t>(out.size()) < cell_count(r)) {
    too_small(member);
  }
  int room = to_room(member, static_cast<int64_t>(out.size()) * static_cast<int64_t>(sizeof(T)));
  index_array index = index_of(r);
  T spare{};
  return vobex_get_elements(fd, group.c_str(), element.c_str(), index.data(), kOrder, &room,
                            out.empty() ? &spare : out.data());
}

// How get_grid spreads the flat result: first_fastest treats the first range's index as the one
// varying fastest, last_fastest treats the second range's that way.
enum class fill_order { first_fastest, last_fastest };

// The library is asked for exactly the range's n x m values, so a result larger
// than the range gets every value in its own slot and nothing else is touched.
template <typename T>
int get_grid(const int* fd, const char* member, const std::string& group,
             const std::string& element, const range& r1, const range& r2, fill_order order,
             std::vector<std::vector<T>>& out) {
  check_step(member, r1);
  check_step(member, r2);
  int64_t n = cell_count(r1);
  int64_t m = cell_count(r2);
  check_grid(member, out, n, m);
  // Clamped only after check_grid, so an empty range reads and fills nothing.
  n = at_least_zero(n);
  m = at_least_zero(m);
  int room = to_room(member, n * m * static_cast<int64_t>(sizeof(T)));
  // One slot more than the range needs, so the buffer is never empty, even when the range is.
  std::vector<T> flat(static_cast<size_t>(n * m) + 1, T{});
  index_array index = index_of(r1, r2);
  int result = vobex_get_elements(fd, group.c_str(), element.c_str(), index.data(), kOrder, &room,
                                  flat.data());
  if (result != 0) {
    return result;
  }
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t i = 0; i < m; ++i) {
      // Example with n = 2 and m = 3: out[0][1] is flat[1 * 2 + 0] = flat[2] when first_fastest,
      // and flat[0 * 3 + 1] = flat[1] when last_fastest.
      out[j][i] = order == fill_order::first_fastest ? flat[i * n + j] : flat[j * m + i];
    }
  }
  return 0;
}

}  // namespace

vobex_file::vobex_file() = default;

vobex_file::vobex_file(const std::string& name) : file_name_(name) {}

// A move is made as a copy, through the copy constructor.
vobex_file::vobex_file(vobex_file&& other) : vobex_file(static_cast<const vobex_file&>(other)) {}

// Likewise made as a copy assignment.
vobex_file& vobex_file::operator=(vobex_file&& other) {
  return *this = static_cast<const vobex_file&>(other);
}

void vobex_file::set_file(const std::string& name) {
  file_name_ = name;
}

std::string vobex_file::get_filename() const {
  return file_name_;
}

bool vobex_file::is_open() const {
  return open_;
}

// The exception is built from this object, so its text carries this file's name and the library's
// last error.
void vobex_file::check(int result) const {
  if (result == VOBEX_E_NOT_DURABLE) {
    throw vobex_durability_exception(this);
  }
  if (result != 0) {
    throw vobex_exception(this);
  }
}

// Opening without a mode uses 'u'.
int vobex_file::open() {
  return open('u');
}

int vobex_file::open(char mode) {
  // Cleared first, so a refused or failed open leaves the file marked as not open.
  open_ = false;
  if (mode != 'c' && mode != 'r' && mode != 'u') {
    throw tarno_text_exception("Invalid access modified argument");
  }
  // The library takes the name as a C string: a NUL would cut it to another path.
  if (file_name_.find('\0') != std::string::npos) {
    throw vobex_exception("Error: the file name contains a NUL character: " +
                          path_checks::visible_nul(file_name_));
  }
  // A missing file is refused here with its name before the library is called; file_exists throws
  // for a path it cannot look up.
  if (!file_exists(file_name_)) {
    throw vobex_exception("Error: " + file_name_ + " does not exist");
  }
  // A failed open keeps the previous descriptor.
  int descriptor = descriptor_;
  check(vobex_open(&descriptor, file_name_.c_str(), file_name_.c_str(), ' ', mode));
  descriptor_ = descriptor;
  open_ = true;
  return 0;
}

int vobex_file::close() {
  const int result = vobex_close(&descriptor_);
  // Not durable, but written and released: the file is closed.
  if (result == VOBEX_E_NOT_DURABLE) {
    open_ = false;
  }
  // On any other failure check throws and open_ keeps its value; only a success reaches the line
  // below.
  check(result);
  open_ = false;
  return 0;
}

// A file not open has nothing to flush, so no library call is made.
void vobex_file::flush() {
  if (!open_) {
    return;
  }
  // Definitions are flushed before data; if the first flush fails, the data flush is not tried.
  check(vobex_flush_definitions(&descriptor_));
  check(vobex_flush_data(&descriptor_));
}

// Static: reads the library's process-wide last error. A failure of that query becomes a message
// carrying its return code, not an exception.
std::string vobex_file::get_last_error() {
  char text[VOBEX_ERROR_LEN] = {};
  int result = vobex_error(0, text);
  if (result != 0) {
    return "Error during vobex_error()! return code: " + std::to_string(result);
  }
  return bounded_text(text, sizeof text);
}

// The int and float one-range writes share put_values, so both check the step and the value count
// before the library reads any value.
void vobex_file::write_int_elements(std::string group, std::string element, int start, int stop,
                                    int step, std::vector<int> values) {
  check(
      put_values(&descriptor_, "write_int_elements", group, element, {start, stop, step}, values));
}

void vobex_file::write_float_elements(std::string group, std::string element, int start, int stop,
                                      int step, std::vector<float> values) {
  check(put_values(&descriptor_, "write_float_elements", group, element, {start, stop, step},
                   values));
}

// Rows are joined in order into one flat buffer, and only their total is checked against the n x m
// cells (an empty range counts as zero). Example: ranges of 2 and 3 cells need at least 6 values.
void vobex_file::write_float_elements(std::string group, std::string element, int start1, int stop1,
                                      int step1, int start2, int stop2, int step2,
                                      std::vector<std::vector<float>> rows) {
  const char* member = "write_float_elements";
  range r1{start1, stop1, step1};
  range r2{start2, stop2, step2};
  check_step(member, r1);
  check_step(member, r2);
  std::vector<float> flat;
  for (const std::vector<float>& row : rows) {
    flat.insert(flat.end(), row.begin(), row.end());
  }
  check_value_count(member, flat.size(),
                    at_least_zero(cell_count(r1)) * at_least_zero(cell_count(r2)));
  index_array index = index_of(r1, r2);
  float spare = 0;
  check(vobex_put_elements(&descriptor_, group.c_str(), element.c_str(), index.data(), kOrder,
                           flat.empty() ? &spare : flat.data()));
}

// A text element's width is the byte size the library reports for it.
int vobex_file::element_width(const std::string& element) {
  char type[kWideTypeField] = {};
  return inquire_element(element, type);
}

// type: room for the type text; the byte size is the result. values, when
// given, takes the number of values per cell (1 without value dimensions).
int vobex_file::inquire_element(const std::string& element, char* type, int64_t* values) {
  int byte_size = 0;
  char quantity[kNameField] = {};
  char unit[kNameField] = {};
  char description[kDescriptionField] = {};
  // ndims goes in as the room of dims and comes back as the dimension count; the loop below clamps
  // it to VOBEX_MAX_DIMS.
  int ndims = VOBEX_MAX_DIMS;
  int dims[VOBEX_MAX_DIMS] = {};
  check(vobex_inquire_element(&descriptor_, element.c_str(), type, &byte_size, quantity, unit,
                              description, &ndims, dims));
  // Example: dims {2, 3} give 6 values per cell, and no dimensions give 1.
  if (values != nullptr) {
    *values = 1;
    for (int i = 0; i < std::min(ndims, VOBEX_MAX_DIMS); ++i) {
      *values *= dims[i];
    }
  }
  return byte_size;
}

// One-range text write: each text is placed left-justified in a blank-padded cell of width
// characters, and a width of 0 takes the element's byte size from the file.
void vobex_file::write_string_elements(std::string group, std::string element, int start, int stop,
                                       int step, int width, std::vector<std::string> values) {
  const char* member = "write_string_elements";
  range r{start, stop, step};
  check_step(member, r);
  check_width(member, width);
  check_value_count(member, values.size(), cell_count(r));
  // Looked up only after the count check, so too few values fail before any library call.
  if (width == 0) {
    width = element_width(element);
    check_width(member, width);
  }
  for (const std::string& text : values) {
    check_text_fits(text, width);
  }
  // Called only for its check: a buffer larger than the library's 32-bit room is refused; the
  // returned value is not used.
  to_room(member, static_cast<int64_t>(values.size()) * width + 1);
  std::vector<char> flat = blank_buffer(static_cast<int64_t>(values.size()), width);
  for (size_t i = 0; i < values.size(); ++i) {
    place_text(flat, i, width, values[i]);
  }
  index_array index = index_of(r);
  check(vobex_put_elements(&descriptor_, group.c_str(), element.c_str(), index.data(), kOrder,
                           flat.data()));
}

void vobex_file::write_string_elements(std::string group, std::string element, int start1,
                                       int stop1, int step1, int start2, int stop2, int step2,
                                       int width, std::vector<std::vector<std::string>> rows) {
  const char* member = "write_string_elements";
  range r1{start1, stop1, step1};
  range r2{start2, stop2, step2};
  check_step(member, r1);
  check_step(member, r2);
  // No lookup in this form; a width of 0 would hand the library a buffer of
  // one character for the whole range.
  if (width < 1) {
    throw vobex_exception(std::string(member) + ": invalid width " + std::to_string(width));
  }
  // Every row must have the first row's length; cell j * columns + i holds rows[j][i], filled row
  // after row.
  size_t columns = rows.empty() ? 0 : rows.front().size();
  for (const std::vector<std::string>& row : rows) {
    if (row.size() != columns) {
      throw vobex_exception(std::string(member) + ": rows of unequal length");
    }
    for (const std::string& text : row) {
      check_text_fits(text, width);
    }
  }
  // Example: 2 rows of 3 texts make 6 cells, and with width 8 the buffer is 6 * 8 + 1 = 49 bytes.
  int64_t cells = static_cast<int64_t>(rows.size() * columns);
  check_value_count(member, rows.size() * columns,
                    at_least_zero(cell_count(r1)) * at_least_zero(cell_count(r2)));
  to_room(member, cells * width + 1);
  std::vector<char> flat = blank_buffer(cells, width);
  for (size_t j = 0; j < rows.size(); ++j) {
    for (size_t i = 0; i < columns; ++i) {
      place_text(flat, j * columns + i, width, rows[j][i]);
    }
  }
  index_array index = index_of(r1, r2);
  check(vobex_put_elements(&descriptor_, group.c_str(), element.c_str(), index.data(), kOrder,
                           flat.data()));
}

// One-range reads go through get_values, so out must already hold a slot for every addressed cell.
void vobex_file::get_int_element(std::string group, std::string element, int start, int stop,
                                 int step, std::vector<int>& out) {
  check(get_values(&descriptor_, "get_int_element", group, element, {start, stop, step}, out));
}

void vobex_file::get_float_element(std::string group, std::string element, int start, int stop,
                                   int step, std::vector<float>& out) {
  check(get_values(&descriptor_, "get_float_element", group, element, {start, stop, step}, out));
}

// The int grid is spread with the second range's index varying fastest; the float grid form below
// uses the first range's.
void vobex_file::get_int_element(std::string group, std::string element, int start1, int stop1,
                                 int step1, int start2, int stop2, int step2,
                                 std::vector<std::vector<int>>& out) {
  check(get_grid(&descriptor_, "get_int_element", group, element, {start1, stop1, step1},
                 {start2, stop2, step2}, fill_order::last_fastest, out));
}

void vobex_file::get_float_element(std::string group, std::string element, int start1, int stop1,
                                   int step1, int start2, int stop2, int step2,
                                   std::vector<std::vector<float>>& out) {
  check(get_grid(&descriptor_, "get_float_element", group, element, {start1, stop1, step1},
                 {start2, stop2, step2}, fill_order::first_fastest, out));
}

// Flat two-range read: out keeps the library's own order and is not spread into rows.
void vobex_file::get_float_element(std::string group, std::string element, int start1, int stop1,
                                   int step1, int start2, int stop2, int step2,
                                   std::vector<float>& out) {
  const char* member = "get_float_element";
  range r1{start1, stop1, step1};
  range r2{start2, stop2, step2};
  check_step(member, r1);
  check_step(member, r2);
  // Example: ranges of 4 and 5 cells need out to hold at least 20 floats; an empty range needs
  // none.
  const int64_t values = at_least_zero(cell_count(r1)) * at_least_zero(cell_count(r2));
  if (static_cast<int64_t>(out.size()) < values) {
    too_small(member);
  }
  // Asked for exactly the range's values, so nothing beyond them is touched.
  int room = to_room(member, values * static_cast<int64_t>(sizeof(float)));
  index_array index = index_of(r1, r2);
  float spare = 0.0F;
  check(vobex_get_elements(&descriptor_, group.c_str(), element.c_str(), index.data(), kOrder,
                           &room, out.empty() ? &spare : out.data()));
}

// Text cells come back width characters apart in one flat buffer and are trimmed one by one into
// out.
void vobex_file::get_string_element(std::string group, std::string element, int start, int stop,
                                    int step, int width, std::vector<std::string>& out) {
  const char* member = "get_string_element";
  range r{start, stop, step};
  check_step(member, r);
  check_width(member, width);
  if (static_cast<int64_t>(out.size()) < cell_count(r)) {
    too_small(member);
  }
  if (width == 0) {
    width = element_width(element);
    check_width(member, width);
  }
  // The room covers every slot of out, not only the range, plus one closing byte.
  int room = to_room(member, static_cast<int64_t>(width) * static_cast<int64_t>(out.size()) + 1);
  std::vector<char> flat(static_cast<size_t>(room), '\0');
  index_array index = index_of(r);
  check(vobex_get_string_elements(&descriptor_, group.c_str(), element.c_str(), index.data(),
                                  kOrder, &room, flat.data()));
  // Every slot of out is rewritten, so a slot whose bytes the library left as NULs becomes an
  // empty text.
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = trim_cell(flat.data() + i * width, width);
  }
}

// Like the one-range text read, but hands back the raw cells: flat ends as count cells of the
// returned width each, untrimmed and with no closing NUL.
int vobex_file::get_string_block(std::string group, std::string element, int start, int stop,
                                 int step, int width, std::size_t count, std::vector<char>& flat) {
  const char* member = "get_string_block";
  range r{start, stop, step};
  check_step(member, r);
  check_width(member, width);
  if (static_cast<int64_t>(count) < cell_count(r)) {
    too_small(member);
  }
  if (width == 0) {
    width = element_width(element);
    check_width(member, width);
  }
  int room = to_room(member, static_cast<int64_t>(width) * static_cast<int64_t>(count) + 1);
  // Slots the library leaves alone read as empty texts, as in the string form.
  flat.assign(static_cast<size_t>(room), '\0');
  index_array index = index_of(r);
  check(vobex_get_string_elements(&descriptor_, group.c_str(), element.c_str(), index.data(),
                                  kOrder, &room, flat.data()));
  // Drops the closing byte, so cell i starts at i * width and the buffer ends with the last cell.
  flat.resize(static_cast<size_t>(width) * count);
  return width;
}

// Two-range text read: out must pass check_grid, and cell (j, i) is read from offset (j * m + i) *
// width, with the second range's index varying fastest.
void vobex_file::get_string_element(std::string group, std::string element, int start1, int stop1,
                                    int step1, int start2, int stop2, int step2, int width,
                                    std::vector<std::vector<std::string>>& out) {
  const char* member = "get_string_element";
  range r1{start1, stop1, step1};
  range r2{start2, stop2, step2};
  check_step(member, r1);
  check_step(member, r2);
  check_width(member, width);
  int64_t n = cell_count(r1);
  int64_t m = cell_count(r2);
  check_grid(member, out, n, m);
  n = at_least_zero(n);
  m = at_least_zero(m);
  // The room is n x m cells of width characters; the buffer holds one byte more.
  int room = to_room(member, n * m * width);
  std::vector<char> flat(static_cast<size_t>(room) + 1, '\0');
  index_array index = index_of(r1, r2);
  check(vobex_get_elements(&descriptor_, group.c_str(), element.c_str(), index.data(), kOrder,
                           &room, flat.data()));
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t i = 0; i < m; ++i) {
      out[j][i] = trim_cell(flat.data() + (j * m + i) * width, width);
    }
  }
}

int vobex_file::get_int_attribute(std::string group, std::string attribute) {
  int value = 0;
  check(vobex_get_int_attribute(&descriptor_, group.c_str(), attribute.c_str(), &value));
  return value;
}

// The value is passed by address, and 0 is returned whenever the call comes back; a failure
// throws.
int vobex_file::set_int_attribute(std::string group, std::string attribute, int& value) {
  check(vobex_put_int_attribute(&descriptor_, group.c_str(), attribute.c_str(), &value));
  return 0;
}

int vobex_file::get_maxdim_index(std::string group) {
  int max_index = 0;
  check(vobex_max_cell_index(&descriptor_, group.c_str(), &max_index));
  return max_index;
}

int vobex_file::get_group_dim(std::string group) {
  char cell[kNameField] = {};
  // Only the dimension count is kept; the cell name, dimensions and order are received and
  // dropped.
  int ndims = 1;
  int dims[VOBEX_MAX_DIMS] = {};
  int order[VOBEX_MAX_DIMS] = {};
  check(vobex_inquire_group(&descriptor_, group.c_str(), cell, &ndims, dims, order));
  return ndims;
}

void vobex_file::get_cel_name(std::string group, std::string& cell) {
  char name[kNameField] = {};
  int ndims = 0;
  int dims[VOBEX_MAX_DIMS] = {};
  int order[VOBEX_MAX_DIMS] = {};
  check(vobex_inquire_group(&descriptor_, group.c_str(), name, &ndims, dims, order));
  // Copies all VOBEX_NAME_LEN characters of the name field, without trimming.
  cell.assign(name, VOBEX_NAME_LEN);
}

void vobex_file::get_element_names(std::string cell, std::vector<std::string>& names) {
  // A full list of 100 names fills all 1,700 characters and the library's
  // closing NUL lands one past them: room for it, and a bounded read.
  char list[kNameListChars + 1] = {};
  // count goes in as the room for names and comes back as the number of names the library wrote.
  int count = kNameRoom;
  check(vobex_cell_elements(&descriptor_, cell.c_str(), &count, list));
  std::string text = bounded_text(list, sizeof list);
  std::vector<std::string> found;
  // Names sit kNameField characters apart and each is cut to VOBEX_NAME_LEN characters; for
  // example, the name with index 2 starts at 2 * kNameField.
  for (int i = 0; i < count; ++i) {
    found.push_back(text.substr(static_cast<size_t>(kNameField) * i, VOBEX_NAME_LEN));
  }
  // Names are appended after whatever the vector already holds, and only once every slice has been
  // cut.
  names.insert(names.end(), found.begin(), found.end());
}

void vobex_file::get_element_type(std::string element, std::string& type) {
  char type_text[kTypeField] = {};
  // Only the type text is kept; the byte size is dropped.
  inquire_element(element, type_text);
  type = bounded_text(type_text, sizeof type_text);
}

int vobex_file::get_element_value_count(std::string element) {
  char type_text[kWideTypeField] = {};
  int64_t values = 0;
  inquire_element(element, type_text, &values);
  // Example: dims {0} give 0 values per cell and are refused, as is any count beyond int.
  if (values < 1 || values > std::numeric_limits<int>::max()) {
    throw vobex_exception("get_element_value_count: element '" + element + "' holds " +
                          std::to_string(values) + " values per cell");
  }
  return static_cast<int>(values);
}

std::string vobex_file::get_first_groupname() {
  char group[kNameField] = {};
  char cell[kNameField] = {};
  // Only the group name is returned; the cell name the library also gives is dropped.
  check(vobex_first_group(&descriptor_, group, cell));
  return bounded_text(group, sizeof group);
}

std::string vobex_file::get_next_groupname() {
  char group[kNameField] = {};
  char cell[kNameField] = {};
  check(vobex_next_group(&descriptor_, group, cell));
  return bounded_text(group, sizeof group);
}

std::string vobex_file::get_first_int_attribute(std::string group) {
  // Longer names are refused before the call, since the library's name fields hold VOBEX_NAME_LEN
  // characters.
  if (group.size() > VOBEX_NAME_LEN) {
    throw vobex_exception("get_first_int_attribute: group name longer than " +
                          std::to_string(VOBEX_NAME_LEN) + " characters: " + group);
  }
  char attribute[kNameField] = {};
  int value = 0;
  check(vobex_first_int_attribute(&descriptor_, group.c_str(), attribute, &value));
  return bounded_text(attribute, sizeof attribute);
}

bool vobex_file::file_exists(std::string path) {
  // No entry has a NUL in its name; the C string would name another one.
  if (path.find('\0') != std::string::npos) {
    return false;
  }
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  // The library reports ENOENT and ENOTDIR as not_found, with the error set.
  if (status.type() == std::filesystem::file_type::not_found) {
    return false;
  }
  if (error) {
    throw vobex_exception("Error: " + path + " cannot be looked up (" + error.message() + ")");
  }
  // Any found entry counts as existing, including a directory.
  return std::filesystem::exists(status);
}

// Static. Returns quietly for a path holding a NUL, for a path writable by the effective user and
// group (AT_EACCESS), and for a missing one. It refuses with "not writable" when access is denied
// or the file system is read-only, and reports any other failure as a check that could not be
// made.
void vobex_file::check_writable(const std::string& path) {
  if (path.find('\0') != std::string::npos ||
      faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) {
    return;
  }
  // errno is saved at once, before the message is built.
  const int error = errno;
  if (error == EACCES || error == EPERM || error == EROFS) {
    throw vobex_exception("Error: " + path + " is not writable (" + std::strerror(error) + ")");
  }
  throw vobex_exception("Error: the write permission of " + path + " cannot be checked (" +
                        std::strerror(error) + ")");
}
