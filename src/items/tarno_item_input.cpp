#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "items/tarno_item.h"

namespace {

const std::string action_table = "Action table";
const std::string no_dependency = "NoDependency";

bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

bool is_input_type(tarno_property_types type) {
  return type == HIS || type == CIS || type == NIS;
}

bool selects(const std::vector<int>& numbers, float value) {
  for (int number : numbers) {
    if (static_cast<float>(number) == value) {
      return true;
    }
  }
  return false;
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
      get_property(entry.first).set_value_from_template(entry);
    }
  }
}

void tarno_item::copy_input(tarno_item& source) {
  for (auto& [description, property] : source.properties) {
    if (property.get_spec_status() && contains_property(description)) {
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
    const tarno_property& controlling = get_property(dependency);
    if (!selects(numbers, controlling.get_scalar_float())) {
      return requirement::not_required;
    }
    dependency = controlling.get_list_dependency();
    numbers = controlling.get_view_list_numbers();
  }
  return requirement::required;
}

std::vector<std::string> tarno_item::validate_input(int view_filter) {
  std::vector<std::string> missing;
  for (auto& [description, property] : properties) {
    bool action = description == action_table;
    if (is_input_type(property.get_property_type()) && !action &&
        property.get_input_type_code() != 'J' && (property.get_view_mask() & view_filter) != 0) {
      if (property.get_spec_status()) {
        continue;
      }
      requirement need = input_requirement(description, property);
      if (need == requirement::not_required) {
        continue;
      }
      if (need == requirement::required && is_table_field(property.get_property_spec_inp_fld()) &&
          property.get_table().check_table()) {
        continue;
      }
      missing.push_back(description);
    } else if (action) {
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
