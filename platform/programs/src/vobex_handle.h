#ifndef TARNO_PROGRAMS_VOBEX_HANDLE_H_
#define TARNO_PROGRAMS_VOBEX_HANDLE_H_

#include <string>
#include <vector>

// A descriptor of the file library, released on every path out. Every failed
// call throws runtime_error with the path, the action and the library's text.
class vobex_handle {
 public:
  // Opens an existing file read-only.
  static vobex_handle open_read(const std::string& path);
  // Opens an existing file for update; close() writes it back.
  static vobex_handle open_update(const std::string& path);
  // Creates (or replaces) an empty file open for update.
  static vobex_handle create(const std::string& path);
  vobex_handle(const vobex_handle&) = delete;
  vobex_handle& operator=(const vobex_handle&) = delete;
  vobex_handle(vobex_handle&& other) noexcept;
  vobex_handle& operator=(vobex_handle&&) = delete;
  ~vobex_handle();

  // Writes what an update descriptor holds to disk and releases it.
  void close();

  int max_cell(const std::string& group) const;
  int int_attribute(const std::string& group, const std::string& attribute) const;
  // Cells 1 to cells of a one-valued text element, trailing blanks removed.
  std::vector<std::string> texts(const std::string& group, const std::string& element, int cells,
                                 int width) const;
  // All values of a text element in cell 1 (values of width bytes each).
  std::vector<std::string> cell_texts(const std::string& group, const std::string& element,
                                      int values, int width) const;
  std::vector<int> ints(const std::string& group, const std::string& element, int cells) const;
  std::vector<float> reals(const std::string& group, const std::string& element, int cells) const;

  void define_element(const std::string& name, int type, int width);
  void define_cell(const std::string& name, const std::vector<std::string>& elements);
  void define_group(const std::string& name, const std::string& cell, int ndims);
  void put_attribute(const std::string& group, const std::string& attribute, int value);
  // Cells 1 to n (n = values.size(), or texts.size()); none: nothing written.
  void put_ints(const std::string& group, const std::string& element,
                const std::vector<int>& values);
  void put_reals(const std::string& group, const std::string& element,
                 const std::vector<float>& values);
  void put_texts(const std::string& group, const std::string& element, int width,
                 const std::vector<std::string>& texts);
  // Cells (1..rows) x (1..columns), the first index fastest in values.
  void put_grid(const std::string& group, const std::string& element, int rows, int columns,
                const float* values);

 private:
  vobex_handle(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  static vobex_handle open_existing(const std::string& path, char access);
  void check(int result, const std::string& action) const;
  // Cells 1 to cells of a one-valued element from values (none: no call).
  void put_cells(const std::string& group, const std::string& element, std::size_t cells,
                 const void* values);
  void get(const std::string& group, const std::string& element, const int* index, int room,
           void* buffer) const;

  std::string path_;
  int fd_ = 0;
  bool open_ = true;
};

#endif  // TARNO_PROGRAMS_VOBEX_HANDLE_H_
