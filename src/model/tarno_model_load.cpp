// Loading a case: the creation readers make the items of the case file's
// item groups, the input pass fills their inputs. Items are made from the
// prototypes of the definitions; until those are available these readers load
// cases whose item groups hold no item and refuse any other case, so that no
// item is silently dropped.

#include <stdexcept>

#include "model/case_file_layout.h"
#include "model/tarno_model.h"

namespace {

// Refuses a group that holds an item (a key cell that is not "Free").
void require_no_items(vobex_file& file, const std::string& group, const std::string& key) {
  const int cells = file.get_maxdim_index(group);
  if (cells <= 0) {
    return;
  }
  std::vector<std::string> keys(cells);
  file.get_string_element(group, key, 1, cells, 1, find_case_element(group, key)->width, keys);
  for (const std::string& text : keys) {
    if (text.find("Free") == std::string::npos) {
      throw std::runtime_error("Items of " + group + " cannot be loaded: item " + text +
                               " needs its class prototype");
    }
  }
}

void require_no_items(const char* kind, bool empty) {
  if (!empty) {
    throw std::runtime_error(std::string("The input of ") + kind + " cannot be read");
  }
}

}  // namespace

void tarno_model::read_physical_comp() {
  phys_comp_names.clear();
  phys_comps.clear();
  num_phys_comps = 0;
  require_no_items(input_file, "H_COMPONENTS", "H_comp_key");
}

void tarno_model::read_nodes() {
  num_nodes = 0;
  require_no_items(input_file, "H_NODES", "H_node_key");
}

void tarno_model::read_control_comp() {
  num_ctrl_comps = 0;
  require_no_items(input_file, "C_COMPONENTS", "C_comp_key");
}

void tarno_model::read_signal_lines() {
  num_sig_lines = 0;
  require_no_items(input_file, "SIGNAL_LINES", "Sig_line_key");
}

void tarno_model::read_phys_node_input() {
  require_no_items("nodes", nodes.empty());
}

void tarno_model::read_phys_component_input() {
  require_no_items("physical components", phys_comps.empty());
}

void tarno_model::read_ctrl_component_input() {
  require_no_items("control components", ctrl_comps.empty());
}

void tarno_model::reset_modified() {
  modified = false;
  for (auto& [key, component] : phys_comps) {
    component.reset_modified();
  }
  for (auto& [key, component] : ctrl_comps) {
    component.reset_modified();
  }
  for (auto& [key, node] : nodes) {
    node.reset_modified();
  }
  // set_modified also clears the table of a table-valued variable.
  for (auto& [description, variable] : glob_vars) {
    variable.set_modified(false);
  }
}
