#include "template_writer.h"

#include <map>
#include <stdexcept>

#include <vobex/vobex.h>
#include <vobex/vobex_handle.h>

namespace {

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
void define_elements(vobex_io::handle& file, std::span<const case_group_layout> layout) {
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
      file.define_element(std::string(element.name), library_type(element.type), element.width,
                          element.count > 1 ? std::vector<int>{element.count} : std::vector<int>{});
    }
  }
}

void define_group(vobex_io::handle& file, const case_group_layout& group) {
  std::vector<std::string> names;
  for (const case_element_layout& element : group.elements) {
    names.emplace_back(element.name);
  }
  file.define_cell(std::string(group.cell), names);
  file.define_group(std::string(group.name), std::string(group.cell), {group.dimension});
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
void put_value(vobex_io::handle& file, const template_value& value) {
  const void* buffer = value_buffer(value);
  file.put(std::string(value.group->name), std::string(value.element->name),
           vobex_io::range::cells(1, 1), buffer);
}

}  // namespace

void write_template_case(const std::string& path, const std::vector<template_value>& values,
                         std::span<const case_group_layout> layout) {
  // Every value is laid out before the file is made.
  std::vector<template_value> laid;
  for (const template_value& value : values) {
    laid.push_back(relaid(value, layout));
  }
  vobex_io::handle file = vobex_io::handle::create(path);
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
    file.put_attribute(std::string(group.name), std::string(group.count_attribute), 0);
  }
  file.close();
}
