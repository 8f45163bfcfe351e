/*
 * Replaces the vobex C entry points with functions that record each call's arguments into one
 * namespace-level script and answer from that script's fields. Each entry point builds a fake_call
 * through make, fills in the fields that apply, writes scripted values into its out-parameters,
 * and ends in finish. finish appends the call and returns fail_code only when the entry name
 * equals fail_entry. Tests reach the script through fake, reset it with fake_reset, and query
 * recorded calls by entry name. Gets copy the serve bytes only when they fit the caller's room,
 * and puts copy as many bytes as their index triples address.
 */
#include "fake_vobex.h"

#include <vobex/vobex.h>

#include <algorithm>
#include <cstring>

namespace {

// Shared by every entry point and by the query functions. fake_reset replaces it with a
// default-constructed script, so calls, serve and fail_entry all start empty.
fake_vobex_script script;

// The entry name is taken before the call is moved into the log, because call is left empty
// afterwards.
int finish(fake_call call) {
  std::string entry = call.entry;
  script.calls.push_back(std::move(call));
  return entry == script.fail_entry ? script.fail_code : 0;
}

// A null fd, as vobex_error passes, records descriptor 0.
fake_call make(const char* entry, const int* fd) {
  fake_call call;
  call.entry = entry;
  call.fd = fd != nullptr ? *fd : 0;
  return call;
}

// Copies five start/stop/step triples and five order entries, so both pointers must address at
// least 15 and 5 ints.
void take_range(fake_call& call, const int* index, const int* order) {
  std::copy(index, index + 15, call.index.begin());
  std::copy(order, order + 5, call.order.begin());
}

// Values the triples address, as the library counts them.
long addressed(const int* index) {
  // Multiplies the per-dimension counts (stop - start) / step + 1, using integer division, over
  // all five triples. A zero step skips its dimension, so zeroed trailing triples add nothing. A
  // negative count clamps to 0 and makes the product 0. Example: (1, 10, 3) gives 9 / 3 + 1 = 4,
  // and (1, 0, 1) gives 0.
  long cells = 1;
  for (int d = 0; d < 5; ++d) {
    int start = index[3 * d];
    int stop = index[3 * d + 1];
    int step = index[3 * d + 2];
    if (step == 0) {
      continue;
    }
    // The value is widened before subtracting, so stop - start cannot overflow int.
    long n = (static_cast<long>(stop) - start) / step + 1;
    cells *= std::max(0L, n);
  }
  return cells;
}

// Copies the text with its closing NUL, so the caller's buffer must hold size() + 1 bytes.
void write_text(char* out, const std::string& text) {
  std::memcpy(out, text.c_str(), text.size() + 1);
}

// Returns 9 when serve is larger than room bytes, whatever fail_entry says. It first sets the
// error text and tags the recorded entry, so fake_calls with the plain entry name no longer finds
// that call. Otherwise it copies serve, which may be shorter than room, and leaves the rest of the
// buffer untouched.
int serve_into(fake_call call, void* buffer) {
  if (static_cast<int>(script.serve.size()) > call.room) {
    script.error_text = "room too small";
    call.entry += " (room too small)";
    finish(std::move(call));
    return 9;
  }
  std::memcpy(buffer, script.serve.data(), script.serve.size());
  return finish(std::move(call));
}

}  // namespace

// Gives tests direct access to set scripted answers and to clear the recorded calls.
fake_vobex_script& fake() {
  return script;
}

void fake_reset() {
  script = fake_vobex_script();
}

// Returns copies in call order.
std::vector<fake_call> fake_calls(const std::string& entry) {
  std::vector<fake_call> found;
  for (const fake_call& call : script.calls) {
    if (call.entry == entry) {
      found.push_back(call);
    }
  }
  return found;
}

// Leaves out vobex_error calls, so a sequence check sees only the entries the wrapper drives and
// not its error-text lookups.
std::vector<std::string> fake_entries() {
  std::vector<std::string> entries;
  for (const fake_call& call : script.calls) {
    if (call.entry != "vobex_error") {
      entries.push_back(call.entry);
    }
  }
  return entries;
}

extern "C" {

// Records the data path as group and the definition path as element. The descriptor is written
// only when open is not the failing entry, so a failed open leaves *fd as the caller set it.
int vobex_open(int* fd, const char* data_path, const char* def_path, char coding, char access) {
  fake_call call = make("vobex_open", fd);
  call.group = data_path;
  call.element = def_path;
  call.coding = coding;
  call.access = access;
  if (script.fail_entry != "vobex_open") {
    *fd = script.descriptor;
  }
  return finish(std::move(call));
}

int vobex_close(const int* fd) {
  return finish(make("vobex_close", fd));
}

int vobex_flush_definitions(const int* fd) {
  return finish(make("vobex_flush_definitions", fd));
}

int vobex_flush_data(const int* fd) {
  return finish(make("vobex_flush_data", fd));
}

// Reads addressed(index) * values_per_cell * value_bytes bytes from the buffer into call.bytes.
// Example: triples (1, 3, 1) with the defaults 1 and 4 read 12 bytes.
int vobex_put_elements(const int* fd, const char* group, const char* element, const int* index,
                       const int* order, const void* buffer) {
  fake_call call = make("vobex_put_elements", fd);
  call.group = group;
  call.element = element;
  take_range(call, index, order);
  long bytes = addressed(index) * script.values_per_cell * script.value_bytes;
  call.bytes.assign(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
  return finish(std::move(call));
}

int vobex_get_elements(const int* fd, const char* group, const char* element, const int* index,
                       const int* order, const int* room, void* buffer) {
  fake_call call = make("vobex_get_elements", fd);
  call.group = group;
  call.element = element;
  take_range(call, index, order);
  call.room = *room;
  return serve_into(std::move(call), buffer);
}

int vobex_get_string_elements(const int* fd, const char* group, const char* element,
                              const int* index, const int* order, const int* room, char* buffer) {
  fake_call call = make("vobex_get_string_elements", fd);
  call.group = group;
  call.element = element;
  take_range(call, index, order);
  call.room = *room;
  return serve_into(std::move(call), buffer);
}

// Records the caller's ndims as room. It then answers with the scripted type and byte size, an
// empty quantity, unit and description, and zero dimensions, and leaves dims unwritten.
int vobex_inquire_element(const int* fd, const char* element, char* type, int* byte_size,
                          char* quantity, char* unit, char* description, int* ndims, int* dims) {
  fake_call call = make("vobex_inquire_element", fd);
  call.element = element;
  call.room = *ndims;
  write_text(type, script.type);
  *byte_size = script.byte_size;
  write_text(quantity, "");
  write_text(unit, "");
  write_text(description, "");
  *ndims = 0;
  (void)dims;
  return finish(std::move(call));
}

// Writes exactly 16 characters of cell_field plus a NUL, so cell must hold 17 bytes. It fills the
// smaller of the caller's and the scripted ndims in dims and order, so a caller ndims of 0 writes
// none. It then reports the scripted count.
int vobex_inquire_group(const int* fd, const char* group, char* cell, int* ndims, int* dims,
                        int* order) {
  fake_call call = make("vobex_inquire_group", fd);
  call.group = group;
  call.room = *ndims;
  std::memcpy(cell, script.cell_field.data(), 16);
  cell[16] = '\0';
  for (int d = 0; d < std::min(*ndims, script.ndims); ++d) {
    dims[d] = 0;
    order[d] = d + 1;
  }
  *ndims = script.ndims;
  return finish(std::move(call));
}

int vobex_max_cell_index(const int* fd, const char* group, int* max_index) {
  fake_call call = make("vobex_max_cell_index", fd);
  call.group = group;
  *max_index = script.max_index;
  return finish(std::move(call));
}

// Copies names byte for byte, including any NUL the script ends with. It reports the scripted
// count however many names the string holds.
int vobex_cell_elements(const int* fd, const char* cell, int* count, char* names) {
  fake_call call = make("vobex_cell_elements", fd);
  call.group = cell;
  call.room = *count;
  std::memcpy(names, script.names.data(), script.names.size());
  *count = script.count;
  return finish(std::move(call));
}

// First and next answer the same scripted group name, written before the call is logged.
int vobex_first_group(const int* fd, char* group, char* cell) {
  write_text(group, script.group_name);
  write_text(cell, "");
  return finish(make("vobex_first_group", fd));
}

int vobex_next_group(const int* fd, char* group, char* cell) {
  write_text(group, script.group_name);
  write_text(cell, "");
  return finish(make("vobex_next_group", fd));
}

int vobex_get_int_attribute(const int* fd, const char* group, const char* attribute, int* value) {
  fake_call call = make("vobex_get_int_attribute", fd);
  call.group = group;
  call.element = attribute;
  *value = script.int_value;
  return finish(std::move(call));
}

int vobex_put_int_attribute(const int* fd, const char* group, const char* attribute,
                            const int* value) {
  fake_call call = make("vobex_put_int_attribute", fd);
  call.group = group;
  call.element = attribute;
  call.value = *value;
  return finish(std::move(call));
}

int vobex_first_int_attribute(const int* fd, const char* group, char* attribute, int* value) {
  fake_call call = make("vobex_first_int_attribute", fd);
  call.group = group;
  write_text(attribute, script.attribute_name);
  *value = script.int_value;
  return finish(std::move(call));
}

// Logged directly rather than through finish, so fail_entry never changes its result. It records
// the mode as value and returns error_code.
int vobex_error(int mode, char* text) {
  fake_call call = make("vobex_error", nullptr);
  call.value = mode;
  write_text(text, script.error_text);
  script.calls.push_back(std::move(call));
  return script.error_code;
}

}  // extern "C"
