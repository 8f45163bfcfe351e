#ifndef TARNO_FILE_ACCESS_VOBEX_FILE_H_
#define TARNO_FILE_ACCESS_VOBEX_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "file_access/vobex_exception.h"

// One file of the structured file library. A value type: copies and moves copy
// the three fields, so they share the library descriptor (closing one closes
// the file for all, while the others' open flags stay set), and the destructor
// never closes; owners close explicitly. No cache, no locking.
//
// Every non-zero library result raises vobex_exception from this file (its
// vobex_durability_exception for a write that is complete but not durable). The
// wrapper's own checks (a range step below 1, a result too small, too few
// values for a write, a negative text width, a group name too long) raise
// vobex_exception without a file before any library call and change nothing.
//
// Ranges are 1-based inclusive triples (start, stop, step) with
// n = (stop - start) / step + 1 indexes (integer division toward zero); n <= 0
// is an empty range. The library gets five triples (unused ones zero) and the
// order {1, 2, 3, 4, 5}.
class vobex_file {
 public:
  vobex_file();
  explicit vobex_file(const std::string& name);
  vobex_file(const vobex_file& other) = default;
  // Copies: the source keeps its name, descriptor and flag.
  vobex_file(vobex_file&& other);
  vobex_file& operator=(const vobex_file& other) = default;
  vobex_file& operator=(vobex_file&& other);
  ~vobex_file() = default;

  // Replaces the name only; descriptor and open flag stay.
  void set_file(const std::string& name);
  std::string get_filename() const;
  bool is_open() const;

  // Mode 'u'.
  int open();
  // Mode 'c', 'r' or 'u' (another throws tarno_text_exception "Invalid access
  // modified argument"); the path must exist in every mode (else vobex_exception
  // "Error: <path> does not exist"). Returns 0; a failure leaves the file closed.
  int open(char mode);
  // A failure keeps the open flag set; vobex_durability_exception does not
  // (the file was written and closed). Returns 0.
  int close();
  // Only when open: definitions, then data.
  void flush();

  // Only when open: writes everything changed (definitions and data) in one
  // library call, so the file on disk takes all of it or none. A
  // vobex_durability_exception says it took all of it.
  void flush_all();
  // Only when open: drops every change not yet on disk and reads the file
  // again (for every descriptor of the file), so that a series of writes that
  // failed part-way never reaches the file. When the file cannot be read the
  // changes are dropped all the same and this throws; every later use of the
  // file but close then fails until this is called again with success (or the
  // file is opened anew), and close writes nothing.
  void discard_changes();

  // Text of the library's last error (process-wide).
  static std::string get_last_error();

  // Writes take no length: the caller passes every value the library reads for
  // the range (every value of the element in every addressed cell). Fewer values
  // than addressed cells is refused.
  void write_int_elements(std::string group, std::string element, int start, int stop, int step,
                          std::vector<int> values);
  void write_float_elements(std::string group, std::string element, int start, int stop, int step,
                            std::vector<float> values);
  // Rows laid end to end: row j's value i at flat position j*C + i. Real
  // elements vary the first index fastest, so a caller passes one row per index
  // of the second range, each holding the values over the first range; the 2-D
  // real read then returns rows[k][r] as out[r][k].
  void write_float_elements(std::string group, std::string element, int start1, int stop1,
                            int step1, int start2, int stop2, int step2,
                            std::vector<std::vector<float>> rows);
  // Texts left-justified and blank-padded to width; width 0: the element's byte
  // size. A text wider than width throws runtime_error
  // "write_string_elements(): error during strncpy_s" before anything is written.
  void write_string_elements(std::string group, std::string element, int start, int stop, int step,
                             int width, std::vector<std::string> values);
  // Flat position j*C + i holds rows[j][i] (C: the row length, equal for every
  // row). width must be given (1 or more).
  void write_string_elements(std::string group, std::string element, int start1, int stop1,
                             int step1, int start2, int stop2, int step2, int width,
                             std::vector<std::vector<std::string>> rows);

  // 1-D reads straight into out (room = out.size() values): out must hold n, and
  // a multi-valued element fills every slot of one cell.
  void get_int_element(std::string group, std::string element, int start, int stop, int step,
                       std::vector<int>& out);
  void get_float_element(std::string group, std::string element, int start, int stop, int step,
                         std::vector<float>& out);
  // 2-D reads: out has R >= n rows, each of at least m values; out[j][i] is
  // index j+1 of the first range and i+1 of the second. Slots beyond the range
  // (rows j >= n, columns i >= m) are left as they are.
  void get_int_element(std::string group, std::string element, int start1, int stop1, int step1,
                       int start2, int stop2, int step2, std::vector<std::vector<int>>& out);
  void get_float_element(std::string group, std::string element, int start1, int stop1, int step1,
                         int start2, int stop2, int step2, std::vector<std::vector<float>>& out);
  // The 2-D real read into one vector of at least n * m values, as the library
  // gives them: out[i * n + j] is index j+1 of the first range and i+1 of the
  // second (for m = 1, out[j] is row j). Slots beyond n * m are left as they are.
  void get_float_element(std::string group, std::string element, int start1, int stop1, int step1,
                         int start2, int stop2, int step2, std::vector<float>& out);
  // Text cells come back with trailing blanks and NULs removed. 1-D: width 0
  // means the element's byte size; every slot of out is filled, slots beyond
  // what the library returns with the empty text.
  void get_string_element(std::string group, std::string element, int start, int stop, int step,
                          int width, std::vector<std::string>& out);
  void get_string_element(std::string group, std::string element, int start1, int stop1, int step1,
                          int start2, int stop2, int step2, int width,
                          std::vector<std::vector<std::string>>& out);
  // The texts of a 1-D range as the library hands them over, count slots of
  // width bytes each, one after the other and still padded: for readers that
  // look at many cells and keep few, so no string is made per cell. width 0
  // means the element's byte size; returns the width used. flat is resized.
  int get_string_block(std::string group, std::string element, int start, int stop, int step,
                       int width, std::size_t count, std::vector<char>& flat);

  int get_int_attribute(std::string group, std::string attribute);
  // Creates the attribute when missing. Returns 0.
  int set_int_attribute(std::string group, std::string attribute, int& value);
  // Highest cell index written in the group (callers read cells 1 to it).
  int get_maxdim_index(std::string group);
  int get_group_dim(std::string group);
  // The first 16 characters of the cell name, padding kept.
  void get_cel_name(std::string group, std::string& cell);
  // Appends the cell's element names, 16 characters each (padding kept); a name
  // list shorter than the reported count throws out_of_range and appends none.
  void get_element_names(std::string cell, std::vector<std::string>& names);
  void get_element_type(std::string element, std::string& type);
  // Values per cell of the element as the file defines it (the product of its
  // value dimensions; 1 without any).
  int get_element_value_count(std::string element);
  std::string get_first_groupname();
  // Throws vobex_exception at the end of the list as on any failure.
  std::string get_next_groupname();
  // The name of the group's first attribute. group: at most 16 characters.
  std::string get_first_int_attribute(std::string group);

  // True for an existing file or directory; false only when no such entry is
  // there (ENOENT, or ENOTDIR: a component of the path is no directory).
  // Any other failure of the lookup (EIO, EACCES, ELOOP, ...) throws
  // vobex_exception "Error: <path> cannot be looked up (<reason>)": a file
  // that cannot be seen is not a missing one. Public: the case model checks
  // paths with it too.
  static bool file_exists(std::string path);
  // Throws vobex_exception "Error: <path> is not writable (<reason>)" when the
  // process may not write the file at path, as the file library's write
  // decides (effective ids: root may write any file of a writable file
  // system); a missing file passes. The case model refuses every write of a
  // case with it before anything changes.
  static void check_writable(const std::string& path);

 private:
  void check(int result) const;
  int element_width(const std::string& element);
  int inquire_element(const std::string& element, char* type, int64_t* values = nullptr);

  int descriptor_ = 0;
  std::string file_name_;
  bool open_ = false;
};

#endif  // TARNO_FILE_ACCESS_VOBEX_FILE_H_
