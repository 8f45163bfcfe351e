// Units of a case: one current unit per unit dimension, taken from a
// predefined unit group of the definitions or set unit by unit (the user
// group), and the unit factors of the items' properties that follow them.

#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"
#include "model/case_file_layout.h"
#include "model/tarno_model.h"
#include "model/unit_factors.h"

namespace {

constexpr const char* user_group = "UNIT_GROUP_USER";

std::invalid_argument no_dimension(const std::string& dimension) {
  return std::invalid_argument(dimension + " does not exist");
}

std::vector<std::string> read_unit_texts(vobex_file& file, const char* element) {
  std::vector<std::string> texts(case_user_units);
  file.get_string_element("CASE_INFORMATION", element, 1, 1, 1,
                          find_case_element("CASE_INFORMATION", element)->width, texts);
  return texts;
}

}  // namespace

std::vector<std::vector<std::string>> tarno_model::get_case_units() const {
  std::vector<std::vector<std::string>> pairs;
  pairs.reserve(case_units.size());
  for (const auto& [dimension, unit] : case_units) {
    pairs.push_back({dimension, unit});
  }
  return pairs;
}

std::vector<std::string> tarno_model::get_possible_dimensions(std::string dimension) const {
  auto units = possible_units.find(dimension);
  if (units == possible_units.end()) {
    throw no_dimension(dimension);
  }
  std::vector<std::string> names;
  names.reserve(units->second.size());
  for (const auto& [name, factor] : units->second) {
    names.push_back(name);
  }
  return names;
}

std::string tarno_model::get_current_dim(std::string dimension) {
  if (!possible_units.contains(dimension)) {
    throw no_dimension(dimension);
  }
  // Looked up without insertion: asking must not give the case a unit.
  auto unit = case_units.find(dimension);
  return unit == case_units.end() ? std::string() : unit->second;
}

void tarno_model::set_unit(std::string dimension, std::string unit) {
  auto units = possible_units.find(dimension);
  if (units == possible_units.end()) {
    throw no_dimension(dimension);
  }
  if (!units->second.contains(unit)) {
    throw std::invalid_argument(unit + " does not exist for " + dimension);
  }
  case_units[dimension] = unit;
  unit_group = user_group;
  set_unit_factors();
  modified = true;
}

void tarno_model::switch_to_unit_SI() {
  take_unit_group("UNIT_GROUP_SI");
  modified = true;
}

void tarno_model::switch_to_unit_UK() {
  take_unit_group("UNIT_GROUP_UK");
  modified = true;
}

void tarno_model::switch_to_unit_US() {
  take_unit_group("UNIT_GROUP_US");
  modified = true;
}

void tarno_model::switch_to_unit_Tarno() {
  take_unit_group("UNIT_GROUP_TR");
  modified = true;
}

void tarno_model::switch_to_unit_user() {
  take_user_units();
  modified = true;
}

void tarno_model::take_unit_group(const std::string& group, bool with_factors) {
  // Read first: a group the definitions cannot give leaves the units alone.
  tarno_property::unit_selection units = definitions->get_unit_group(group);
  case_units = std::move(units);
  unit_group = group;
  if (with_factors) {
    set_unit_factors();
  }
}

void tarno_model::take_user_units(bool with_factors) {
  const std::vector<std::string> names = read_unit_texts(input_file, "User_unit_descr");
  const std::vector<std::string> dimensions = read_unit_texts(input_file, "User_unit_dims");
  if (names[0].empty()) {
    take_unit_group(user_group, with_factors);
    return;
  }
  // In place: dimensions the list does not name keep their unit, and a later
  // entry of a dimension overrides an earlier one.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) {
      case_units[dimensions[i]] = names[i];
    }
  }
  unit_group = user_group;
  if (with_factors) {
    set_unit_factors();
  }
}

void tarno_model::set_unit_factors() {
  // Case-wide variables keep the factors they got when they were read.
  unit_factors factors(possible_units, case_units);
  for (auto& [key, component] : phys_comps) {
    factors.apply(component);
  }
  for (auto& [key, component] : ctrl_comps) {
    factors.apply(component);
  }
  for (auto& [key, node] : nodes) {
    factors.apply(node);
  }
}

void tarno_model::save_unit_system() {
  const case_element_layout& group_layout = *find_case_element("CASE_INFORMATION", "Unit_group");
  // Every text is checked before the first write, so a refused unit system
  // leaves the file as it was.
  if (unit_group.size() > static_cast<std::size_t>(group_layout.width)) {
    throw std::runtime_error("write_string_elements(): error during strncpy_s");
  }
  if (unit_group == user_group) {
    write_user_units(case_units);
  }
  input_file.write_string_elements("CASE_INFORMATION", "Unit_group", 1, 1, 1, group_layout.width,
                                   {unit_group});
}

void tarno_model::write_user_units(const tarno_property::unit_selection& units) {
  const case_element_layout& name_layout =
      *find_case_element("CASE_INFORMATION", "User_unit_descr");
  const case_element_layout& dim_layout = *find_case_element("CASE_INFORMATION", "User_unit_dims");
  std::vector<std::string> names;
  std::vector<std::string> dimensions;
  for (const auto& [dimension, unit] : units) {
    if (names.size() == static_cast<std::size_t>(case_user_units))
      break;
    names.push_back(unit);
    dimensions.push_back(dimension);
  }
  names.resize(case_user_units);
  dimensions.resize(case_user_units);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() > static_cast<std::size_t>(name_layout.width) ||
        dimensions[i].size() > static_cast<std::size_t>(dim_layout.width)) {
      throw std::runtime_error("write_string_elements(): error during strncpy_s");
    }
  }
  input_file.write_string_elements("CASE_INFORMATION", "User_unit_descr", 1, 1, 1,
                                   name_layout.width, names);
  input_file.write_string_elements("CASE_INFORMATION", "User_unit_dims", 1, 1, 1, dim_layout.width,
                                   dimensions);
}
