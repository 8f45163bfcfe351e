// Prototype components and nodes: one per class key, built from the
// definitions at the first request and kept for the life of the process.
#include <utility>

#include "definitions/tarno_definitions.h"

tarno_component& tarno_definitions::get_component_template(std::string key) {
  auto found = component_templates.find(key);
  if (found != component_templates.end()) {
    return found->second;
  }
  // Built whole before it is stored, so a failure stores nothing and a later
  // request tries again.
  property_map properties = get_spec_map(key);
  std::string mask = get_default_mask(key);
  std::string target = get_convert2key(key);
  if (is_phys_comp(key)) {
    std::vector<int> counts = get_spec_counts(key);
    tarno_component prototype(key, get_phys_name_prefix(key), tarno_type::physical,
                              get_physcomp_type(key), counts.at(0), counts.at(1), counts.at(2),
                              get_h_node_count(key), is_controlable(key), get_core_quants(key),
                              std::move(properties), get_ctrl_input_type(key),
                              get_phys_type_name(key), std::move(mask), std::move(target));
    return component_templates.emplace(key, std::move(prototype)).first->second;
  }
  const int points = key == "SENSOR" ? 1 : 0;
  tarno_component prototype(key, get_ctrl_name_prefix(key), tarno_type::control, "", 0, 0, 0,
                            points, false, {}, std::move(properties), "", get_ctrl_type_name(key),
                            std::move(mask), std::move(target));
  return component_templates.emplace(key, std::move(prototype)).first->second;
}

tarno_node& tarno_definitions::get_node_template(std::string key) {
  auto found = node_templates.find(key);
  if (found != node_templates.end()) {
    return found->second;
  }
  std::string mask = get_default_mask(key);
  std::string target = get_convert2key(key);
  std::string type_name = get_node_type_name(key);
  std::string prefix = get_node_name_prefix(key);
  tarno_node prototype(key, tarno_type::node, std::move(prefix), std::move(type_name),
                       std::move(mask), std::move(target));
  return node_templates.emplace(key, std::move(prototype)).first->second;
}
