// Carrying a whole case into a new, empty one, as the rebuild of an old case
// on the current template does: every item keeps its key, name, texts,
// flags, inputs and connections; only its storage is new. The source case is
// only read.

#include <stdexcept>

#include "model/tarno_model.h"

namespace {

const std::string species_tank_type = "Multi species supplier tank";

bool is_table_field(const tarno_property& property) {
  const char field = property.get_property_spec_inp_fld();
  return field == 'N' || field == 'S' || field == 'T';
}

// The copy is written whole at the next save, its tables into storage of
// this case: the source's storage keys mean nothing here.
template <typename Item>
Item& carried(Item& copy, const std::string& null_key, const tarno_property::unit_table& units,
              const tarno_property::unit_selection& selected) {
  copy.set_new(true);
  copy.set_modified(true);
  for (auto& [description, property] : copy) {
    property.set_modified(true);
    property.set_unit_factor(units, selected);
    if (is_table_field(property)) {
      property.get_table().set_keys(null_key);
    }
  }
  return copy;
}

// Connection records point into the source case; they are made again here.
tarno_component unlinked(const tarno_component& source) {
  tarno_component copy = source;
  for (const auto& [point, node] : source.get_node_records()) {
    copy.disconnect(point);
  }
  for (bool input_side : {true, false}) {
    for (const auto& [point, line] : source.get_sigline_records(input_side)) {
      copy.disconnect(point, input_side);
    }
  }
  return copy;
}

}  // namespace

void tarno_model::carry_case_from(tarno_model& source) {
  if (!phys_comps.empty() || !ctrl_comps.empty() || !nodes.empty() || !sig_lines.empty()) {
    throw std::logic_error("A case is carried into an empty case only");
  }
  next_seq_nr = source.next_seq_nr;
  for (const auto& [key, component] : source.phys_comps) {
    tarno_component& copy = phys_comps.emplace(key, unlinked(component)).first->second;
    carried(copy, unref_key, possible_units, case_units);
    copy.set_number_of_species(&species_count);
    species_count += copy.get_type_name() == species_tank_type ? 1 : 0;
    phys_comp_names[copy.get_complete_name_spec()] = &copy;
  }
  for (const auto& [key, component] : source.ctrl_comps) {
    tarno_component& copy = ctrl_comps.emplace(key, unlinked(component)).first->second;
    carried(copy, unref_key, possible_units, case_units);
    ctrl_comp_names[copy.get_complete_name_spec()] = &copy;
  }
  for (const auto& [key, node] : source.nodes) {
    tarno_node& copy = nodes.emplace(key, node).first->second;
    copy.disconnect();
    carried(copy, unref_key, possible_units, case_units);
    node_names[copy.get_complete_name_spec()] = &copy;
  }
  for (const auto& [key, line] : source.sig_lines) {
    tarno_sig_line& copy = sig_lines.emplace(key, line).first->second;
    carried(copy, unref_key, possible_units, case_units);
    sig_line_names[copy.get_complete_name_spec()] = &copy;
  }
  sig_line_keys = source.sig_line_keys;
  num_phys_comps = static_cast<int>(phys_comps.size());
  num_ctrl_comps = static_cast<int>(ctrl_comps.size());
  num_nodes = static_cast<int>(nodes.size());
  num_sig_lines = static_cast<int>(sig_lines.size());
  carry_connections_from(source);

  // Case-wide variables and modes by their keys; the units stay the
  // template's.
  for (auto& [description, variable] : glob_vars) {
    if (auto old = source.glob_vars.find(description); old != source.glob_vars.end()) {
      variable.copy_data(old->second);
      variable.set_modified(true);
    }
  }
  for (auto& [name, flag] : mode_options) {
    if (auto old = source.mode_options.find(name); old != source.mode_options.end()) {
      flag.copy_data(old->second);
      flag.set_modified(true);
    }
  }
  unnamed_view_bits = source.unnamed_view_bits;
}

void tarno_model::carry_connections_from(tarno_model& source) {
  // Nodes in their own order of components, so that each lists them as before.
  for (const auto& [key, node] : source.nodes) {
    tarno_node& own = nodes.at(key);
    for (const tarno_component* component : node.get_connected_components()) {
      tarno_component* copy = find_any_component(component->get_key_as_string());
      for (const auto& [point, recorded] : component->get_node_records()) {
        if (recorded->get_key() == node.get_key()) {
          copy->connect(own, point);
        }
      }
      own.connect(*copy);
    }
  }
  for (const auto& [key, line] : source.sig_lines) {
    tarno_sig_line& own = sig_lines.at(key);
    tarno_component* sender = line.get_output_component();
    tarno_component* receiver = line.get_input_component();
    if (sender != nullptr) {
      own.connect_output(*find_any_component(sender->get_key_as_string()),
                         line.get_output_connection_point());
    }
    if (receiver != nullptr) {
      own.connect_input(*find_any_component(receiver->get_key_as_string()),
                        line.get_input_connection_point());
    }
  }
  // Line records in each component's own order.
  for (auto* items : {&source.phys_comps, &source.ctrl_comps}) {
    for (const auto& [key, component] : *items) {
      tarno_component* copy = find_any_component(key);
      for (bool input_side : {true, false}) {
        for (const auto& [point, line] : component.get_sigline_records(input_side)) {
          copy->connect(sig_lines.at(line->get_key_as_string()), point, input_side);
        }
      }
    }
  }
}
