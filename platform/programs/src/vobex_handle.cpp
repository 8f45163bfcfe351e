/*
 * Wraps the structured file library's C descriptor in an owning C++ handle. Every library call
 * goes through check, which turns a non-zero result into a runtime_error carrying the path, the
 * action and the library's last-error text. The factories mark a handle open only after the
 * library succeeds, so the destructor closes only a descriptor it really obtained. Reads and
 * writes build the fifteen-slot range array with fill_index, size their buffers through room_of,
 * and trim the blank padding the library puts on texts. A move hands ownership over by clearing
 * the source's open flag.
 */
#include "vobex_handle.h"

#include <vobex/vobex.h>

#include <stdexcept>
#include <utility>

namespace {

using index_array = int[15];

// Fills five (start, stop, step) triples, all zeroed first because the library reads unused
// triples as zero. The first triple is 1..first_stop by 1; a second one is added only when
// second_stop is positive. For example, fill_index(index, 3, 2) gives {1,3,1, 1,2,1, 0,...}.
void fill_index(index_array& index, int first_stop, int second_stop) {
  for (int& slot : index) {
    slot = 0;
  }
  index[0] = 1;
  index[1] = first_stop;
  index[2] = 1;
  if (second_stop > 0) {
    index[3] = 1;
    index[4] = second_stop;
    index[5] = 1;
  }
}

std::string trimmed(const char* begin, int width) {
  std::string text(begin, static_cast<std::size_t>(width));
  // The two-character " \0" set strips both trailing blanks and NULs; a one-argument constructor
  // would stop at the NUL and strip blanks only. An all-padding text gives npos, so erasing from 0
  // leaves an empty string.
  const auto end = text.find_last_not_of(std::string(" \0", 2));
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

int room_of(std::size_t count, int width) {
  const std::size_t bytes = count * static_cast<std::size_t>(width);
  // Caps a single read or write at what an int room can express. For example, 100 cells of width
  // 16 need 1600 bytes and pass.
  if (bytes > 0x7fffffffU) {
    throw std::runtime_error("more than 2 GiB in one read or write");
  }
  return static_cast<int>(bytes);
}

}  // namespace

vobex_handle vobex_handle::open_read(const std::string& path) {
  return open_existing(path, 'r');
}

vobex_handle vobex_handle::open_update(const std::string& path) {
  return open_existing(path, 'u');
}

vobex_handle vobex_handle::open_existing(const std::string& path, char access) {
  int fd = 0;
  vobex_handle opened(path, 0);
  // The flag stays false until the library has handed out a descriptor, so if check throws, the
  // destructor of this local does not close a descriptor it never got.
  opened.open_ = false;
  opened.check(vobex_open(&fd, path.c_str(), path.c_str(), ' ', access), "opening the file");
  opened.fd_ = fd;
  opened.open_ = true;
  return opened;
}

vobex_handle vobex_handle::create(const std::string& path) {
  int fd = 0;
  vobex_handle made(path, 0);
  made.open_ = false;
  made.check(vobex_create(&fd, path.c_str()), "creating the file");
  made.fd_ = fd;
  made.open_ = true;
  return made;
}

vobex_handle::vobex_handle(vobex_handle&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), open_(other.open_) {
  // Clearing the source's flag keeps the moved-from handle's destructor from closing the same
  // descriptor a second time.
  other.open_ = false;
}

vobex_handle::~vobex_handle() {
  if (open_) {
    // The result is ignored here, so a failed write-back of an update descriptor goes unreported.
    vobex_close(&fd_);
  }
}

void vobex_handle::close() {
  // If the close fails, check throws before open_ is cleared; the descriptor, which the library
  // leaves open on a failed write, is then closed again by the destructor.
  check(vobex_close(&fd_), "closing the file");
  open_ = false;
}

void vobex_handle::check(int result, const std::string& action) const {
  if (result == VOBEX_OK) {
    return;
  }
  char text[VOBEX_ERROR_LEN] = {};
  // The library keeps its last error process-wide, so it is read right after the failing call.
  vobex_error(0, text);
  throw std::runtime_error(path_ + ": " + action + ": " + text);
}

int vobex_handle::max_cell(const std::string& group) const {
  int cells = 0;
  check(vobex_max_cell_index(&fd_, group.c_str(), &cells), "cells of " + group);
  return cells;
}

int vobex_handle::int_attribute(const std::string& group, const std::string& attribute) const {
  int value = 0;
  check(vobex_get_int_attribute(&fd_, group.c_str(), attribute.c_str(), &value),
        "attribute " + attribute + " of " + group);
  return value;
}

void vobex_handle::get(const std::string& group, const std::string& element, const int* index,
                       int room, void* buffer) const {
  static const int order[5] = {1, 2, 3, 4, 5};
  check(vobex_get_elements(&fd_, group.c_str(), element.c_str(), index, order, &room, buffer),
        "reading " + group + "/" + element);
}

std::vector<std::string> vobex_handle::texts(const std::string& group, const std::string& element,
                                             int cells, int width) const {
  std::vector<std::string> out;
  if (cells <= 0) {
    return out;
  }
  std::vector<char> flat(static_cast<std::size_t>(room_of(static_cast<std::size_t>(cells), width)));
  index_array index;
  // Reads cells 1..cells of a one-valued element, width bytes per cell. For example, 3 cells of
  // width 8 use a 24-byte buffer, split at offsets 0, 8 and 16.
  fill_index(index, cells, 0);
  get(group, element, index, static_cast<int>(flat.size()), flat.data());
  out.reserve(static_cast<std::size_t>(cells));
  for (int i = 0; i < cells; ++i) {
    out.push_back(trimmed(flat.data() + static_cast<std::size_t>(i) * width, width));
  }
  return out;
}

std::vector<std::string> vobex_handle::cell_texts(const std::string& group,
                                                  const std::string& element, int values,
                                                  int width) const {
  std::vector<char> flat(
      static_cast<std::size_t>(room_of(static_cast<std::size_t>(values), width)));
  index_array index;
  // Only cell 1 is addressed; the element's value dimension has no triple, so it is read whole, as
  // values blocks of width bytes.
  fill_index(index, 1, 0);
  get(group, element, index, static_cast<int>(flat.size()), flat.data());
  std::vector<std::string> out;
  for (int i = 0; i < values; ++i) {
    out.push_back(trimmed(flat.data() + static_cast<std::size_t>(i) * width, width));
  }
  return out;
}

std::vector<int> vobex_handle::ints(const std::string& group, const std::string& element,
                                    int cells) const {
  // A zero or negative count gives an empty vector and makes no library call.
  std::vector<int> out(static_cast<std::size_t>(cells > 0 ? cells : 0));
  if (cells <= 0) {
    return out;
  }
  index_array index;
  fill_index(index, cells, 0);
  get(group, element, index, room_of(out.size(), sizeof(int)), out.data());
  return out;
}

std::vector<float> vobex_handle::reals(const std::string& group, const std::string& element,
                                      int cells) const {
  std::vector<float> out(static_cast<std::size_t>(cells > 0 ? cells : 0));
  if (cells <= 0) {
    return out;
  }
  index_array index;
  fill_index(index, cells, 0);
  get(group, element, index, room_of(out.size(), sizeof(float)), out.data());
  return out;
}

void vobex_handle::define_element(const std::string& name, int type, int width) {
  check(
      vobex_define_element(&fd_, name.c_str(), type, width, 0, nullptr, nullptr, nullptr, nullptr),
      "defining element " + name);
}

void vobex_handle::define_cell(const std::string& name, const std::vector<std::string>& elements) {
  std::vector<const char*> names;
  names.reserve(elements.size());
  for (const std::string& element : elements) {
    names.push_back(element.c_str());
  }
  check(vobex_define_cell(&fd_, name.c_str(), static_cast<int>(names.size()), names.data()),
        "defining cell " + name);
}

void vobex_handle::define_group(const std::string& name, const std::string& cell, int ndims) {
  // Zero sizes make every dimension of the group variable, growing as cells are written.
  const int dims[2] = {0, 0};
  check(vobex_define_group(&fd_, name.c_str(), cell.c_str(), ndims, dims),
        "defining group " + name);
}

void vobex_handle::put_attribute(const std::string& group, const std::string& attribute,
                                 int value) {
  check(vobex_put_int_attribute(&fd_, group.c_str(), attribute.c_str(), &value),
        "writing attribute " + attribute + " of " + group);
}

namespace {

const int kOrder[5] = {1, 2, 3, 4, 5};

}  // namespace

void vobex_handle::put_cells(const std::string& group, const std::string& element,
                             std::size_t cells, const void* values) {
  // An empty write returns before any library call.
  if (cells == 0) {
    return;
  }
  index_array index;
  fill_index(index, static_cast<int>(cells), 0);
  check(vobex_put_elements(&fd_, group.c_str(), element.c_str(), index, kOrder, values),
        "writing " + group + "/" + element);
}

void vobex_handle::put_ints(const std::string& group, const std::string& element,
                            const std::vector<int>& values) {
  put_cells(group, element, values.size(), values.data());
}

void vobex_handle::put_reals(const std::string& group, const std::string& element,
                             const std::vector<float>& values) {
  put_cells(group, element, values.size(), values.data());
}

void vobex_handle::put_texts(const std::string& group, const std::string& element, int width,
                             const std::vector<std::string>& texts) {
  if (texts.empty()) {
    return;
  }
  // The buffer starts as all blanks, so shorter texts arrive blank padded with no terminator. For
  // example, width 4 and {"ab", "xyz"} become "ab  xyz ".
  std::string flat(static_cast<std::size_t>(room_of(texts.size(), width)), ' ');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Callers check the widths first; a longer text here is a fault of ours.
    if (texts[i].size() > static_cast<std::size_t>(width)) {
      throw std::logic_error(group + "/" + element + ": text wider than " + std::to_string(width));
    }
    flat.replace(i * static_cast<std::size_t>(width), texts[i].size(), texts[i]);
  }
  put_cells(group, element, texts.size(), flat.data());
}

void vobex_handle::put_grid(const std::string& group, const std::string& element, int rows,
                            int columns, const float* values) {
  if (rows <= 0 || columns <= 0) {
    return;
  }
  index_array index;
  // Rows go on the first triple and columns on the second. For reals the library varies the first
  // index fastest, so with 2 rows and 3 columns, cell (2,1) is values[1] and cell (1,2) is
  // values[2].
  fill_index(index, rows, columns);
  check(vobex_put_elements(&fd_, group.c_str(), element.c_str(), index, kOrder, values),
        "writing " + group + "/" + element);
}
