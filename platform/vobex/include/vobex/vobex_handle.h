#ifndef VOBEX_VOBEX_HANDLE_H_
#define VOBEX_VOBEX_HANDLE_H_

// A C++ handle over the file library's C API for our own tools and
// stand-ins: one descriptor released on every path out, every failed call an
// exception with the library's text, texts trimmed as the library pads them,
// rooms checked before a call and the range triples built in one place. The
// case library keeps its own wrapper (vobex_file).

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vobex_io {

// A failed call: "<path>: <action>: <the library's last error>".
class error : public std::runtime_error {
 public:
  error(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  // The library's result code (VOBEX_E_...).
  int code() const { return code_; }

 private:
  int code_;
};

// The five (start, stop, step) triples of a range call, unused ones zero.
class range {
 public:
  // Cells first to last of the group's first dimension.
  static range cells(int first, int last);
  // The next dimension (a group's, then the element's values), 1 to last.
  range& then(int last);
  const int* index() const { return index_; }

 private:
  int index_[15] = {};
  int used_ = 0;
};

// A text of width bytes as the library hands it out, trailing blanks and NULs
// removed.
std::string trimmed(const char* text, std::size_t width);

// Bytes of count values of width bytes each; error (VOBEX_E_RANGE) when one
// call cannot address them.
int room_of(std::size_t count, std::size_t width);

// What vobex_inquire_element tells of an element.
struct element_info {
  std::string type;  // "INTEGER", "REAL" or "CHARACTE"
  int width = 0;     // bytes per value
  int values = 1;    // values per cell (the product of its value dimensions)
};

class handle {
 public:
  // An existing file, read-only or for update. error when it cannot be opened.
  static handle open_read(const std::string& path);
  static handle open_update(const std::string& path);
  // Creates (or replaces) an empty file, open for update.
  static handle create(const std::string& path);
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  handle(handle&& other) noexcept;
  handle& operator=(handle&&) = delete;
  // Releases a descriptor still open (an update one writes what it holds);
  // a failure there is not reported.
  ~handle();

  // Writes what an update descriptor holds to disk and releases it. error
  // when the write fails; the descriptor then stays open.
  void close();

  const std::string& path() const { return path_; }
  const int* fd() const { return &fd_; }
  // Throws error for a result other than VOBEX_OK, naming the action.
  void check(int result, const std::string& action) const;

  bool has_group(const std::string& group) const;
  // Highest cell written (0 for an empty group).
  int max_cell(const std::string& group) const;
  int int_attribute(const std::string& group, const std::string& attribute) const;
  element_info element(const std::string& name) const;

  // Cells 1 to cells, values per cell each, cell after cell; none for 0
  // cells. error for fewer than 0 cells or 1 value, or more than one call
  // can address. Texts at the element's own width, trimmed.
  std::vector<std::string> texts(const std::string& group, const std::string& element, int cells,
                                 int values = 1) const;
  std::vector<int> ints(const std::string& group, const std::string& element, int cells,
                        int values = 1) const;
  std::vector<float> reals(const std::string& group, const std::string& element, int cells,
                           int values = 1) const;
  // Any range into buffer of room bytes.
  void get(const std::string& group, const std::string& element, const range& at, int room,
           void* buffer) const;

  // dims: the element's value dimensions (none: one value per cell).
  void define_element(const std::string& name, int type, int width,
                      const std::vector<int>& dims = {});
  void define_cell(const std::string& name, const std::vector<std::string>& elements);
  // dims: the group's dimensions, 0 for a variable one.
  void define_group(const std::string& name, const std::string& cell, const std::vector<int>& dims);
  void put_attribute(const std::string& group, const std::string& attribute, int value);
  // buffer: exactly the values the range addresses, in the library's order.
  void put(const std::string& group, const std::string& element, const range& at,
           const void* buffer);
  // Texts blank padded to width, one after the other, into the range.
  // length_error for a text wider than width (callers check their texts).
  void put_texts(const std::string& group, const std::string& element, const range& at, int width,
                 const std::vector<std::string>& texts);

 private:
  handle(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  static handle open_existing(const std::string& path, char access);
  void read_cells(const std::string& group, const std::string& element, int cells, void* buffer,
                  std::size_t room) const;

  std::string path_;
  int fd_ = 0;
  bool open_ = false;
};

}  // namespace vobex_io

#endif  // VOBEX_VOBEX_HANDLE_H_
