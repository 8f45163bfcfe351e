// The entry points the case library calls.
#include <cstring>

#include "api_support.h"
#include "element_io.h"
#include "model.h"

using namespace vobex;

namespace {

// Reads the caller's room, the byte size of the buffer a read may fill, and refuses a negative
// value with VOBEX_E_ARGUMENT before it is widened to uint64_t.
uint64_t room_of(const int* room) {
  int r = out_argument(room, "the room");
  if (r < 0) {
    fail(VOBEX_E_ARGUMENT, "room " + std::to_string(r) + " is negative");
  }
  return static_cast<uint64_t>(r);
}

// Type names as the inquiry reports them; a value outside the three listed gives the empty text.
const char* type_text(Type type) {
  switch (type) {
    case Type::integer:
      return "INTEGER";
    case Type::real:
      return "REAL";
    case Type::text:
      return "CHARACTE";
  }
  return "";
}

// Like room_of, but kept as an int and naming the argument in the message, for rooms counted in
// slots rather than bytes.
int room_count(const int* n, const char* what) {
  int room = out_argument(n, what);
  if (room < 0) {
    fail(VOBEX_E_ARGUMENT, std::string(what) + " " + std::to_string(room) + " is negative");
  }
  return room;
}

}  // namespace

// Opens through the registry and stores the new descriptor number in fd; the same registry
// resolves that number in every later call.
VOBEX_EXPORT int vobex_open(int* fd, const char* data_path, const char* def_path, char coding,
                            char access) {
  (void)coding;
  return guarded([&] {
    int& out = out_argument(fd, "the descriptor");
    out = registry().open(data_path, def_path, access);
  });
}

VOBEX_EXPORT int vobex_close(const int* fd) {
  return guarded([&] { registry().close(fd); });
}

VOBEX_EXPORT int vobex_flush_definitions(const int* fd) {
  return guarded([&] { registry().flush(fd); });
}

VOBEX_EXPORT int vobex_flush_data(const int* fd) {
  return guarded([&] { registry().flush(fd); });
}

// Only a descriptor the registry hands out as writable is accepted; the group and element names
// resolve to one target, and index selects the cells written from buffer.
VOBEX_EXPORT int vobex_put_elements(const int* fd, const char* group, const char* element,
                                    const int* index, const int* order, const void* buffer) {
  (void)order;
  return guarded([&] {
    Descriptor& d = registry().get_writable(fd);
    Target t =
        find_target(*d.image, name_argument(group, "group"), name_argument(element, "element"));
    write_values(t, index, static_cast<const std::byte*>(buffer));
  });
}

// Reads the values index selects into buffer, bounded by room, which room_of has already checked.
VOBEX_EXPORT int vobex_get_elements(const int* fd, const char* group, const char* element,
                                    const int* index, const int* order, const int* room,
                                    void* buffer) {
  (void)order;
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    Target t =
        find_target(*d.image, name_argument(group, "group"), name_argument(element, "element"));
    read_values(t, index, static_cast<std::byte*>(buffer), room_of(room));
  });
}

// Same read as vobex_get_elements, but a non-text element is refused before anything is read.
VOBEX_EXPORT int vobex_get_string_elements(const int* fd, const char* group, const char* element,
                                           const int* index, const int* order, const int* room,
                                           char* buffer) {
  (void)order;
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    Target t =
        find_target(*d.image, name_argument(group, "group"), name_argument(element, "element"));
    if (t.element.type != Type::text) {
      fail(VOBEX_E_ARGUMENT, "element " + quoted(t.element.name) + " is not a text element");
    }
    read_values(t, index, reinterpret_cast<std::byte*>(buffer), room_of(room));
  });
}

// ndims is optional and works both ways: on entry it is the room of dims, on return the element's
// full dimension count. With room 2 and an element of three dims, dims[0] and dims[1] are written
// and ndims comes back as 3.
VOBEX_EXPORT int vobex_inquire_element(const int* fd, const char* element, char* type,
                                       int* byte_size, char* quantity, char* unit,
                                       char* description, int* ndims, int* dims) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    const Element& e = d.image->element(name_argument(element, "element"));
    int room = ndims == nullptr ? 0 : room_count(ndims, "the room of dims");
    if (room > 0 && dims == nullptr) {
      fail(VOBEX_E_ARGUMENT, "dims is a null pointer");
    }
    put_text(type, type_text(e.type));
    if (byte_size != nullptr) {
      *byte_size = static_cast<int>(e.width);
    }
    put_text(quantity, e.quantity);
    put_text(unit, e.unit);
    put_text(description, e.description);
    for (int i = 0; i < room && i < static_cast<int>(e.dims.size()); ++i) {
      dims[i] = static_cast<int>(e.dims[i]);
    }
    if (ndims != nullptr) {
      *ndims = static_cast<int>(e.dims.size());
    }
  });
}

// Unlike the element inquiry, ndims is required here; a room of 0 lets dims and order be null,
// which asks only for the cell name and the dimension count.
VOBEX_EXPORT int vobex_inquire_group(const int* fd, const char* group, char* cell, int* ndims,
                                     int* dims, int* order) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    Group& g = d.image->group(name_argument(group, "group"));
    int room = room_count(ndims, "the room of dims");
    if (room > 0 && (dims == nullptr || order == nullptr)) {
      fail(VOBEX_E_ARGUMENT, "dims or order is a null pointer");
    }
    put_padded(cell, d.image->cells[g.cell].name, kNameLength);
    int n = static_cast<int>(g.dims.size());
    for (int i = 0; i < room && i < n; ++i) {
      // A dimension defined as 0 reports the extent written so far instead; order lists each
      // reported dimension in its own place, 1 to n.
      dims[i] = static_cast<int>(g.dims[i] != 0 ? g.dims[i] : g.written[i]);
      order[i] = i + 1;
    }
    *ndims = n;
  });
}

// Reports the extent written along the group's first dimension.
VOBEX_EXPORT int vobex_max_cell_index(const int* fd, const char* group, int* max_index) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    int& out = out_argument(max_index, "max_index");
    out = static_cast<int>(d.image->group(name_argument(group, "group")).written[0]);
  });
}

// count carries the room in slots on entry and the number of names on return; a cell with more
// elements than the room is refused before anything is written.
VOBEX_EXPORT int vobex_cell_elements(const int* fd, const char* cell, int* count, char* names) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    const Cell& c = d.image->cell(name_argument(cell, "cell"));
    size_t room = static_cast<size_t>(room_count(count, "the room of names"));
    size_t n = c.elements.size();
    if (n > room) {
      fail(VOBEX_E_RANGE, "cell " + quoted(c.name) + " has " + std::to_string(n) +
                              " elements, more than the room for " + std::to_string(room));
    }
    out_argument(names, "names");
    // Each name fills a 17-byte slot, blank-padded. With room 3 and two names, bytes 0 to 33 hold
    // the slots and the NUL goes at byte 34; with room 2 the NUL replaces byte 33.
    for (size_t i = 0; i < n; ++i) {
      const std::string& name = d.image->elements[c.elements[i]].name;
      std::memcpy(names + 17 * i, name.data(), name.size());
      std::memset(names + 17 * i + name.size(), ' ', 17 - name.size());
    }
    // The NUL follows the last slot, or takes its last blank when the names
    // fill the room, so that the room is never exceeded.
    names[n < room ? 17 * n : 17 * n - 1] = '\0';
    *count = static_cast<int>(n);
  });
}

// Starts the group walk for this descriptor: the first group is reported and the cursor is set to
// the second, which vobex_next_group advances.
VOBEX_EXPORT int vobex_first_group(const int* fd, char* group, char* cell) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    out_argument(group, "group");
    if (d.image->groups.empty()) {
      fail(VOBEX_E_NOT_FOUND, "file '" + d.image->path + "' has no groups");
    }
    const Group& g = d.image->groups[0];
    put_text(group, g.name);
    put_text(cell, d.image->cells[g.cell].name);
    d.next_group = 1;
  });
}

// Reports the group at the cursor and moves the cursor on; past the last group the call fails with
// VOBEX_E_NOT_FOUND and the cursor stays where it is.
VOBEX_EXPORT int vobex_next_group(const int* fd, char* group, char* cell) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    out_argument(group, "group");
    if (d.next_group >= d.image->groups.size()) {
      fail(VOBEX_E_NOT_FOUND, "no group follows in file '" + d.image->path + "'");
    }
    const Group& g = d.image->groups[d.next_group++];
    put_text(group, g.name);
    put_text(cell, d.image->cells[g.cell].name);
  });
}

// A group without the named attribute is reported with VOBEX_E_NOT_FOUND.
VOBEX_EXPORT int vobex_get_int_attribute(const int* fd, const char* group, const char* attribute,
                                         int* value) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    Group& g = d.image->group(name_argument(group, "group"));
    std::string_view name = name_argument(attribute, "attribute");
    int& out = out_argument(value, "value");
    const Attribute* a = find_attribute(g, name);
    if (a == nullptr) {
      fail(VOBEX_E_NOT_FOUND, "attribute " + quoted(name) + " does not exist in group " +
                                  quoted(g.name) + " in file '" + d.image->path + "'");
    }
    out = a->value;
  });
}

// Needs a writable descriptor; once put_attribute stores the value, the image is marked dirty.
VOBEX_EXPORT int vobex_put_int_attribute(const int* fd, const char* group, const char* attribute,
                                         const int* value) {
  return guarded([&] {
    Descriptor& d = registry().get_writable(fd);
    Group& g = d.image->group(name_argument(group, "group"));
    std::string_view name = name_argument(attribute, "attribute");
    int v = out_argument(value, "value");
    put_attribute(g, name, v);
    d.image->dirty = true;
  });
}

// Reports the group's first attribute; value is optional, and a group without attributes gives
// VOBEX_E_NOT_FOUND.
VOBEX_EXPORT int vobex_first_int_attribute(const int* fd, const char* group, char* attribute,
                                           int* value) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    Group& g = d.image->group(name_argument(group, "group"));
    out_argument(attribute, "attribute");
    if (g.attributes.empty()) {
      fail(VOBEX_E_NOT_FOUND,
           "group " + quoted(g.name) + " has no attributes in file '" + d.image->path + "'");
    }
    put_text(attribute, g.attributes[0].name);
    if (value != nullptr) {
      *value = g.attributes[0].value;
    }
  });
}

// A null text returns VOBEX_E_ARGUMENT with nothing written, and any mode but 0 returns it with
// text emptied. Mode 0 copies the last error with its terminator, so text must have room for it.
VOBEX_EXPORT int vobex_error(int mode, char* text) {
  if (text == nullptr) {
    return VOBEX_E_ARGUMENT;
  }
  if (mode != 0) {
    text[0] = '\0';
    return VOBEX_E_ARGUMENT;
  }
  return guarded(
      [&] {
        const char* last = last_error();
        std::memcpy(text, last, std::strlen(last) + 1);
      },
      false);
}
