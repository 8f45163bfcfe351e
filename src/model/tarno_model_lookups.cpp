#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "model/tarno_model.h"

namespace {

// The case-wide variables that the number of output time steps comes from.
constexpr const char* simulation_time = "Simulation time";
constexpr const char* time_step = "Time step";
constexpr const char* output_increment = "Output increment";

template <typename Map>
auto* find_by_complete_name(Map& items, const std::string& name) {
  for (auto& [key, item] : items) {
    if (item.get_complete_name_spec() == name) {
      return &item;
    }
  }
  return static_cast<typename Map::mapped_type*>(nullptr);
}

// The index entry under name belongs to an item other than the own one.
template <typename Item>
bool indexed_for_other(const std::unordered_map<std::string, Item*>& index, const std::string& name,
                       const std::string& own_key) {
  auto entry = index.find(name);
  return entry != index.end() && entry->second->get_key_as_string() != own_key;
}

template <typename Item>
std::vector<std::string> complete_names(const std::vector<Item*>& items) {
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const Item* item : items) {
    names.push_back(item->get_complete_name_spec());
  }
  return names;
}

}  // namespace

tarno_component& tarno_model::get_component(const std::string& name) {
  auto indexed = phys_comp_names.find(name);
  if (indexed != phys_comp_names.end()) {
    return *indexed->second;
  }
  if (auto indexed_control = ctrl_comp_names.find(name); indexed_control != ctrl_comp_names.end()) {
    return *indexed_control->second;
  }
  // The indexes keep the names the case model gave; an item renamed through
  // its own set_name is found only by a scan.
  if (auto* component = find_by_complete_name(phys_comps, name)) {
    return *component;
  }
  if (auto* component = find_by_complete_name(ctrl_comps, name)) {
    return *component;
  }
  throw std::invalid_argument(name + "does not exist in TarnoModel object");
}

tarno_node& tarno_model::get_node(const std::string& name) {
  auto indexed = node_names.find(name);
  if (indexed == node_names.end()) {
    throw std::invalid_argument(name + "does not exist in TarnoModel object");
  }
  return *indexed->second;
}

tarno_sig_line& tarno_model::get_signal_line(const std::string& name) {
  if (auto indexed = sig_line_names.find(name); indexed != sig_line_names.end()) {
    return *indexed->second;
  }
  if (auto* line = find_by_complete_name(sig_lines, name)) {
    return *line;
  }
  throw std::invalid_argument(name + " not found");
}

tarno_property& tarno_model::get_property(std::string name) {
  if (auto found = glob_vars.find(name); found != glob_vars.end()) {
    return found->second;
  }
  if (auto found = mode_options.find(name); found != mode_options.end()) {
    return found->second;
  }
  throw std::invalid_argument(name + " does not exist in TarnoModel object");
}

bool tarno_model::has_property(std::string name) {
  return glob_vars.contains(name) || mode_options.contains(name);
}

bool tarno_model::component_exists(std::string name) {
  return find_by_complete_name(phys_comps, name) != nullptr ||
         find_by_complete_name(ctrl_comps, name) != nullptr;
}

bool tarno_model::component_exists(tarno_component& component) {
  const std::string key = component.get_key_as_string();
  return phys_comps.contains(key) || ctrl_comps.contains(key);
}

bool tarno_model::node_exists(tarno_node node) {
  return nodes.contains(node.get_key_as_string());
}

bool tarno_model::sig_line_exists(tarno_sig_line line) {
  return sig_lines.contains(line.get_key_as_string());
}

std::vector<tarno_component*> tarno_model::get_all_components() {
  std::vector<tarno_component*> all;
  all.reserve(phys_comps.size() + ctrl_comps.size());
  for (auto& [key, component] : phys_comps) {
    all.push_back(&component);
  }
  for (auto& [key, component] : ctrl_comps) {
    all.push_back(&component);
  }
  return all;
}

std::vector<std::string> tarno_model::get_all_components_str() {
  return complete_names(get_all_components());
}

std::vector<tarno_component*> tarno_model::get_all_pipes() {
  std::vector<tarno_component*> pipes;
  for (auto& [key, component] : phys_comps) {
    if (component.is_pipe()) {
      pipes.push_back(&component);
    }
  }
  return pipes;
}

std::vector<tarno_node*> tarno_model::get_all_nodes() {
  std::vector<tarno_node*> all;
  all.reserve(nodes.size());
  for (auto& [key, node] : nodes) {
    all.push_back(&node);
  }
  return all;
}

std::vector<std::string> tarno_model::get_all_nodes_str() {
  return complete_names(get_all_nodes());
}

std::vector<tarno_sig_line*> tarno_model::get_all_signal_lines() {
  std::vector<tarno_sig_line*> all;
  all.reserve(sig_lines.size());
  for (auto& [key, line] : sig_lines) {
    all.push_back(&line);
  }
  return all;
}

std::vector<tarno_component*> tarno_model::get_components_with_keyword(std::string keyword) {
  std::vector<tarno_component*> found;
  for (auto& [key, component] : phys_comps) {
    if (component.has_keyword(keyword)) {
      found.push_back(&component);
    }
  }
  return found;
}

std::vector<std::string> tarno_model::get_components_name_with_keyword(std::string keyword) {
  return complete_names(get_components_with_keyword(keyword));
}

std::vector<tarno_node*> tarno_model::get_nodes_with_keyword(std::string keyword) {
  std::vector<tarno_node*> found;
  for (auto& [key, node] : nodes) {
    if (node.has_keyword(keyword)) {
      found.push_back(&node);
    }
  }
  return found;
}

std::vector<std::string> tarno_model::get_node_names_with_keyword(std::string keyword) {
  return complete_names(get_nodes_with_keyword(keyword));
}

int tarno_model::get_num_time_steps() {
  // Looked up with insertion: a variable the case lacks becomes a default
  // property, which then reports that it has no input.
  const float simulation = glob_vars[simulation_time].get_scalar_float();
  const float step = glob_vars[time_step].get_scalar_float();
  const float increment = glob_vars[output_increment].get_scalar_float();
  if (step == 0.0F) {
    throw std::runtime_error(std::string(time_step) + " is 0: no number of time steps");
  }
  if (increment == 0.0F) {
    throw std::runtime_error(std::string(output_increment) + " is 0: no number of time steps");
  }
  const float steps = std::floor(simulation / step / increment) + 1.0F;
  // Compared in double: the float nearest to INT_MAX lies above it.
  const double as_double = static_cast<double>(steps);
  if (!std::isfinite(steps) || as_double >= 2147483648.0 || as_double < -2147483648.0) {
    throw std::runtime_error(std::string(simulation_time) + " / " + time_step + " / " +
                             output_increment + " gives no valid number of time steps");
  }
  return static_cast<int>(steps);
}

void tarno_model::switch_control(bool on) {
  get_property("Control").set_scalar(on ? 1.0F : 0.0F);
  // A mode reaches the file only through a save, which runs only when the
  // case counts as changed.
  modified = true;
}

void tarno_model::switch_cavitation(bool on) {
  get_property("Cavitation").set_scalar(on ? 1.0F : 0.0F);
  modified = true;
}

bool tarno_model::check_name(std::string name, std::string own_key) {
  // Names of physical components and nodes clash whatever item holds them,
  // the caller's own included; those of control components and signal lines
  // exempt the own key. Complete names are compared whole: names are held as
  // the case file gives them back, and the blank after the prefix is part of
  // the complete name of an item with the empty name.
  return phys_comp_names.contains(name) || indexed_for_other(ctrl_comp_names, name, own_key) ||
         node_names.contains(name) || indexed_for_other(sig_line_names, name, own_key);
}

bool tarno_model::check_name(std::string name) {
  return find_by_complete_name(phys_comps, name) != nullptr ||
         find_by_complete_name(ctrl_comps, name) != nullptr ||
         find_by_complete_name(nodes, name) != nullptr ||
         find_by_complete_name(sig_lines, name) != nullptr;
}

bool tarno_model::glob_var_modified() {
  for (auto& [description, variable] : glob_vars) {
    if (variable.is_modified()) {
      return true;
    }
  }
  return false;
}
