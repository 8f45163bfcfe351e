// Copying the whole network of another case into this one: its components,
// then its nodes with the components attached to them, then its signal lines,
// each made anew here by the adding and connecting operations. The other case
// is only read.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "model/edit_mark.h"
#include "model/item_carry.h"
#include "model/tarno_model.h"

namespace {

const std::string species_tank_type = "Multi species supplier tank";

// The text the case model has always given for a link to an item it did not
// copy.
std::out_of_range missing_copy() {
  return std::out_of_range("invalid unordered_map<K, T> key");
}

bool is_table_field(const tarno_property& property) {
  const char field = property.get_property_spec_inp_fld();
  return field == 'N' || field == 'S' || field == 'T';
}

// Everything of a copy is written at the next save. Table columns lose the
// storage keys of the source case, so that they get keys of this one.
void mark_copied(tarno_item& item, const std::string& null_key, bool reset_table_keys) {
  item.set_new(true);
  item.set_modified(true);
  for (auto& [description, property] : item) {
    property.set_modified(true);
    if (reset_table_keys && is_table_field(property)) {
      property.get_table().set_keys(null_key);
    }
  }
}

std::vector<float> shifted(const tarno_item& item, float dy) {
  std::vector<float> position = item.get_position();
  if (position.size() < 2) {
    throw std::invalid_argument(item.get_complete_name_spec() +
                                " has a position of fewer than two values");
  }
  position[1] += dy;
  return position;
}

// The point at which the source component holds the source node, by key:
// complete names may repeat.
int point_on(const tarno_component& component, const tarno_node& node) {
  for (const auto& [point, recorded] : component.get_node_records()) {
    if (recorded->get_key() == node.get_key()) {
      return point;
    }
  }
  throw std::runtime_error(node.get_complete_name_spec() + " not connected to component " +
                           component.get_complete_name_spec());
}

}  // namespace

void tarno_model::copy_all_from_model(tarno_model& other) {
  // Taken first: copying a case into itself must not copy its copies.
  const std::vector<tarno_component*> components = other.get_all_components();
  const std::vector<tarno_node*> source_nodes = other.get_all_nodes();
  const std::vector<tarno_sig_line*> lines = other.get_all_signal_lines();

  float lowest = 0.0F;
  bool any = false;
  for (auto& [key, component] : phys_comps) {
    const std::vector<float> position = component.get_position();
    if (position.size() >= 2 && (!any || position[1] < lowest)) {
      lowest = position[1];
      any = true;
    }
  }
  const float dy = lowest - 10.0F;

  // The other case is checked whole before anything is copied.
  std::unordered_set<const tarno_component*> copied(components.begin(), components.end());
  int tanks = 0;
  for (const tarno_component* component : components) {
    shifted(*component, dy);
    tanks += component->get_type_name() == species_tank_type ? 1 : 0;
  }
  if (tanks > max_species - species_count) {
    throw std::runtime_error("Number of different species is greater than the maximum which is " +
                             std::to_string(max_species));
  }
  for (const tarno_node* node : source_nodes) {
    shifted(*node, dy);
    for (const tarno_component* component : node->get_connected_components()) {
      if (!copied.contains(component)) {
        throw missing_copy();
      }
    }
  }
  for (const tarno_sig_line* line : lines) {
    if (!copied.contains(line->get_output_component()) ||
        !copied.contains(line->get_input_component())) {
      throw missing_copy();
    }
  }

  // A failure part way (a connection the case refuses, a copy's input) takes
  // every copy out again.
  const edit_mark mark = mark_edit(true);
  std::vector<std::string> component_keys;
  std::vector<std::string> node_keys;
  component_keys.reserve(components.size());
  node_keys.reserve(source_nodes.size());
  try {
    // Copies by source: complete names may repeat within a case.
    std::unordered_map<const tarno_component*, tarno_component*> copies;
    for (tarno_component* source : components) {
      tarno_component& copy = add_component(source, shifted(*source, dy));
      component_keys.push_back(copy.get_key_as_string());
      mark_copied(copy, unref_key, true);
      copies[source] = &copy;
    }
    for (tarno_node* source : source_nodes) {
      tarno_node& copy = add_node(source, shifted(*source, dy));
      node_keys.push_back(copy.get_key_as_string());
      mark_copied(copy, unref_key, false);
      for (tarno_component* component : source->get_connected_components()) {
        connect(*copies.at(component), point_on(*component, *source), copy);
      }
    }
    for (tarno_sig_line* line : lines) {
      tarno_item& made =
          connect(*copies.at(line->get_output_component()), line->get_output_connection_point(),
                  *copies.at(line->get_input_component()), line->get_input_connection_point());
      // A line made anew keeps the source line's texts and disused flag too.
      if (auto* made_line = dynamic_cast<tarno_sig_line*>(&made); made_line != nullptr) {
        item_carry::carry_held(*made_line, *line);
      }
    }
  } catch (...) {
    undo_case_copy(mark, component_keys, node_keys);
    throw;
  }
}

void tarno_model::undo_case_copy(const edit_mark& mark,
                                 const std::vector<std::string>& component_keys,
                                 const std::vector<std::string>& node_keys) noexcept {
  try {
    // Lines first, newest first: the copies they join must have none left.
    const std::size_t first_made = std::min(mark.sig_line_keys, sig_line_keys.size());
    const std::vector<std::string> made_lines(
        sig_line_keys.begin() + static_cast<std::ptrdiff_t>(first_made), sig_line_keys.end());
    for (auto key = made_lines.rbegin(); key != made_lines.rend(); ++key) {
      if (auto found = sig_lines.find(*key); found != sig_lines.end()) {
        delete_sig_line(found->second);
      }
    }
    for (auto key = node_keys.rbegin(); key != node_keys.rend(); ++key) {
      if (auto found = nodes.find(*key); found != nodes.end()) {
        delete_node(found->second);
      }
    }
    for (auto key = component_keys.rbegin(); key != component_keys.rend(); ++key) {
      if (tarno_component* copy = find_any_component(*key)) {
        delete_component(*copy);
      }
    }
    restore_mark(mark);
  } catch (...) {
    // Deleting items made moments ago does not fail; the failure of the copy
    // is the one reported.
  }
}
