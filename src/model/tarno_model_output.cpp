// Output indices and run messages of a case with results.

#include "model/tarno_model.h"

void tarno_model::reload_component_indices() {
  // Each pass starts from an empty cache of index elements.
  output_indices.clear();
}

void tarno_model::load_steady_messages() {
  if (steady_messages_pending) {
    load_message("STEADY_MESSAGE");
    steady_messages_pending = false;
  }
}

void tarno_model::load_unsteady_messages() {
  if (unsteady_messages_pending) {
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
