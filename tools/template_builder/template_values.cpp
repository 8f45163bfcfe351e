/*
 * Turns the template settings and the unit source into values for every cell-1 group of the case
 * file layout. read_template_values first refuses names the layout does not know. It then walks
 * the layout in order and needs a source value for each element, except the two user-unit lists,
 * which are filled from the named unit group. Each value is converted by element type into 32-bit
 * integers, 4-byte reals or fixed-width text, and every error names the group and element. Keys
 * starting with an underscore are comments and are skipped.
 */
#include "template_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view user_unit_names = "User_unit_descr";
constexpr std::string_view user_unit_dims = "User_unit_dims";

// A key counts as a comment only when its first character is an underscore; an empty key does not.
bool is_comment(const std::string& key) {
  return !key.empty() && key.front() == '_';
}

bool is_user_unit_list(std::string_view element) {
  return element == user_unit_names || element == user_unit_dims;
}

[[noreturn]] void fail(const template_value& value, const std::string& problem) {
  throw std::runtime_error(std::string(value.group->name) + "/" + std::string(value.element->name) +
                           ": " + problem);
}

// Also accepts {"bits": [...]}, which ORs the listed bits together: [0, 2] gives 5. Bits 0 to 30
// keep the mask positive as an int32. Unsigned JSON numbers are capped at 2^40 before the range
// check, so very large values fail the check instead of wrapping.
std::int32_t to_integer(const template_value& value, const json& item) {
  if (item.is_object()) {
    if (item.size() != 1 || !item.contains("bits") || !item["bits"].is_array()) {
      fail(value, "an object value must be {\"bits\": [...]}");
    }
    std::uint32_t mask = 0;
    for (const json& bit : item["bits"]) {
      if (!bit.is_number_integer() || bit.get<std::int64_t>() < 0 || bit.get<std::int64_t>() > 30) {
        fail(value, "a bit number must be an integer from 0 to 30");
      }
      mask |= std::uint32_t{1} << bit.get<int>();
    }
    return static_cast<std::int32_t>(mask);
  }
  if (!item.is_number_integer()) {
    fail(value, "an integer is needed, not " + item.dump());
  }
  const std::int64_t number = item.is_number_unsigned()
                                  ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                        item.get<std::uint64_t>(), std::uint64_t{1} << 40))
                                  : item.get<std::int64_t>();
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    fail(value, item.dump() + " does not fit a 32-bit integer");
  }
  return static_cast<std::int32_t>(number);
}

// Converts through double. Values beyond the float range, and non-finite ones, are refused; the
// rest are rounded by the cast.
float to_real(const template_value& value, const json& item) {
  if (!item.is_number()) {
    fail(value, "a number is needed, not " + item.dump());
  }
  const double number = item.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    fail(value, item.dump() + " does not fit a 4-byte real");
  }
  return static_cast<float>(number);
}

// Pads with spaces to exactly the element width, e.g. "abc" at width 8 becomes "abc     ". A
// longer text, or one containing NUL, is refused.
std::string to_text(const template_value& value, const json& item) {
  if (!item.is_string()) {
    fail(value, "a text is needed, not " + item.dump());
  }
  std::string text = item.get<std::string>();
  const auto width = static_cast<std::size_t>(value.element->width);
  if (text.size() > width || text.find('\0') != std::string::npos) {
    fail(value, "\"" + text + "\" does not fit a text of width " + std::to_string(width));
  }
  text.resize(width, ' ');
  return text;
}

// Texts are concatenated, so an element with count values holds count × width characters.
void append(template_value& value, const json& item) {
  switch (value.element->type) {
    case case_value_type::integer:
      value.integers.push_back(to_integer(value, item));
      break;
    case case_value_type::real:
      value.reals.push_back(to_real(value, item));
      break;
    case case_value_type::text:
      value.texts += to_text(value, item);
      break;
  }
}

// A list gives every position; a single value goes to the last position and
// the others stay zero or blank, so that the value a reader takes from the
// last position is the one the source names.
template_value make_value(const case_group_layout& group, const case_element_layout& element,
                          const json& item) {
  // A single value goes after count-1 zeros or blanks. For example, integer count 3 with 7 gives
  // [0, 0, 7], and text width 4, count 2 with "ab" gives four blanks followed by "ab  ".
  template_value value{&group, &element, {}, {}, {}};
  const auto count = static_cast<std::size_t>(element.count);
  if (item.is_array()) {
    if (item.size() != count) {
      fail(value, "a list of " + std::to_string(count) + " values is needed, not " +
                      std::to_string(item.size()));
    }
    for (const json& entry : item) {
      append(value, entry);
    }
    return value;
  }
  value.integers.assign(element.type == case_value_type::integer ? count - 1 : 0, 0);
  value.reals.assign(element.type == case_value_type::real ? count - 1 : 0, 0.0F);
  value.texts.assign(element.type == case_value_type::text ? (count - 1) * element.width : 0, ' ');
  append(value, item);
  return value;
}

// Also fails when object is not a JSON object, so chained lookups report where the structure
// broke.
const json& member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) {
    throw std::runtime_error(where + ": \"" + key + "\" is missing");
  }
  return object[key];
}

// Returns the name of the first unit whose key matches; entries that are not objects are skipped.
std::string unit_name_of_key(const json& unit_table, const std::string& key) {
  for (const json& unit : unit_table) {
    if (unit.is_object() && unit.value("key", "") == key) {
      return member(unit, "name", "unit " + key).get<std::string>();
    }
  }
  throw std::runtime_error("unit group: the unit table has no unit of key " + key);
}

// The pairs of the named unit group, in the source's order, each dimension
// with the name of its unit.
std::vector<std::pair<std::string, std::string>> unit_group_pairs(const json& units,
                                                                  const std::string& name) {
  // Both the units list and the named group must be present. The group's keys are dimensions and
  // its values are unit keys.
  const json& table = member(units, "units", "unit source");
  const json& group =
      member(member(units, "unit_groups", "unit source"), name.c_str(), "unit source unit_groups");
  if (!table.is_array() || !group.is_object()) {
    throw std::runtime_error("unit source: \"units\" must be a list, " + name + " an object");
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [dimension, key] : group.items()) {
    if (!key.is_string()) {
      throw std::runtime_error(name + "/" + dimension + ": a unit key is needed");
    }
    pairs.emplace_back(dimension, unit_name_of_key(table, key.get<std::string>()));
  }
  return pairs;
}

// Both lists hold case_user_units texts; the group's pairs come first and the
// rest stay blank.
void add_user_units(std::vector<template_value>& values, const case_group_layout& group,
                    const json& units, const std::string& unit_group) {
  const auto pairs = unit_group_pairs(units, unit_group);
  json names = json::array();
  json dims = json::array();
  for (const auto& [dimension, unit] : pairs) {
    names.push_back(unit);
    dims.push_back(dimension);
  }
  // More pairs than case_user_units is refused. The empty texts added below become blanks of full
  // width in to_text.
  if (pairs.size() > static_cast<std::size_t>(case_user_units)) {
    throw std::runtime_error(unit_group + ": more than " + std::to_string(case_user_units) +
                             " units");
  }
  while (names.size() < static_cast<std::size_t>(case_user_units)) {
    names.push_back("");
    dims.push_back("");
  }
  values.push_back(make_value(group, *find_case_element(group, user_unit_names), names));
  values.push_back(make_value(group, *find_case_element(group, user_unit_dims), dims));
}

// Names in the source that the layout lacks are refused, so that a typo never
// leaves an element at its silent default.
void check_known_names(const json& groups) {
  // Only groups with dimension 1 may appear, since template values are written to cell 1 alone.
  for (const auto& [group_name, elements] : groups.items()) {
    if (is_comment(group_name)) {
      continue;
    }
    const case_group_layout* group = find_case_group(group_name);
    if (group == nullptr || group->dimension != 1) {
      throw std::runtime_error(group_name + ": not a cell-1 group of the case file layout");
    }
    if (!elements.is_object()) {
      throw std::runtime_error(group_name + ": an object of element values is needed");
    }
    for (const auto& [element, item] : elements.items()) {
      if (is_comment(element)) {
        continue;
      }
      if (find_case_element(*group, element) == nullptr) {
        throw std::runtime_error(group_name + "/" + element + ": not an element of the group");
      }
      if (is_user_unit_list(element)) {
        throw std::runtime_error(group_name + "/" + element +
                                 ": filled from the unit group, not given here");
      }
    }
  }
}

}  // namespace

// Every cell-1 group and element of the layout must appear in the settings, or member throws. The
// user-unit values are added after each group's other elements, and only for groups whose layout
// holds User_unit_descr.
std::vector<template_value> read_template_values(const json& settings, const json& units) {
  const json& groups = member(settings, "groups", "template settings");
  const json& unit_group = member(settings, "user_unit_group", "template settings");
  if (!groups.is_object() || !unit_group.is_string()) {
    throw std::runtime_error("template settings: groups must be an object, user_unit_group a text");
  }
  check_known_names(groups);
  std::vector<template_value> values;
  for (const case_group_layout& group : case_file_groups()) {
    if (group.dimension != 1) {
      continue;
    }
    const std::string group_name(group.name);
    const json& elements = member(groups, group_name.c_str(), "template settings groups");
    for (const case_element_layout& element : group.elements) {
      if (is_user_unit_list(element.name)) {
        continue;
      }
      const std::string element_name(element.name);
      values.push_back(
          make_value(group, element, member(elements, element_name.c_str(), group_name)));
    }
    if (find_case_element(group, user_unit_names) != nullptr) {
      add_user_units(values, group, units, unit_group.get<std::string>());
    }
  }
  return values;
}
