// Adding items to a case: components and nodes by type name or as copies,
// and the signal lines that the connection operations make. Every new item
// takes a key from the case's one counter, a default name free in the case
// and the flags new and modified; nothing reaches the case file before the
// next save.

#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "model/case_file_io.h"
#include "model/copy_names.h"
#include "model/edit_mark.h"
#include "model/item_carry.h"
#include "model/tarno_model.h"

namespace {

const std::string species_tank_type = "Multi species supplier tank";
constexpr std::size_t max_name_length = 128;

// The digits after the key's letter; the counter may have run past seven.
int key_number(const std::string& key) {
  return std::stoi(key.substr(1));
}

// Inputs of the given kind are marked so that the next save writes them; a
// choice of a control or node input starts at its first entry.
void mark_inputs(tarno_item& item, tarno_property_types kind, bool first_choice) {
  for (auto& [description, property] : item) {
    if (property.get_property_type() != kind) {
      continue;
    }
    if (first_choice && property.get_property_spec_inp_fld() == 'C') {
      property.set_scalar(1.0F);
    }
    // Also marks the table of a table-kind input.
    property.set_modified(true);
  }
}

void mark_new(tarno_item& item, int number, const std::vector<float>& position) {
  item.set_comp_key(number);
  item.set_new(true);
  item.set_modified(true);
  item.set_position(position);
}

}  // namespace

void tarno_model::check_position(const std::vector<float>& position) {
  if (position.size() < 2) {
    throw std::invalid_argument("A position needs two values, x and y; " +
                                std::to_string(position.size()) + " given");
  }
}

std::string tarno_model::default_name(const std::string& letter, const std::string& prefix,
                                      const std::string& own_key) {
  // Starts at the key's number; only the local count grows, not the counter.
  long long number = next_seq_nr;
  std::string name = letter + std::to_string(number);
  while (check_name(prefix + " " + name, own_key)) {
    name = letter + std::to_string(++number);
  }
  return name;
}

std::string tarno_model::component_class_key(const std::string& type_name) {
  const std::string class_key = definitions->get_key_of_type(type_name);
  if (class_key.empty()) {
    throw std::invalid_argument(type_name + " is not a Tarno component");
  }
  if (definitions->is_obsolete(class_key)) {
    throw std::invalid_argument(type_name + " is obsolete component");
  }
  if (!definitions->is_phys_comp(class_key) && !definitions->is_ctrl_comp(class_key)) {
    throw std::invalid_argument(type_name + " is not a Tarno component");
  }
  return class_key;
}

tarno_component& tarno_model::add_component(std::string type_name, std::vector<float> position) {
  check_position(position);
  const std::string class_key = component_class_key(type_name);
  if (definitions->is_phys_comp(class_key)) {
    return add_physical(class_key, type_name, position);
  }
  return add_control(class_key, type_name, position);
}

tarno_component& tarno_model::add_physical(const std::string& class_key,
                                           const std::string& type_name,
                                           const std::vector<float>& position) {
  // The species limit is checked before anything is stored or counted.
  const bool species_tank = type_name == species_tank_type;
  if (species_tank && species_count >= max_species) {
    throw std::runtime_error("Number of different species is greater than the maximum which is " +
                             std::to_string(max_species));
  }
  const std::string prefix = definitions->get_phys_name_prefix(class_key);
  tarno_component component = definitions->get_component_template(class_key);
  const std::string key = get_unique_key(&phys_comps, 'H', next_seq_nr);
  component.set_name(default_name(prefix.substr(0, 1), prefix, key));
  mark_new(component, key_number(key), position);
  for (auto& [description, property] : component) {
    property.set_unit_factor(possible_units, case_units);
  }
  mark_inputs(component, HIS, false);

  tarno_component& stored = phys_comps.emplace(key, std::move(component)).first->second;
  if (species_tank) {
    ++species_count;
  }
  ++num_phys_comps;
  // Species beyond the case's count are refused from the start, as for a
  // loaded component.
  stored.set_number_of_species(&species_count);
  phys_comp_names[stored.get_complete_name_spec()] = &stored;
  return stored;
}

void tarno_model::switch_to_control_modes() {
  const char* flags[] = {"Engineering mode", "Transient mode", "Control", "Cavitation"};
  // Every flag is found before the first one changes.
  for (const char* flag : flags) {
    get_property(flag);
  }
  if (get_property("Control").get_scalar_float() != 0.0F) {
    return;
  }
  get_property("Engineering mode").set_scalar(0.0F);
  get_property("Transient mode").set_scalar(1.0F);
  switch_control(true);
  switch_cavitation(true);
}

tarno_component& tarno_model::add_control(const std::string& class_key,
                                          const std::string& type_name,
                                          const std::vector<float>& position) {
  const std::string prefix = definitions->get_ctrl_name_prefix(class_key);
  const std::string class_name = definitions->get_ctrl_class_name(class_key);
  std::vector<int> max_inputs = definitions->get_max_input_channels(class_key);
  std::vector<int> min_inputs = definitions->get_min_input_channels(class_key);
  std::vector<std::string> input_types = definitions->get_input_channel_type(class_key);
  std::vector<std::string> output_types = definitions->get_output_channel_type(class_key);
  // Only a readable "Control" flag lets the case take its first controller.
  get_property("Control").get_scalar_float();

  const std::string key = get_unique_key(&ctrl_comps, 'C', next_seq_nr);
  tarno_component component(key_number(key), class_name, class_key, prefix,
                            default_name(prefix.substr(0, 1), prefix, key), tarno_type::control,
                            type_name, type_name);
  mark_new(component, key_number(key), position);
  component.set_max_input_channels(std::move(max_inputs));
  // Validation reads the fewest lines of each channel as well.
  component.set_min_input_channels(std::move(min_inputs));
  component.set_input_channel_type(std::move(input_types));
  component.set_output_channel_type(std::move(output_types));
  for (auto& [description, property] : component) {
    property.set_unit_factor(possible_units, case_units);
  }
  mark_inputs(component, CIS, true);

  // The first control component switches the case to transient computation
  // with control and cavitation.
  switch_to_control_modes();
  tarno_component& stored = ctrl_comps.emplace(key, std::move(component)).first->second;
  ctrl_comp_names[stored.get_complete_name_spec()] = &stored;
  ++num_ctrl_comps;
  return stored;
}

std::unordered_map<std::string, tarno_component*>& tarno_model::names_of(
    const tarno_component& component) {
  return component.get_item_type() == tarno_type::physical ? phys_comp_names : ctrl_comp_names;
}

void tarno_model::discard_new_component(const std::string& key) {
  if (auto found = phys_comps.find(key); found != phys_comps.end()) {
    // Only the model named the new component, so its one entry is under its
    // complete name: no scan of the whole index.
    erase_name_entry(phys_comp_names, found->second.get_complete_name_spec(), &found->second);
    if (found->second.get_type_name() == species_tank_type) {
      --species_count;
    }
    retire_item(phys_comps, found);
    --num_phys_comps;
  } else if (auto control = ctrl_comps.find(key); control != ctrl_comps.end()) {
    erase_name_entry(ctrl_comp_names, control->second.get_complete_name_spec(), &control->second);
    retire_item(ctrl_comps, control);
    --num_ctrl_comps;
  }
}

tarno_component& tarno_model::add_component(std::string type_name, std::vector<float> position,
                                            std::string name) {
  check_position(position);
  // Before anything changes: the first control component switches modes.
  if (name.size() > max_name_length) {
    throw std::length_error("String is longer than 128 characters: " + name);
  }
  name = case_io::stored_text(name);
  const std::string class_key = component_class_key(type_name);
  const std::string prefix = definitions->is_phys_comp(class_key)
                                 ? definitions->get_phys_name_prefix(class_key)
                                 : definitions->get_ctrl_name_prefix(class_key);
  // Checked before the component is made, so a refused name changes nothing.
  // A fresh key is nobody's own key.
  if (check_name(prefix + " " + name, unref_key)) {
    throw std::invalid_argument("Component with name " + name + " already exists");
  }
  tarno_component& component = add_component(type_name, position);
  rename_new_component(component, name);
  return component;
}

void tarno_model::rename_new_component(tarno_component& component, const std::string& name) {
  const std::string key = component.get_key_as_string();
  try {
    auto& index = names_of(component);
    erase_name_entry(index, component.get_complete_name_spec(), &component);
    component.set_name(name);
    index[component.get_complete_name_spec()] = &component;
  } catch (...) {
    // A name over its limit: the new component leaves the case again.
    discard_new_component(key);
    throw;
  }
}

std::string tarno_model::copy_name(const tarno_item& source, const std::string& prefix,
                                   const std::string& own_key) {
  const std::string name = case_io::stored_text(source.get_name());
  if (!check_name(prefix + " " + name, own_key)) {
    return name;
  }
  // The stem keeps at most 125 bytes, fewer once the number grows long.
  for (long long i = 0;; ++i) {
    const std::string candidate = suffixed_copy_name(name, i, 125);
    if (!check_name(prefix + " " + candidate, own_key)) {
      return candidate;
    }
  }
}

tarno_component& tarno_model::add_component(tarno_component* source, std::vector<float> position) {
  if (source == nullptr) {
    throw std::invalid_argument("No component given to copy");
  }
  // A copy that fails changes nothing: not the counter, nor the modes that a
  // first control component switches.
  const edit_mark mark = mark_edit(source->get_item_type() == tarno_type::control);
  tarno_component& component = add_component(source->get_type_name(), position);
  const std::string key = component.get_key_as_string();
  try {
    const std::string name = copy_name(*source, component.get_name_prefix(), key);
    erase_name_entry(names_of(component), component.get_complete_name_spec(), &component);
    component.set_name(name);
    // The source's inputs are taken whole, species beyond this case's count
    // included; the count is attached again afterwards.
    component.set_number_of_species(nullptr);
    component.copy_input(*source);
    // A copy keeps what the source holds besides its input (a disused pipe
    // stays disused, its texts stay), under its own name and position.
    item_carry::carry_held(component, *source);
    if (component.get_item_type() == tarno_type::physical) {
      component.set_number_of_species(&species_count);
    }
    names_of(component)[component.get_complete_name_spec()] = &component;
  } catch (...) {
    discard_new_component(key);
    restore_mark(mark);
    throw;
  }
  return component;
}

tarno_node& tarno_model::add_node(std::string type_name, std::vector<float> position) {
  check_position(position);
  const std::string class_key = definitions->get_key_of_type(type_name);
  if (class_key.empty()) {
    throw std::invalid_argument(type_name + " is not a Tarno node");
  }
  if (definitions->is_obsolete(class_key)) {
    throw std::invalid_argument(type_name + " is obsolete component");
  }
  if (!definitions->is_node(class_key)) {
    throw std::invalid_argument(type_name + " is not a Tarno node");
  }
  return add_node_of_class(class_key, position);
}

tarno_node& tarno_model::add_node_of_class(const std::string& class_key,
                                           const std::vector<float>& position) {
  const std::string prefix = definitions->get_node_name_prefix(class_key);
  tarno_node node = definitions->get_node_template(class_key);
  const std::string key = get_unique_key(&nodes, 'N', next_seq_nr);
  node.set_name(default_name(prefix.substr(0, 1), prefix, key));
  mark_new(node, key_number(key), position);
  mark_inputs(node, NIS, true);
  // A new node shows its values in the case's units, as a loaded one does.
  for (auto& [description, property] : node) {
    property.set_unit_factor(possible_units, case_units);
  }
  tarno_node& stored = nodes.emplace(key, std::move(node)).first->second;
  node_names[stored.get_complete_name_spec()] = &stored;
  ++num_nodes;
  return stored;
}

tarno_node& tarno_model::add_node(tarno_node* source, std::vector<float> position) {
  if (source == nullptr) {
    throw std::invalid_argument("No node given to copy");
  }
  const edit_mark mark = mark_edit(false);
  tarno_node& node = add_node(source->get_type_name(), position);
  const std::string key = node.get_key_as_string();
  try {
    // Cut only where the suffix would not fit the name field.
    const std::string stem = case_io::stored_text(source->get_name());
    std::string name;
    for (long long i = 1;; ++i) {
      name = suffixed_copy_name(stem, i, std::string::npos);
      if (!check_name(source->get_name_prefix() + " " + name, key)) {
        break;
      }
    }
    const std::string default_complete_name = node.get_complete_name_spec();
    node.set_name(name);
    node_names.erase(default_complete_name);
    node_names[node.get_complete_name_spec()] = &node;
    node.copy_input(*source);
    item_carry::carry_held(node, *source);
  } catch (...) {
    // A name over its limit or a refused input: the copy leaves the case.
    erase_name_entries(node_names, &node);
    if (auto added = nodes.find(key); added != nodes.end()) {
      retire_item(nodes, added);
    }
    restore_mark(mark);
    throw;
  }
  return node;
}

tarno_sig_line& tarno_model::add_sigline(std::string line_type, std::vector<float> position) {
  check_position(position);
  // Every listed key is a key of sig_lines: the map answers in constant time.
  const std::string key = get_unique_key(&sig_lines, 'S', next_seq_nr);
  tarno_sig_line line(key_number(key), default_name("S", "Signal", key));
  line.set_signal_line_type(std::move(line_type));
  line.set_new(true);
  line.set_modified(true);
  line.set_position(position);
  tarno_sig_line& stored = sig_lines.emplace(key, std::move(line)).first->second;
  sig_line_names[stored.get_complete_name_spec()] = &stored;
  sig_line_keys.push_back(key);
  ++num_sig_lines;
  return stored;
}
