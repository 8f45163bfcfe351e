/*
 * Checks and fills an item's input properties. validate_input walks the property map: for each
 * visible input without a specified value, input_requirement follows the list dependencies to see
 * whether the current choices select it. A required table is then tested by table_complete, which
 * for a pipe profile checks only the columns that the geometry input mode fills (profile_inputs,
 * columns_complete). get_property guards lookups by the attached species count, and its
 * exceptions, like those of the dependency lookups, reach the caller.
 */
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "items/tarno_item.h"

namespace {

const std::string action_table = "Action table";
const std::string no_dependency = "NoDependency";
const std::string geometry_input = "Geometry input";
const std::string profile = "Profile";

bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

bool is_input_type(tarno_property_types type) {
  return type == HIS || type == CIS || type == NIS;
}

// Exact match: a controlling value of 2.5 selects no list number.
bool selects(const std::vector<int>& numbers, float value) {
  for (int number : numbers) {
    if (static_cast<float>(number) == value) {
      return true;
    }
  }
  return false;
}

// Columns a script fills in each geometry input mode; the others are derived
// (some only at a save), so they need not match the inputs' length.
std::vector<std::string> profile_inputs(const std::string& mode) {
  if (mode == "xyz") {
    return {"X-abs", "Y-abs", "Z-abs"};
  }
  if (mode == "xyz dif") {
    return {"X-diff", "Y-diff", "Z-diff"};
  }
  // Any other mode text falls back to the distance and height columns.
  return {"X-distance", "Height"};
}

// The table check over the given columns only.
bool columns_complete(const tarno_table& table, const std::vector<std::string>& names) {
  // Copies only the named columns, with their unit, key, type, index, column number and spec code,
  // so check_table skips the derived ones; a named column the table lacks makes the profile
  // incomplete.
  tarno_table inputs;
  for (const std::string& name : names) {
    if (!table.has_description(name)) {
      return false;
    }
    const tarno_table_data& data = *table.get_table_data(name);
    inputs.add_column(name, table.get_unit(name), data.key, data.table_type, data.index,
                      data.column_number, "", data.spec_code);
    if (data.table_type == 'S') {
      inputs.set_string_column(name, data.string_data);
    } else {
      inputs.set_float_column(name, data.float_data);
    }
  }
  return inputs.check_table();
}

}  // namespace

bool tarno_item::contains_property(const std::string& description) {
  return properties.contains(description);
}

tarno_property& tarno_item::get_property(std::string description) {
  auto found = properties.find(description);
  if (found == properties.end()) {
    throw std::invalid_argument("Property doesn't exist: " + description);
  }
  // With 3 species attached, a property of species number 4 throws and one of number 3 passes;
  // with no count attached nothing is checked.
  if (number_of_species != nullptr && *number_of_species < found->second.get_species_number()) {
    throw std::invalid_argument("Tarno case only has " + std::to_string(*number_of_species) + " " +
                                description + " is not existing in this case");
  }
  return found->second;
}

void tarno_item::add_data_from_template(
    std::unordered_map<std::string, tarno_prop_template> templates) {
  for (const auto& entry : templates) {
    if (contains_property(entry.first)) {
      // A throw from get_property or from the property's minimum check ends the loop.
      get_property(entry.first).set_value_from_template(entry);
    }
  }
}

bool tarno_item::is_given(const tarno_property& input) {
  // The definitions give a table input no default, so its spec status never
  // says whether a script filled it: its rows do.
  if (is_table_field(input.get_property_spec_inp_fld())) {
    return input.get_spec_status() || input.get_table().has_data();
  }
  return input.get_spec_status();
}

void tarno_item::copy_input(tarno_item& source) {
  for (auto& [description, property] : source.properties) {
    if (is_given(property) && contains_property(description)) {
      get_property(description).copy_data(property);
    }
  }
}

tarno_item::requirement tarno_item::input_requirement(const std::string& description,
                                                      const tarno_property& input) {
  std::unordered_set<std::string> visited{description};
  std::string dependency = input.get_list_dependency();
  std::vector<int> numbers = input.get_view_list_numbers();
  while (dependency != no_dependency) {
    // A chain that comes back would never end; the definitions should hold
    // none, so the input is reported rather than silently accepted.
    if (!visited.insert(dependency).second) {
      return requirement::loops;
    }
    // An absent controlling property raises invalid_argument, and one without a value raises
    // runtime_error. Example: view bits 5 give numbers {1, 3}; a controlling value of 2 ends with
    // not_required, while 3 moves on to that property's own dependency.
    const tarno_property& controlling = get_property(dependency);
    if (!selects(numbers, controlling.get_scalar_float())) {
      return requirement::not_required;
    }
    dependency = controlling.get_list_dependency();
    numbers = controlling.get_view_list_numbers();
  }
  return requirement::required;
}

bool tarno_item::table_complete(const std::string& description, const tarno_property& input) {
  const tarno_table& table = input.get_table();
  if (description != profile || !contains_property(geometry_input)) {
    return table.check_table();
  }
  // Only a Profile on an item that has a Geometry input takes this path; the mode is read as
  // choice text.
  return columns_complete(table, profile_inputs(get_property(geometry_input).get_scalar_str()));
}

std::vector<std::string> tarno_item::validate_input(int view_filter) {
  std::vector<std::string> missing;
  for (auto& [description, property] : properties) {
    bool action = description == action_table;
    // Inputs with type code J are skipped, and so are those whose view mask shares no bit with the
    // filter.
    if (is_input_type(property.get_property_type()) && !action &&
        property.get_input_type_code() != 'J' && (property.get_view_mask() & view_filter) != 0) {
      if (property.get_spec_status()) {
        continue;
      }
      requirement need = input_requirement(description, property);
      if (need == requirement::not_required) {
        continue;
      }
      // A looping chain is reported even when the table is complete; a required scalar input is
      // always reported here.
      if (need == requirement::required && is_table_field(property.get_property_spec_inp_fld()) &&
          table_complete(description, property)) {
        continue;
      }
      missing.push_back(description);
    } else if (action) {
      // Checked while the item uses its action table, and for an item whose type name is Time
      // table.
      if (is_action_table_used() && !property.get_table().check_table()) {
        missing.push_back(description);
      }
      if (type_name == "Time table" && !property.get_table().check_table()) {
        missing.push_back(description);
      }
    }
  }
  return missing;
}
