#include "template_writer.h"

#include <map>
#include <stdexcept>

#include <vobex/vobex.h>

namespace {

// Closes the descriptor on every path out, so that a failure leaves no
// descriptor of the file open in this process.
class created_file {
 public:
  explicit created_file(const std::string& path) : path_(path) {
    check(vobex_create(&fd_, path.c_str()), "creating the file");
  }
  created_file(const created_file&) = delete;
  created_file& operator=(const created_file&) = delete;
  ~created_file() {
    if (open_) {
      vobex_close(&fd_);
    }
  }

  const int* fd() const { return &fd_; }

  void close() {
    check(vobex_close(&fd_), "closing the file");
    open_ = false;
  }

  void check(int result, const std::string& action) const {
    if (result == VOBEX_OK) {
      return;
    }
    char text[VOBEX_ERROR_LEN] = {};
    vobex_error(0, text);
    throw std::runtime_error(path_ + ": " + action + ": " + text);
  }

 private:
  std::string path_;
  int fd_ = 0;
  bool open_ = true;
};

int library_type(case_value_type type) {
  switch (type) {
    case case_value_type::integer:
      return VOBEX_TYPE_INTEGER;
    case case_value_type::real:
      return VOBEX_TYPE_REAL;
    case case_value_type::text:
      return VOBEX_TYPE_TEXT;
  }
  return 0;
}

bool same_definition(const case_element_layout& a, const case_element_layout& b) {
  return a.type == b.type && a.width == b.width && a.count == b.count;
}

// Elements are defined once per file: groups that share an element name must
// agree on its definition, or the cell of one of them would lie.
void define_elements(created_file& file, std::span<const case_group_layout> layout) {
  std::map<std::string_view, const case_element_layout*> defined;
  for (const case_group_layout& group : layout) {
    for (const case_element_layout& element : group.elements) {
      auto [slot, added] = defined.emplace(element.name, &element);
      if (!added) {
        if (!same_definition(*slot->second, element)) {
          throw std::runtime_error("layout: element " + std::string(element.name) +
                                   " is defined differently in group " + std::string(group.name));
        }
        continue;
      }
      const std::string name(element.name);
      const int dims[1] = {element.count};
      const int ndims = element.count > 1 ? 1 : 0;
      file.check(vobex_define_element(file.fd(), name.c_str(), library_type(element.type),
                                      element.width, ndims, dims, nullptr, nullptr, nullptr),
                 "defining element " + name);
    }
  }
}

void define_group(created_file& file, const case_group_layout& group) {
  std::vector<std::string> names;
  std::vector<const char*> pointers;
  for (const case_element_layout& element : group.elements) {
    names.emplace_back(element.name);
  }
  for (const std::string& name : names) {
    pointers.push_back(name.c_str());
  }
  const std::string cell(group.cell);
  const std::string name(group.name);
  file.check(vobex_define_cell(file.fd(), cell.c_str(), static_cast<int>(pointers.size()),
                               pointers.data()),
             "defining cell " + cell);
  const int dims[1] = {group.dimension};
  file.check(vobex_define_group(file.fd(), name.c_str(), cell.c_str(), 1, dims),
             "defining group " + name);
}

// The value laid out for the element of that name in layout: texts cut into
// their values, trailing blanks dropped, and padded to the layout's width.
template_value relaid(const template_value& value, std::span<const case_group_layout> layout) {
  const std::string where = std::string(value.group->name) + "/" + std::string(value.element->name);
  const case_group_layout* group = nullptr;
  for (const case_group_layout& candidate : layout) {
    group = candidate.name == value.group->name ? &candidate : group;
  }
  const case_element_layout* element =
      group ? find_case_element(*group, value.element->name) : nullptr;
  if (element == nullptr || element->type != value.element->type ||
      element->count != value.element->count) {
    throw std::runtime_error(where + ": not in the layout given");
  }
  template_value result = value;
  result.group = group;
  result.element = element;
  if (element->type != case_value_type::text) {
    return result;
  }
  const auto from = static_cast<std::size_t>(value.element->width);
  const auto to = static_cast<std::size_t>(element->width);
  result.texts.clear();
  for (std::size_t start = 0; start < value.texts.size(); start += from) {
    std::string text = value.texts.substr(start, from);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.size() > to) {
      throw std::runtime_error(where + ": text wider than the layout's width");
    }
    result.texts += text + std::string(to - text.size(), ' ');
  }
  return result;
}

// The library reads every value of the element from the buffer without a
// length: a short buffer would be read past its end.
const void* value_buffer(const template_value& value) {
  const auto count = static_cast<std::size_t>(value.element->count);
  const auto width = static_cast<std::size_t>(value.element->width);
  bool complete = false;
  const void* buffer = nullptr;
  switch (value.element->type) {
    case case_value_type::integer:
      complete = value.integers.size() == count;
      buffer = value.integers.data();
      break;
    case case_value_type::real:
      complete = value.reals.size() == count;
      buffer = value.reals.data();
      break;
    case case_value_type::text:
      complete = value.texts.size() == count * width;
      buffer = value.texts.data();
      break;
  }
  if (!complete) {
    throw std::runtime_error(std::string(value.group->name) + "/" +
                             std::string(value.element->name) + ": wrong number of values");
  }
  return buffer;
}

// Cell 1 alone is addressed; the element's values lie whole and in position
// order within it.
void put_value(created_file& file, const template_value& value) {
  const int index[15] = {1, 1, 1};
  const int order[5] = {1, 2, 3, 4, 5};
  const void* buffer = value_buffer(value);
  const std::string group(value.group->name);
  const std::string element(value.element->name);
  file.check(vobex_put_elements(file.fd(), group.c_str(), element.c_str(), index, order, buffer),
             "writing " + group + "/" + element);
}

}  // namespace

void write_template_case(const std::string& path, const std::vector<template_value>& values,
                         std::span<const case_group_layout> layout) {
  // Every value is laid out before the file is made.
  std::vector<template_value> laid;
  for (const template_value& value : values) {
    laid.push_back(relaid(value, layout));
  }
  created_file file(path);
  define_elements(file, layout);
  for (const case_group_layout& group : layout) {
    define_group(file, group);
  }
  for (const template_value& value : laid) {
    put_value(file, value);
  }
  for (const case_group_layout& group : layout) {
    if (group.count_attribute.empty()) {
      continue;
    }
    const std::string name(group.name);
    const std::string attribute(group.count_attribute);
    const int zero = 0;
    file.check(vobex_put_int_attribute(file.fd(), name.c_str(), attribute.c_str(), &zero),
               "writing " + name + "/" + attribute);
  }
  file.close();
}
