// What still keeps a case from being computed: inputs that lack a required
// value, and points or channels left open. Both queries only read the case;
// disused items and signal lines are not examined, and of two items sharing
// a complete name the first one examined keeps the entry.

#include <stdexcept>

#include "model/tarno_model.h"
#include "model/time_step_check.h"

namespace {

const std::string sensor_key = "SENSOR";

// A failure names the item: a query over the whole case would otherwise
// report a property without saying whose it is.
template <typename Item>
std::vector<std::string> checked_inputs(Item& item, int mask) {
  try {
    return item.validate_input(mask);
  } catch (const std::invalid_argument& error) {
    throw std::invalid_argument(item.get_complete_name_spec() + ": " + error.what());
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(item.get_complete_name_spec() + ": " + error.what());
  }
}

template <typename Map>
void add_missing_inputs(Map& items, int mask,
                        std::unordered_map<std::string, std::vector<std::string>>& report) {
  for (auto& [key, item] : items) {
    if (item.is_disused()) {
      continue;
    }
    std::vector<std::string> missing = checked_inputs(item, mask);
    if (!missing.empty()) {
      report.emplace(item.get_complete_name_spec(), std::move(missing));
    }
  }
}

// A channel the definitions give no fewest number of lines needs none.
int fewest_lines(const tarno_component& component, int channel) {
  try {
    return component.get_min_input_channels(channel);
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

// A sensor on a node has no line at its input; the node stands for it.
bool channel_fed(const tarno_component& component, int channel) {
  for (const auto& [at, line] : component.get_sigline_records(true)) {
    if (at == channel) {
      return true;
    }
  }
  return channel == 1 && component.get_class_sort_key() == sensor_key &&
         !component.get_node_records().empty();
}

// The engine's name of the case-wide item: no complete name (prefix, blank,
// name) can be it.
const std::string case_wide_item = "GENERAL";

}  // namespace

std::unordered_map<std::string, std::vector<std::string>> tarno_model::validate_model_input() {
  const int mask = get_view_mask();
  std::unordered_map<std::string, std::vector<std::string>> report;
  add_missing_inputs(phys_comps, mask, report);
  add_missing_inputs(ctrl_comps, mask, report);
  add_missing_inputs(nodes, mask, report);
  // Every pipe's element count and the transient clock need it.
  const char* time_step = time_step_check::variable;
  if (!has_property(time_step) || !get_property(time_step).get_spec_status() ||
      !time_step_check::usable(get_property(time_step).get_scalar_float())) {
    report.emplace(case_wide_item, std::vector<std::string>{time_step});
  }
  return report;
}

std::unordered_map<std::string, std::vector<int>> tarno_model::validate_connectivity() {
  std::unordered_map<std::string, std::vector<int>> report;
  for (auto& [key, component] : phys_comps) {
    if (component.is_disused()) {
      continue;
    }
    std::vector<int> open;
    for (int point = 1; point <= component.get_number_of_connnect_points(); ++point) {
      if (!component.is_node_connected(point)) {
        open.push_back(point);
      }
    }
    if (!open.empty()) {
      report.emplace(component.get_complete_name_spec(), std::move(open));
    }
  }
  for (auto& [key, node] : nodes) {
    if (!node.is_disused() && node.get_connected_components().empty()) {
      report.emplace(node.get_complete_name_spec(), std::vector<int>{0});
    }
  }
  for (auto& [key, component] : ctrl_comps) {
    if (component.is_disused()) {
      continue;
    }
    std::vector<int> open;
    for (int channel = 1; channel <= component.get_num_input_channels(); ++channel) {
      if (fewest_lines(component, channel) > 0 && !channel_fed(component, channel)) {
        open.push_back(channel);
      }
    }
    if (!open.empty()) {
      report.emplace(component.get_complete_name_spec(), std::move(open));
    }
  }
  return report;
}
