/*
 * Reads and writes case files for tests straight through the vobex C calls. `c_file` owns one
 * descriptor, and `inquire` turns an element's stored definition into an `element_definition`.
 * `cell_bytes` uses that definition to size a buffer for one cell, which `reals`, `ints` and
 * `texts` then reinterpret. `copy_reshaped` walks the source's groups in order: it defines each
 * element once, then the cell, the group and its integer attributes, and then copies every cell's
 * bytes. For elements named in its map it appends extra values after trimming to `keep`.
 */
#ifndef TARNO_TESTS_MODEL_FOREIGN_CASE_SUPPORT_H_
#define TARNO_TESTS_MODEL_FOREIGN_CASE_SUPPORT_H_

// Case files as another writer of the format makes them, and reads of a case
// file, through the file library's C API alone (none of the case model's
// code): what any other reader of the file sees.
#include <vobex/vobex.h>

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace foreign_case {

// Any result but `VOBEX_OK` fetches the library's error text into a zeroed buffer and throws it,
// prefixed with the action, as in "open /tmp/a.tri: ...".
inline void check(int result, const std::string& action) {
  if (result != VOBEX_OK) {
    char text[VOBEX_ERROR_LEN] = {};
    vobex_error(0, text);
    throw std::runtime_error(action + ": " + text);
  }
}

// One descriptor, closed on every path out (writing an update descriptor).
class c_file {
 public:
  // A failed open throws from the constructor, so the destructor never runs and no object is left
  // holding a descriptor.
  c_file(const std::string& path, char access) {
    check(vobex_open(&fd_, path.c_str(), path.c_str(), ' ', access), "open " + path);
  }
  explicit c_file(const std::string& path) {
    check(vobex_create(&fd_, path.c_str()), "create " + path);
  }
  c_file(const c_file&) = delete;
  c_file& operator=(const c_file&) = delete;
  // Destructors are noexcept by default, so the result is ignored here rather than thrown; `close`
  // is the path that reports a failure.
  ~c_file() {
    if (fd_ != 0) {
      vobex_close(&fd_);
    }
  }
  // `fd_` is zeroed after a successful close so the destructor does not close it a second time.
  void close() {
    check(vobex_close(&fd_), "close");
    fd_ = 0;
  }
  // Every C call in this header takes the descriptor by pointer, so a pointer to the member is
  // handed out.
  const int* fd() const { return &fd_; }

 private:
  int fd_ = 0;
};

struct element_definition {
  int type = 0;
  int width = 0;
  std::vector<int> dims;
  // Each name buffer is one longer than the name length for the terminator.
  char quantity[VOBEX_NAME_LEN + 1] = {};
  char unit[VOBEX_NAME_LEN + 1] = {};
  char description[65] = {};

  // The product of all dimensions, with an empty list giving 1; dims {2, 3} give 6.
  int values() const {
    int n = 1;
    for (int d : dims) {
      n *= d;
    }
    return n;
  }
  // Texts take their declared width per value; INTEGER and REAL values take 4 bytes each.
  int value_bytes() const { return type == VOBEX_TYPE_TEXT ? width : 4; }
};

inline element_definition inquire(const c_file& file, const std::string& element) {
  element_definition e;
  char type[17] = {};
  // `ndims` goes in as the capacity of `dims` and comes back as the element's own count.
  int ndims = VOBEX_MAX_DIMS;
  int dims[VOBEX_MAX_DIMS] = {};
  check(vobex_inquire_element(file.fd(), element.c_str(), type, &e.width, e.quantity, e.unit,
                              e.description, &ndims, dims),
        "inquire " + element);
  // Any type string other than INTEGER or REAL is treated as text.
  e.type = std::strcmp(type, "INTEGER") == 0 ? VOBEX_TYPE_INTEGER
           : std::strcmp(type, "REAL") == 0  ? VOBEX_TYPE_REAL
                                             : VOBEX_TYPE_TEXT;
  // Only the first `ndims` returned entries are kept.
  e.dims.assign(dims, dims + ndims);
  return e;
}

// Five (start, stop, step) triples: cell `cell`, its values taken whole.
inline void index_of_cell(int cell, int (&index)[15]) {
  // The whole array is zeroed first, so only the first triple is set, to (cell, cell, 1), and the
  // other four stay 0.
  std::memset(index, 0, sizeof index);
  index[0] = cell;
  index[1] = cell;
  index[2] = 1;
}

// Cell `cell` of the element, every value, as raw bytes.
inline std::vector<char> cell_bytes(const c_file& file, const std::string& group,
                                    const std::string& element, int cell) {
  const element_definition e = inquire(file, element);
  int index[15];
  index_of_cell(cell, index);
  // `room` is both the buffer size and the size given to the read; three REALs make 12 bytes, and
  // two texts of width 8 make 16.
  int room = e.values() * e.value_bytes();
  std::vector<char> bytes(static_cast<std::size_t>(room));
  check(vobex_get_elements(file.fd(), group.c_str(), element.c_str(), index, nullptr, &room,
                           bytes.data()),
        "read " + group + "/" + element);
  return bytes;
}

inline std::vector<float> reals(const c_file& file, const std::string& group,
                                const std::string& element, int cell = 1) {
  const std::vector<char> bytes = cell_bytes(file, group, element, cell);
  // Four bytes per value: a 12-byte cell gives 3 floats.
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

inline std::vector<int> ints(const c_file& file, const std::string& group,
                             const std::string& element, int cell = 1) {
  const std::vector<char> bytes = cell_bytes(file, group, element, cell);
  std::vector<int> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

// The texts of the cell as stored, padding kept.
inline std::vector<std::string> texts(const c_file& file, const std::string& group,
                                      const std::string& element, int cell = 1) {
  // The element is inquired a second time here only for its width; 16 bytes at width 8 split into
  // two 8-character strings.
  const int width = inquire(file, element).width;
  const std::vector<char> bytes = cell_bytes(file, group, element, cell);
  std::vector<std::string> values;
  for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(width)) {
    values.emplace_back(bytes.data() + at, static_cast<std::size_t>(width));
  }
  return values;
}

inline int max_cell(const c_file& file, const std::string& group) {
  int cells = 0;
  check(vobex_max_cell_index(file.fd(), group.c_str(), &cells), "cells of " + group);
  return cells;
}

// A reshaped element: the first `keep` of its own values per cell (all of
// them for -1), then these.
struct extra_values {
  // The raw 4-byte float values to append to each cell.
  std::vector<float> reals;
  std::vector<int> ints;
  std::vector<std::string> texts;  // padded to the element's width
  // `keep` of -1 keeps every stored value; with `keep` 2 and three reals in `reals`, each cell
  // holds 5 values.
  int keep = -1;
};

// Copies the template case at from to path, every definition, attribute and
// value, except that each element named in extra is reshaped: longer than its
// variable's position, as the format allows, or shorter.
inline void copy_reshaped(const std::string& from, const std::string& path,
                          const std::map<std::string, extra_values>& extra) {
  // If anything throws, both descriptors are closed by their destructors.
  c_file source(from, 'r');
  c_file target(path);
  // Elements shared by several cells are defined in the target only once.
  std::set<std::string> defined;
  char group[VOBEX_NAME_LEN + 1] = {};
  char cell[VOBEX_NAME_LEN + 1] = {};
  for (int more = vobex_first_group(source.fd(), group, cell); more == VOBEX_OK;
       more = vobex_next_group(source.fd(), group, cell)) {
    // `count` goes in as the capacity of `slots` and comes back as the cell's element count.
    int count = VOBEX_MAX_CELL_ELEMENTS;
    std::vector<char> slots((VOBEX_NAME_LEN + 1) * VOBEX_MAX_CELL_ELEMENTS);
    check(vobex_cell_elements(source.fd(), cell, &count, slots.data()),
          "cell " + std::string(cell));
    std::vector<std::string> elements;
    // Names are fetched one at a time by position, keeping the source's order.
    for (int i = 0; i < count; ++i) {
      char name[VOBEX_NAME_LEN + 1] = {};
      check(vobex_cell_element_at(source.fd(), cell, i, name), "cell " + std::string(cell));
      elements.emplace_back(name);
    }
    for (const std::string& name : elements) {
      if (!defined.insert(name).second) {
        continue;
      }
      element_definition e = inquire(source, name);
      const auto widened = extra.find(name);
      if (widened != extra.end()) {
        const extra_values& more_values = widened->second;
        // The target gets a single dimension of kept plus added values: dims {4} with `keep` -1
        // and 2 reals become {6}, and several dimensions collapse into one.
        const int added = static_cast<int>(more_values.reals.size() + more_values.ints.size() +
                                           more_values.texts.size());
        const int kept = more_values.keep < 0 ? e.values() : more_values.keep;
        e.dims = {kept + added};
      }
      check(vobex_define_element(target.fd(), name.c_str(), e.type, e.width,
                                 static_cast<int>(e.dims.size()), e.dims.data(), e.quantity, e.unit,
                                 e.description),
            "define " + name);
    }
    std::vector<const char*> names;
    for (const std::string& name : elements) {
      names.push_back(name.c_str());
    }
    // The pointers stay valid because `elements` outlives the call.
    check(vobex_define_cell(target.fd(), cell, count, names.data()), "define " + std::string(cell));
    int ndims = VOBEX_MAX_DIMS;
    int dims[VOBEX_MAX_DIMS] = {};
    int order[VOBEX_MAX_DIMS] = {};
    char padded_cell[VOBEX_NAME_LEN + 1] = {};
    check(vobex_inquire_group(source.fd(), group, padded_cell, &ndims, dims, order),
          "group " + std::string(group));
    // The template's item groups are empty (a variable dimension reads 0),
    // its cell-1 groups fixed at 1.
    check(vobex_define_group(target.fd(), group, cell, ndims, dims),
          "define " + std::string(group));
    // Integer attributes are copied by index under their own names.
    int attributes = 0;
    check(vobex_int_attribute_count(source.fd(), group, &attributes), "attributes");
    for (int i = 0; i < attributes; ++i) {
      char attribute[VOBEX_NAME_LEN + 1] = {};
      int value = 0;
      check(vobex_int_attribute_at(source.fd(), group, i, attribute, &value), "attribute");
      check(vobex_put_int_attribute(target.fd(), group, attribute, &value), "attribute");
    }
    // Cells run from 1 up to the source group's highest cell.
    for (int c = 1; c <= max_cell(source, group); ++c) {
      for (const std::string& name : elements) {
        std::vector<char> bytes = cell_bytes(source, group, name, c);
        const auto widened = extra.find(name);
        if (widened != extra.end()) {
          const extra_values& v = widened->second;
          if (v.keep >= 0) {
            const element_definition e = inquire(source, name);
            // Trims to the kept values; `keep` 1 of a REAL leaves 4 bytes.
            bytes.resize(static_cast<std::size_t>(v.keep * e.value_bytes()));
          }
          const auto append = [&bytes](const void* data, std::size_t size) {
            const char* at = static_cast<const char*>(data);
            bytes.insert(bytes.end(), at, at + size);
          };
          // Appended in a fixed order: reals, then ints, then texts.
          append(v.reals.data(), v.reals.size() * 4);
          append(v.ints.data(), v.ints.size() * 4);
          for (std::string text : v.texts) {
            // Each text is padded with spaces, or cut, to the element's width.
            text.resize(static_cast<std::size_t>(inquire(source, name).width), ' ');
            append(text.data(), text.size());
          }
        }
        int index[15];
        index_of_cell(c, index);
        // No length is passed, so the bytes must match the target's definition of kept plus added
        // values.
        check(vobex_put_elements(target.fd(), group, name.c_str(), index, nullptr, bytes.data()),
              "write " + std::string(group) + "/" + name);
      }
    }
  }
  // The target is closed explicitly so that a failed close throws; the source is closed by its
  // destructor.
  target.close();
}

}  // namespace foreign_case

#endif  // TARNO_TESTS_MODEL_FOREIGN_CASE_SUPPORT_H_
