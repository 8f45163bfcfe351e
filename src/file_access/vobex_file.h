#ifndef TARNO_FILE_ACCESS_VOBEX_FILE_H_
#define TARNO_FILE_ACCESS_VOBEX_FILE_H_

#include <string>
#include <vector>

#include "file_access/vobex_exception.h"

// One file of the structured file library. A value type: copies share the
// library descriptor (closing one closes the file for all, while the others'
// open flags stay set), and the destructor never closes; owners close
// explicitly. Every non-zero library result raises vobex_exception from this
// file; size checks run before any library call and leave the output untouched.
//
// Ranges are 1-based inclusive triples (start, stop, step) with
// n = (stop - start) / step + 1 indexes (integer division toward zero); a step
// below 1 is refused before any library call.
class vobex_file {
 public:
  vobex_file();
  explicit vobex_file(const std::string& name);
  vobex_file(const vobex_file&) = default;
  vobex_file(vobex_file&&) = default;
  vobex_file& operator=(const vobex_file&) = default;
  vobex_file& operator=(vobex_file&&) = default;
  ~vobex_file() = default;

  void set_file(const std::string& name);
  std::string get_filename() const;
  bool is_open() const;

  // Mode 'u'.
  int open();
  // mode 'c', 'r' or 'u'; another mode throws tarno_text_exception
  // "Invalid access modified argument"; a missing path vobex_exception
  // "Error: <path> does not exist". Returns 0.
  int open(char mode);
  int close();
  // Only when open: definitions, then data.
  void flush();

  // Text of the library's last error.
  static std::string get_last_error();

  // 1-D writes: the caller passes every value the range addresses.
  void write_int_elements(std::string group, std::string element, int start, int stop, int step,
                          std::vector<int> values);
  void write_float_elements(std::string group, std::string element, int start, int stop, int step,
                            std::vector<float> values);
  // Rows laid end to end: row j's value i at flat position j*C + i.
  void write_float_elements(std::string group, std::string element, int start1, int stop1,
                            int step1, int start2, int stop2, int step2,
                            std::vector<std::vector<float>> rows);
  // width 0: the element's byte size. A text wider than width throws
  // runtime_error "write_string_elements(): error during strncpy_s" first.
  void write_string_elements(std::string group, std::string element, int start, int stop,
                             int step, int width, std::vector<std::string> values);
  void write_string_elements(std::string group, std::string element, int start1, int stop1,
                             int step1, int start2, int stop2, int step2, int width,
                             std::vector<std::vector<std::string>> rows);

  // 1-D reads straight into out (room = out.size() values); out must hold n.
  void get_int_element(std::string group, std::string element, int start, int stop, int step,
                       std::vector<int>& out);
  void get_float_element(std::string group, std::string element, int start, int stop, int step,
                         std::vector<float>& out);
  // 2-D reads: out has R >= n rows of C >= m values; out[j][i] is index j+1 of
  // the first range and i+1 of the second.
  void get_int_element(std::string group, std::string element, int start1, int stop1, int step1,
                       int start2, int stop2, int step2, std::vector<std::vector<int>>& out);
  void get_float_element(std::string group, std::string element, int start1, int stop1,
                         int step1, int start2, int stop2, int step2,
                         std::vector<std::vector<float>>& out);
  // Text cells come back with trailing blanks and NULs removed.
  void get_string_element(std::string group, std::string element, int start, int stop, int step,
                          int width, std::vector<std::string>& out);
  void get_string_element(std::string group, std::string element, int start1, int stop1,
                          int step1, int start2, int stop2, int step2, int width,
                          std::vector<std::vector<std::string>>& out);

  int get_int_attribute(std::string group, std::string attribute);
  int set_int_attribute(std::string group, std::string attribute, int& value);
  // Highest cell index written in the group.
  int get_maxdim_index(std::string group);
  int get_group_dim(std::string group);
  // The first 16 characters of the cell name, padding kept.
  void get_cel_name(std::string group, std::string& cell);
  // Appends 16-character names (padding kept).
  void get_element_names(std::string cell, std::vector<std::string>& names);
  void get_element_type(std::string element, std::string& type);
  std::string get_first_groupname();
  // Throws at the end of the list.
  std::string get_next_groupname();
  // group: at most 16 characters.
  std::string get_first_int_attribute(std::string group);

  // True for an existing file or directory. Used by the case model too.
  static bool file_exists(std::string path);

 private:
  int descriptor_ = 0;
  std::string file_name_;
  bool open_ = false;
};

#endif  // TARNO_FILE_ACCESS_VOBEX_FILE_H_
