// The definition API: making files and their definitions, for our own tools and
// stand-ins, and read-only inquiries the tools need.
#include <string>
#include <vector>

#include "api_support.h"
#include "model.h"

using namespace vobex;

namespace {

// Checks a C dimension list and copies it. least is 0 for elements and 1 for groups, and the upper
// bound is kMaxDims. A zero entry passes here; in ensure_caps a group dimension of 0 grows without
// a fixed size.
std::vector<uint32_t> dims_argument(int ndims, const int* dims, int least, const char* what) {
  if (ndims < least || ndims > kMaxDims) {
    fail(VOBEX_E_ARGUMENT, std::string(what) + " needs " + std::to_string(least) +
                               " to 5 dimensions, not " + std::to_string(ndims));
  }
  // dims may be null only when ndims is 0.
  if (ndims > 0 && dims == nullptr) {
    fail(VOBEX_E_ARGUMENT, "dims is a null pointer");
  }
  std::vector<uint32_t> out;
  for (int i = 0; i < ndims; ++i) {
    if (dims[i] < 0) {
      fail(VOBEX_E_ARGUMENT,
           std::string(what) + " dimension " + std::to_string(i + 1) + " is negative");
    }
    out.push_back(static_cast<uint32_t>(dims[i]));
  }
  return out;
}

// A null text becomes empty instead of failing, so quantity, unit and description are optional.
std::string_view optional_text(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace

// *fd is assigned only after create returns, so a failed create leaves the caller's value
// unchanged.
VOBEX_EXPORT int vobex_create(int* fd, const char* path) {
  return guarded([&] {
    int& out = out_argument(fd, "the descriptor");
    out = registry().create(path);
  });
}

VOBEX_EXPORT int vobex_define_element(const int* fd, const char* name, int type, int width,
                                      int ndims, const int* dims, const char* quantity,
                                      const char* unit, const char* description) {
  return guarded([&] {
    // Definitions need a descriptor that is writable; the inquiries below use get.
    Descriptor& d = registry().get_writable(fd);
    if (type != VOBEX_TYPE_INTEGER && type != VOBEX_TYPE_REAL && type != VOBEX_TYPE_TEXT) {
      fail(VOBEX_E_ARGUMENT, "element type " + std::to_string(type) + " is not 1, 2 or 3");
    }
    // Only texts must have a width of at least 1; for numbers, width is passed on as given.
    if (type == VOBEX_TYPE_TEXT && width < 1) {
      fail(VOBEX_E_ARGUMENT, "text width " + std::to_string(width) + " is below 1");
    }
    std::vector<uint32_t> value_dims = dims_argument(ndims, dims, 0, "an element");
    // A null name becomes empty and is left for define_element to judge.
    std::string_view n = name == nullptr ? std::string_view() : std::string_view(name);
    define_element(*d.image, n, static_cast<Type>(type), static_cast<uint32_t>(width), value_dims,
                   optional_text(quantity), optional_text(unit), optional_text(description));
  });
}

VOBEX_EXPORT int vobex_define_cell(const int* fd, const char* name, int count,
                                   const char* const* elements) {
  return guarded([&] {
    Descriptor& d = registry().get_writable(fd);
    // A negative count, or a missing list that should hold entries, is rejected before any name is
    // read; a count of 0 gives an empty list.
    if (count < 0 || (count > 0 && elements == nullptr)) {
      fail(VOBEX_E_ARGUMENT, "the element list of a cell is missing");
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // Each name is copied into a std::string, so the caller's strings need not outlive the call.
      names.emplace_back(name_argument(elements[i], "element"));
    }
    std::string_view n = name == nullptr ? std::string_view() : std::string_view(name);
    define_cell(*d.image, n, names);
  });
}

VOBEX_EXPORT int vobex_define_group(const int* fd, const char* name, const char* cell, int ndims,
                                    const int* dims) {
  return guarded([&] {
    Descriptor& d = registry().get_writable(fd);
    std::vector<uint32_t> group_dims = dims_argument(ndims, dims, 1, "a group");
    std::string_view n = name == nullptr ? std::string_view() : std::string_view(name);
    define_group(*d.image, n, name_argument(cell, "cell"), group_dims);
  });
}

VOBEX_EXPORT int vobex_int_attribute_count(const int* fd, const char* group, int* count) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    int& out = out_argument(count, "count");
    // The attribute count is narrowed to int for the C caller.
    out = static_cast<int>(d.image->group(name_argument(group, "group")).attributes.size());
  });
}

VOBEX_EXPORT int vobex_int_attribute_at(const int* fd, const char* group, int index,
                                        char* attribute, int* value) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    Group& g = d.image->group(name_argument(group, "group"));
    // The output buffer is checked before the index, so a null buffer fails as an argument error
    // even for a position that does not exist.
    out_argument(attribute, "attribute");
    if (index < 0 || static_cast<size_t>(index) >= g.attributes.size()) {
      fail(VOBEX_E_NOT_FOUND,
           "group " + quoted(g.name) + " has no attribute at position " + std::to_string(index));
    }
    // attribute must have room for the name and its NUL, because put_text writes both with no
    // bound. value is optional: a null pointer skips it.
    put_text(attribute, g.attributes[index].name);
    if (value != nullptr) {
      *value = g.attributes[index].value;
    }
  });
}

VOBEX_EXPORT int vobex_cell_element_at(const int* fd, const char* cell, int index, char* element) {
  return guarded([&] {
    Descriptor& d = registry().get(fd);
    const Cell& c = d.image->cell(name_argument(cell, "cell"));
    out_argument(element, "element");
    if (index < 0 || static_cast<size_t>(index) >= c.elements.size()) {
      fail(VOBEX_E_NOT_FOUND,
           "cell " + quoted(c.name) + " has no element at position " + std::to_string(index));
    }
    put_text(element, d.image->elements[c.elements[index]].name);
  });
}
