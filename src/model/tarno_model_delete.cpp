// Taking items out of a case: detaching a component's point or channel, and
// deleting components, nodes and signal lines with every connection they
// have. No record of an item that stays may point to one that leaves: the
// records of the item deleted are undone at both ends first. A deleted
// item's number waits in its free list until the next save marks its cell
// "Free". Items given as arguments are matched to the case by key, and the
// case's own item is the one acted on.

#include <algorithm>
#include <stdexcept>

#include "model/tarno_model.h"

namespace {

const std::string species_tank_type = "Multi species supplier tank";

// The lines of records, each once, in record order.
std::vector<tarno_sig_line*> lines_of(const std::vector<std::pair<int, tarno_sig_line*>>& records) {
  std::vector<tarno_sig_line*> lines;
  for (const auto& [point, line] : records) {
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<tarno_sig_line*> lines_at(const tarno_component& component, int point,
                                      bool input_side) {
  std::vector<std::pair<int, tarno_sig_line*>> at;
  for (const auto& record : component.get_sigline_records(input_side)) {
    if (record.first == point) {
      at.push_back(record);
    }
  }
  return lines_of(at);
}

bool records_line(const tarno_component& component, const tarno_sig_line& line) {
  for (bool input_side : {true, false}) {
    for (const auto& [point, recorded] : component.get_sigline_records(input_side)) {
      if (recorded->get_key() == line.get_key()) {
        return true;
      }
    }
  }
  return false;
}

// Every record of the node at the component goes, not only the first.
void release_node(tarno_component& component, const tarno_node& node) {
  for (const auto& [point, recorded] : component.get_node_records()) {
    if (recorded->get_key() == node.get_key()) {
      component.disconnect(point);
    }
  }
}

}  // namespace

void tarno_model::disconnect(tarno_component& component, int point) {
  auto found = phys_comps.find(component.get_key_as_string());
  if (found == phys_comps.end()) {
    throw std::invalid_argument("Component " + component.get_complete_name_spec() +
                                " is not found in this tarno model");
  }
  tarno_component& own = found->second;
  if (point > own.get_number_of_connnect_points()) {
    // Fails with "No signal lines connected ..." when the point has none.
    own.get_connected_sigline(point, true);
    delete_lines(lines_at(own, point, true));
    return;
  }
  for (const auto& [at, node] : own.get_node_records()) {
    if (at == point) {
      node->disconnect(own);
      own.disconnect(point);
      return;
    }
  }
}

void tarno_model::disconnect(tarno_component& component, int channel, bool input_side) {
  auto found = ctrl_comps.find(component.get_key_as_string());
  if (found == ctrl_comps.end()) {
    throw std::invalid_argument("Component " + component.get_complete_name_spec() +
                                " is not found a ctrl component in this tarno model");
  }
  delete_lines(lines_at(found->second, channel, input_side));
}

void tarno_model::delete_lines(const std::vector<tarno_sig_line*>& lines) {
  for (tarno_sig_line* line : lines) {
    delete_sig_line(*line);
  }
}

void tarno_model::delete_component(tarno_component& component) {
  const std::string key = component.get_key_as_string();
  if (auto found = phys_comps.find(key); found != phys_comps.end()) {
    delete_physical(found->second);
  } else if (auto control = ctrl_comps.find(key); control != ctrl_comps.end()) {
    delete_control(control->second);
  } else {
    throw std::invalid_argument(component.get_complete_name_spec() +
                                " does not exist in Tarno model");
  }
}

void tarno_model::detach_everything(tarno_component& component) {
  for (const auto& [point, node] : component.get_node_records()) {
    node->disconnect(component);
    component.disconnect(point);
  }
  // Lines at every point and channel of both sides: the component's control
  // point and channels, and the sensor lines it sends.
  delete_lines(lines_of(component.get_sigline_records(true)));
  delete_lines(lines_of(component.get_sigline_records(false)));
}

void tarno_model::delete_physical(tarno_component& component) {
  detach_everything(component);
  if (component.get_type_name() == species_tank_type) {
    --species_count;
  }
  free_phys_numbers.push_back(component.get_key());
  forget_name(phys_comp_names, &component);
  retire_item(phys_comps, phys_comps.find(component.get_key_as_string()));
  --num_phys_comps;
}

void tarno_model::delete_control(tarno_component& component) {
  detach_everything(component);
  free_ctrl_numbers.push_back(component.get_key());
  forget_name(ctrl_comp_names, &component);
  retire_item(ctrl_comps, ctrl_comps.find(component.get_key_as_string()));
  --num_ctrl_comps;
}

void tarno_model::delete_node(tarno_node& node) {
  auto found = nodes.find(node.get_key_as_string());
  if (found == nodes.end()) {
    throw std::invalid_argument(node.get_complete_name_spec() + " does not exist in Tarno model");
  }
  tarno_node& own = found->second;
  const std::vector<tarno_component*> components = own.get_connected_components();
  // Checked for every component before the first lets go.
  for (tarno_component* component : components) {
    bool recorded = false;
    for (const auto& [point, at] : component->get_node_records()) {
      recorded = recorded || at->get_key() == own.get_key();
    }
    if (!recorded) {
      throw std::invalid_argument("Node is not connected to this component");
    }
  }
  for (tarno_component* component : components) {
    release_node(*component, own);
  }
  free_node_numbers.push_back(own.get_key());
  forget_name(node_names, &own);
  retire_item(nodes, found);
}

void tarno_model::delete_sig_line(tarno_sig_line& line) {
  auto found = sig_lines.find(line.get_key_as_string());
  if (found == sig_lines.end()) {
    throw std::invalid_argument(line.get_complete_name_spec() + " does not exist in Tarno model");
  }
  tarno_sig_line& own = found->second;
  // A line the reader could attach at one end only is taken out as well.
  for (tarno_component* end : {own.get_input_component(), own.get_output_component()}) {
    if (end != nullptr && records_line(*end, own)) {
      end->disconnect(own);
    }
  }
  free_line_numbers.push_back(own.get_key());
  forget_name(sig_line_names, &own);
  if (auto listed = std::find(sig_line_keys.begin(), sig_line_keys.end(), found->first);
      listed != sig_line_keys.end()) {
    sig_line_keys.erase(listed);
  }
  retire_item(sig_lines, found);
}
