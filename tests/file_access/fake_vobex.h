#ifndef TARNO_TESTS_FILE_ACCESS_FAKE_VOBEX_H_
#define TARNO_TESTS_FILE_ACCESS_FAKE_VOBEX_H_

#include <array>
#include <string>
#include <vector>

// A recording stand-in for the structured file library's entry points, linked
// instead of libvobex: every call is recorded, results and out-buffers are
// scripted. Puts read as many values as the index triples address (times
// value_bytes and values_per_cell), as the real library does, so a short buffer
// shows up under the address sanitizer.
struct fake_call {
  std::string entry;
  int fd = 0;
  std::string group;    // group, cell or first path
  std::string element;  // element, attribute or second path
  std::array<int, 15> index{};
  std::array<int, 5> order{};
  int room = -1;      // room in bytes, count room or ndims room
  std::string bytes;  // what a put read from its buffer
  int value = 0;      // attribute value put, error mode
  char coding = 0;
  char access = 0;
};

struct fake_vobex_script {
  std::vector<fake_call> calls;
  std::string fail_entry;  // this entry point returns fail_code
  int fail_code = 3;
  int descriptor = 7;  // handed out by vobex_open
  // Puts.
  int value_bytes = 4;
  int values_per_cell = 1;
  // Gets: copied into the buffer; more than the room fails.
  std::string serve;
  // Inquiries.
  std::string type = "INTEGER";
  int byte_size = 4;
  int ndims = 1;
  std::string cell_field = std::string(16, ' ');  // 16 characters, a NUL follows
  int max_index = 0;
  int count = 0;
  std::string names;  // written as given (the library's closing NUL included)
  std::string group_name;
  std::string attribute_name;
  int int_value = 0;
  // vobex_error.
  std::string error_text = "fake failure";
  int error_code = 0;
};

fake_vobex_script& fake();
void fake_reset();
// Calls of one entry point, in order.
std::vector<fake_call> fake_calls(const std::string& entry);
// Calls other than vobex_error.
std::vector<std::string> fake_entries();

#endif  // TARNO_TESTS_FILE_ACCESS_FAKE_VOBEX_H_
