/*
 * Wraps the vobex C entry points in a C++ handle that owns one open descriptor: open_read,
 * open_update and create open it, close or the destructor releases it, and a move hands it on.
 * Every call's result goes through check, which throws an error carrying the path, the action and
 * the library's last error text. Reads size their buffers from the element width and a cell count,
 * checked by value_count and room_of before anything is allocated. range builds the index triples
 * that select cells.
 */
#include "vobex/vobex_handle.h"

#include <limits>
#include <utility>

#include "vobex/vobex.h"

namespace vobex_io {

namespace {

// The dimension order passed with every get and put: each dimension in its own place.
const int kOrder[VOBEX_MAX_DIMS] = {1, 2, 3, 4, 5};

// The zeroed buffer keeps the text terminated if the library leaves it empty.
std::string last_error() {
  char text[VOBEX_ERROR_LEN] = {};
  vobex_error(0, text);
  return text;
}

}  // namespace

// One triple for the first dimension: first, last and a third entry of 1. A range of cells 1 to 4
// holds 1, 4, 1.
range range::cells(int first, int last) {
  range made;
  made.index_[0] = first;
  made.index_[1] = last;
  made.index_[2] = 1;
  made.used_ = 1;
  return made;
}

// Appends a triple from 1 to last for the next dimension; once VOBEX_MAX_DIMS triples are in use,
// another is refused with logic_error.
range& range::then(int last) {
  if (used_ == VOBEX_MAX_DIMS) {
    throw std::logic_error("a range has at most five triples");
  }
  index_[3 * used_] = 1;
  index_[3 * used_ + 1] = last;
  index_[3 * used_ + 2] = 1;
  ++used_;
  return *this;
}

// Drops trailing blanks and NULs, so a value made only of those becomes empty. With width 5, AB
// followed by two blanks and a NUL gives AB.
std::string trimmed(const char* text, std::size_t width) {
  std::string out(text, width);
  const std::size_t end = out.find_last_not_of(std::string(" \0", 2));
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

int room_of(std::size_t count, std::size_t width) {
  // The library takes the room as an int.
  const std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
  // Dividing instead of multiplying avoids overflow: with width 8 the most is 268435455 values, so
  // 300000000 are refused. Width 0 always passes and gives 0.
  if (width != 0 && count > most / width) {
    throw error(VOBEX_E_RANGE, std::to_string(count) + " values of " + std::to_string(width) +
                                   " bytes are more than one call can address");
  }
  return static_cast<int>(count * width);
}

handle handle::open_read(const std::string& path) {
  return open_existing(path, 'r');
}

handle handle::open_update(const std::string& path) {
  return open_existing(path, 'u');
}

// One path serves as both the data path and the definitions path; open_ is set only once the open
// has succeeded.
handle handle::open_existing(const std::string& path, char access) {
  handle opened(path, 0);
  opened.check(vobex_open(&opened.fd_, path.c_str(), path.c_str(), ' ', access),
               "opening the file");
  opened.open_ = true;
  return opened;
}

handle handle::create(const std::string& path) {
  handle made(path, 0);
  made.check(vobex_create(&made.fd_, path.c_str()), "creating the file");
  made.open_ = true;
  return made;
}

// The source gives up ownership, so only one of the two handles closes the descriptor.
handle::handle(handle&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), open_(other.open_) {
  other.open_ = false;
}

// Closing here ignores the result, since a destructor cannot throw it; close reports it.
handle::~handle() {
  if (open_) {
    vobex_close(&fd_);
  }
}

// open_ is cleared only after a successful close; if check throws, the handle still counts as
// open.
void handle::close() {
  check(vobex_close(&fd_), "closing the file");
  open_ = false;
}

void handle::check(int result, const std::string& action) const {
  if (result != VOBEX_OK) {
    throw error(result, path_ + ": " + action + ": " + last_error());
  }
}

// A room of 0 in ndims lets dims and order be null; any failure, not only a missing group, reads
// as absence.
bool handle::has_group(const std::string& group) const {
  char cell[VOBEX_NAME_LEN + 1];
  int ndims = 0;
  return vobex_inquire_group(&fd_, group.c_str(), cell, &ndims, nullptr, nullptr) == VOBEX_OK;
}

int handle::max_cell(const std::string& group) const {
  int cells = 0;
  check(vobex_max_cell_index(&fd_, group.c_str(), &cells), "cells of " + group);
  return cells;
}

int handle::int_attribute(const std::string& group, const std::string& attribute) const {
  int value = 0;
  check(vobex_get_int_attribute(&fd_, group.c_str(), attribute.c_str(), &value),
        "attribute " + attribute + " of " + group);
  return value;
}

element_info handle::element(const std::string& name) const {
  char type[VOBEX_NAME_LEN + 1] = {};
  int dims[VOBEX_MAX_DIMS] = {};
  // ndims goes in as the room of dims and comes back as the element's full count, which may exceed
  // the room, hence the clamp below.
  int ndims = VOBEX_MAX_DIMS;
  element_info info;
  check(vobex_inquire_element(&fd_, name.c_str(), type, &info.width, nullptr, nullptr, nullptr,
                              &ndims, dims),
        "element " + name);
  info.type = type;
  // The values of one cell are the product of its dims; an element without dims keeps the value
  // info.values starts with.
  for (int d = 0; d < ndims && d < VOBEX_MAX_DIMS; ++d) {
    info.values *= dims[d];
  }
  return info;
}

void handle::get(const std::string& group, const std::string& element, const range& at, int room,
                 void* buffer) const {
  check(vobex_get_elements(&fd_, group.c_str(), element.c_str(), at.index(), kOrder, &room, buffer),
        "reading " + group + "/" + element);
}

// Cells 1 to cells, the values of each cell whole and contiguous within it.
void handle::read_cells(const std::string& group, const std::string& element, int cells,
                        void* buffer, std::size_t room) const {
  // With no cells the library is not called at all, so an empty read needs no buffer.
  if (cells > 0) {
    get(group, element, range::cells(1, cells), static_cast<int>(room), buffer);
  }
}

namespace {

// Values of a read of cells 1 to cells, refused before anything is allocated
// for it.
std::size_t value_count(const handle& file, const std::string& group, const std::string& element,
                        int cells, int values, std::size_t width) {
  // cells 0 is allowed and yields 0 values. An error from room_of is thrown again with where in
  // front, keeping its code. With 3 cells of 2 values of width 8, count is 6 and 48 bytes are
  // checked.
  const std::string where = file.path() + ": reading " + group + "/" + element + ": ";
  if (cells < 0 || values < 1) {
    throw error(VOBEX_E_RANGE, where + std::to_string(cells) + " cells of " +
                                   std::to_string(values) + " values are no range");
  }
  const std::size_t count = static_cast<std::size_t>(cells) * static_cast<std::size_t>(values);
  try {
    room_of(count, width);
  } catch (const error& too_many) {
    throw error(too_many.code(), where + too_many.what());
  }
  return count;
}

}  // namespace

std::vector<std::string> handle::texts(const std::string& group, const std::string& element,
                                       int cells, int values) const {
  // The text width comes from the element's definition, so each value takes width bytes in flat,
  // which starts out blank.
  const std::size_t width = static_cast<std::size_t>(this->element(element).width);
  const std::size_t count = value_count(*this, group, element, cells, values, width);
  std::string flat(count * width, ' ');
  read_cells(group, element, cells, flat.data(), flat.size());
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(trimmed(flat.data() + i * width, width));
  }
  return out;
}

std::vector<int> handle::ints(const std::string& group, const std::string& element, int cells,
                              int values) const {
  // value_count checks the size before the vector is made, and the room passed equals the vector's
  // bytes.
  std::vector<int> out(value_count(*this, group, element, cells, values, sizeof(int)));
  read_cells(group, element, cells, out.data(), out.size() * sizeof(int));
  return out;
}

std::vector<float> handle::reals(const std::string& group, const std::string& element, int cells,
                                 int values) const {
  std::vector<float> out(value_count(*this, group, element, cells, values, sizeof(float)));
  read_cells(group, element, cells, out.data(), out.size() * sizeof(float));
  return out;
}

void handle::define_element(const std::string& name, int type, int width,
                            const std::vector<int>& dims) {
  check(vobex_define_element(&fd_, name.c_str(), type, width, static_cast<int>(dims.size()),
                             dims.empty() ? nullptr : dims.data(), nullptr, nullptr, nullptr),
        "defining element " + name);
}

void handle::define_cell(const std::string& name, const std::vector<std::string>& elements) {
  std::vector<const char*> names;
  names.reserve(elements.size());
  for (const std::string& element : elements) {
    names.push_back(element.c_str());
  }
  check(vobex_define_cell(&fd_, name.c_str(), static_cast<int>(names.size()), names.data()),
        "defining cell " + name);
}

void handle::define_group(const std::string& name, const std::string& cell,
                          const std::vector<int>& dims) {
  check(vobex_define_group(&fd_, name.c_str(), cell.c_str(), static_cast<int>(dims.size()),
                           dims.data()),
        "defining group " + name);
}

void handle::put_attribute(const std::string& group, const std::string& attribute, int value) {
  check(vobex_put_int_attribute(&fd_, group.c_str(), attribute.c_str(), &value),
        "writing attribute " + attribute + " of " + group);
}

void handle::put(const std::string& group, const std::string& element, const range& at,
                 const void* buffer) {
  check(vobex_put_elements(&fd_, group.c_str(), element.c_str(), at.index(), kOrder, buffer),
        "writing " + group + "/" + element);
}

void handle::put_texts(const std::string& group, const std::string& element, const range& at,
                       int width, const std::vector<std::string>& texts) {
  const std::size_t w = static_cast<std::size_t>(width);
  // room_of checks the whole size first. Each text is copied over the blanks of its slot, and a
  // text wider than the slot throws before anything is written. With width 4, AB becomes AB
  // followed by two blanks.
  std::string flat(static_cast<std::size_t>(room_of(texts.size(), w)), ' ');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].size() > w) {
      throw std::length_error(path_ + ": " + group + "/" + element + ": text wider than " +
                              std::to_string(width) + ": " + texts[i]);
    }
    flat.replace(i * w, texts[i].size(), texts[i]);
  }
  put(group, element, at, flat.data());
}

}  // namespace vobex_io
