// Output indices and run messages of a case with results.

#include <algorithm>
#include <cctype>

#include "model/tarno_model.h"

namespace {

using index_cache = std::unordered_map<std::string, std::vector<int>>;
using pending_index = std::vector<std::pair<tarno_property*, int>>;

// 0-based position of each key in an index group; a repeated key keeps its
// first position.
std::unordered_map<std::string, std::size_t> key_positions(vobex_file& file,
                                                           const std::string& group,
                                                           const std::string& key_element,
                                                           int cells) {
  std::unordered_map<std::string, std::size_t> positions;
  if (cells <= 0) {
    return positions;
  }
  std::vector<std::string> keys(static_cast<std::size_t>(cells));
  file.get_string_element(group, key_element, 1, cells, 1, 8, keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    positions.emplace(keys[i], i);
  }
  return positions;
}

int value_at(const std::vector<int>& entry, std::size_t position) {
  return position < entry.size() ? entry[position] : 0;
}

// Rows of one quantity of a component: connection point c starts (c - 1) x E
// rows after the first (x 1 without elements), element points run 0 to E.
int quantity_rows(int points, int elements) {
  if (elements > 0) {
    return std::max(points - 1, 1) * elements + 1;
  }
  return points;
}

bool is_physical_output(tarno_property_types type) {
  return type == GLOQUANT || type == HOS || type == HOV;
}
bool is_node_output(tarno_property_types type) {
  return type == GLOQUANT || type == NOS || type == NOV;
}
bool is_control_output(tarno_property_types type) {
  return type == GLOQUANT || type == COS || type == COV;
}

}  // namespace

std::string tarno_model::to_lower(std::string text) const {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

void tarno_model::reload_component_indices() {
  // Every group index is computed before any is stored, so a failed read
  // leaves the indices of the last complete pass.
  pending_index pending;
  const auto index_of = [this](const std::string& group, const std::string& postfix) {
    auto found = output_indices.find(postfix);
    if (found == output_indices.end()) {
      const int cells = output_file.get_maxdim_index(group);
      std::vector<int> values(static_cast<std::size_t>(std::max(cells, 0)));
      if (cells > 0) {
        output_file.get_int_element(group, "Ndx_" + to_lower(postfix), 1, cells, 1, values);
      }
      found = output_indices.emplace(postfix, std::move(values)).first;
    }
    return &found->second;
  };

  // Physical components. The species stride is the rows of one species over
  // the components of the run, counted now: the count at load goes stale as
  // components are added or deleted.
  output_indices.clear();
  const std::string h_group = "H_COMP_INDEX";
  const auto h_positions =
      key_positions(output_file, h_group, "H_comp_key", output_file.get_maxdim_index(h_group));
  int stride = 0;
  for (auto& [key, component] : phys_comps) {
    if (h_positions.contains(key) && component.contains_property("Composition 1 1")) {
      stride +=
          quantity_rows(component.get_number_of_connnect_points(), component.get_num_elements());
    }
  }
  for (auto& [key, component] : phys_comps) {
    const auto position = h_positions.find(key);
    const int elements = component.get_num_elements();
    for (auto& [description, property] : component) {
      if (!is_physical_output(property.get_property_type())) {
        continue;
      }
      int index = 0;
      if (position != h_positions.end()) {
        index = value_at(*index_of(h_group, property.get_tro_postfix()), position->second);
      }
      const int species = property.get_species_number();
      if (index > 0 && property.get_property_type() == GLOQUANT && species <= species_count) {
        // Connection points are stored from 0; a point-less quantity starts
        // at the first point.
        const int point = property.is_con_point_quant() ? property.get_connection_point() + 1 : 1;
        index += (point - 1) * (elements != 0 ? elements : 1);
        index += species != 0 ? (species - 1) * stride : 0;
      }
      pending.emplace_back(&property, index);
    }
  }

  output_indices.clear();
  const std::string n_group = "H_NODE_INDEX";
  const auto n_positions =
      key_positions(output_file, n_group, "H_node_key", output_file.get_maxdim_index(n_group));
  for (auto& [key, node] : nodes) {
    const auto position = n_positions.find(key);
    for (auto& [description, property] : node) {
      if (!is_node_output(property.get_property_type())) {
        continue;
      }
      int index = 0;
      if (position != n_positions.end()) {
        index = value_at(*index_of(n_group, property.get_tro_postfix()), position->second);
      }
      pending.emplace_back(&property, index);
    }
  }

  output_indices.clear();
  const std::string c_group = "C_COMP_INDEX";
  const int c_cells = output_file.get_maxdim_index(c_group);
  const auto c_positions = key_positions(output_file, c_group, "C_comp_key", c_cells);
  for (auto& [key, component] : ctrl_comps) {
    const auto position = c_positions.find(key);
    for (auto& [description, property] : component) {
      if (!is_control_output(property.get_property_type())) {
        continue;
      }
      int index = 0;
      if (position != c_positions.end()) {
        if (output_indices.empty()) {
          std::vector<int> values(static_cast<std::size_t>(c_cells));
          for (const auto& [postfix, element] :
               {std::pair{"CHANNEL", "Frst_chn_ndx"}, std::pair{"COS", "Frst_cos_ndx"},
                std::pair{"COV", "Frst_cov_ndx"}}) {
            output_file.get_int_element(c_group, element, 1, c_cells, 1, values);
            output_indices[postfix] = values;
          }
        }
        const auto entry = output_indices.find(property.get_tro_postfix());
        index = entry == output_indices.end() ? 0 : value_at(entry->second, position->second);
      }
      // Channels follow one another from the first; channel c has index c - 1.
      if (index > 0 && property.get_property_type() == GLOQUANT) {
        index += property.get_index();
      }
      pending.emplace_back(&property, index);
    }
  }
  for (auto& [property, index] : pending) {
    property->set_group_index(index);
  }
  // Later species have plain bases: the binding must know where offsets end.
  indexed_species = std::max(species_count, 0);
  indexed_species_stride = stride;
}

void tarno_model::load_steady_messages() {
  if (steady_messages_pending) {
    require_output_file();
    load_message("STEADY_MESSAGE");
    steady_messages_pending = false;
  }
}

void tarno_model::load_unsteady_messages() {
  if (unsteady_messages_pending) {
    require_output_file();
    load_message("UNSTEADY_MESSAGE");
    unsteady_messages_pending = false;
  }
}

void tarno_model::load_message(std::string group) {
  const int cells = output_file.get_maxdim_index(group);
  if (cells <= 0) {
    return;
  }
  std::vector<std::string> texts(cells);
  std::vector<std::string> classes(cells);
  std::vector<std::string> keys(cells);
  std::vector<float> times(cells);
  output_file.get_string_element(group, "Message", 1, cells, 1, 256, texts);
  output_file.get_string_element(group, "Message_class", 1, cells, 1, 1, classes);
  output_file.get_string_element(group, "Message_comp_key", 1, cells, 1, 8, keys);
  output_file.get_float_element(group, "Time", 1, cells, 1, times);
  for (int i = 0; i < cells; ++i) {
    const char type = classes[i].empty() ? '\0' : classes[i][0];
    tarno_item* item = nullptr;
    if (auto found = phys_comps.find(keys[i]); found != phys_comps.end()) {
      item = &found->second;
    } else if (auto control = ctrl_comps.find(keys[i]); control != ctrl_comps.end()) {
      item = &control->second;
    } else if (auto node = nodes.find(keys[i]); node != nodes.end()) {
      item = &node->second;
    }
    // A message about an item the case lacks is dropped.
    if (item != nullptr) {
      item->add_message(texts[i], type, times[i]);
    }
  }
}
