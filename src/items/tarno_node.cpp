/*
 * Builds nodes whose property map and single core quantity come from the definitions singleton,
 * looked up by class sort key, and keeps the node's list of attached components. connect and
 * disconnect change only that list and set the item's modified flag when they change it; the full
 * disconnect sets the flag even when the list is already empty.
 */
#include "items/tarno_node.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "definitions/tarno_definitions.h"
#include "items/tarno_component.h"

// Loads nothing from the definitions, so the property map stays empty and get_core_quants gives an
// empty text.
tarno_node::tarno_node() : tarno_item(0, "empty", "", "", "", tarno_type::node, "") {}

tarno_node::tarno_node(int key, std::string class_name, std::string class_sort_key,
                       std::string name_prefix, std::string name, std::string type_name)
    : tarno_item(key, std::move(class_name), std::move(class_sort_key), std::move(name_prefix),
                 std::move(name), tarno_type::node, std::move(type_name)) {
  load_class_data();
}

tarno_node::tarno_node(std::string class_sort_key, tarno_type item_type, std::string name_prefix,
                       std::string type_name, std::string default_mask,
                       std::string convert2component)
    : tarno_item(std::move(class_sort_key), std::move(name_prefix), item_type,
                 std::move(default_mask), std::move(convert2component), std::move(type_name)) {
  load_class_data();
}

void tarno_node::load_class_data() {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  auto class_properties = definitions.get_spec_map(class_sort_key);
  std::string core = definitions.get_node_core_quant(class_sort_key);
  // Replaces the whole property map, so any property set before this call is lost.
  properties = std::move(class_properties);
  core_quants.assign(1, std::move(core));
}

std::string tarno_node::get_core_quants() const {
  return core_quants.empty() ? std::string() : core_quants.front();
}

std::vector<tarno_component*> tarno_node::get_connected_components() const {
  return connected_components;
}

void tarno_node::connect(tarno_component& component) {
  // Refused only when the component is neither physical nor of class sort key SENSOR.
  if (component.get_item_type() != tarno_type::physical &&
      component.get_class_sort_key() != "SENSOR") {
    throw std::invalid_argument("Can only connect physical components");
  }
  if (std::find(connected_components.begin(), connected_components.end(), &component) !=
      connected_components.end()) {
    // An already attached component returns before the modified flag is set.
    return;
  }
  connected_components.push_back(&component);
  modified = true;
}

void tarno_node::disconnect(tarno_component& component) {
  auto found = std::find(connected_components.begin(), connected_components.end(), &component);
  if (found == connected_components.end()) {
    return;
  }
  connected_components.erase(found);
  modified = true;
}

void tarno_node::disconnect() {
  connected_components.clear();
  modified = true;
}
