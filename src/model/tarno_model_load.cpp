// Loading a case, first pass: the creation readers make every item of the
// case file's item groups from its class prototype, with its identity,
// position, keywords and connections. Cells whose key is "Free" hold deleted
// items and are skipped. Each reader reads its elements over all cells of its
// group in one call each, then walks the cells.

#include <charconv>
#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "model/case_file_io.h"
#include "model/keyword_list.h"
#include "model/tarno_model.h"

namespace {

const std::string free_key = "Free";
const std::string species_tank_key = "TNK1_MS2";

// The number of a key text: the digits after its letter.
int key_number(const std::string& key) {
  int number = 0;
  const char* last = key.data() + key.size();
  auto [end, error] = std::from_chars(key.data() + (key.empty() ? 0 : 1), last, number);
  if (key.size() < 2 || error != std::errc() || end != last) {
    throw std::runtime_error("Invalid item key in case file: \"" + key + "\"");
  }
  return number;
}

bool contains_free(std::string_view key) {
  return key.find(free_key) != std::string_view::npos;
}

void add_keywords(tarno_item& item, std::string_view text) {
  // Most items have none: no list is made for them.
  if (text.empty()) {
    return;
  }
  for (const std::string& keyword : split_keyword_list(std::string(text))) {
    item.add_keyword(keyword);
  }
}

std::vector<float> pair_at(const std::vector<float>& values, int cell) {
  const std::size_t at = 2 * static_cast<std::size_t>(cell - 1);
  return {values[at], values[at + 1]};
}

}  // namespace

void tarno_model::read_physical_comp() {
  const char* group = "H_COMPONENTS";
  phys_comp_names.clear();
  retire_items(phys_comps);
  num_phys_comps = 0;
  // A load counts its own species and composition outputs afresh.
  species_count = 0;
  species_stride = 0;
  const int cells = case_io::cell_count(input_file, group);
  if (cells <= 0) {
    return;
  }
  const auto sort_keys = case_io::read_text_cells(input_file, group, "Class_sort_key", cells);
  const auto names = case_io::read_text_cells(input_file, group, "Name", cells);
  const auto types = case_io::read_text_cells(input_file, group, "Comp_type", cells);
  const auto keys = case_io::read_text_cells(input_file, group, "H_comp_key", cells);
  const auto keywords = case_io::read_text_cells(input_file, group, "Keywords", cells);
  const auto disused = case_io::read_ints(input_file, group, "Is_disused", cells);
  const auto elements = case_io::read_ints(input_file, group, "N_elements", cells);
  const auto positions = case_io::read_reals(input_file, group, "Comp_centre_pos", cells);

  for (int w = 1; w <= cells; ++w) {
    const std::size_t i = static_cast<std::size_t>(w - 1);
    if (contains_free(keys[i])) {
      continue;
    }
    const std::string key = keys.text(i);
    const int number = key_number(key);
    if (sort_keys[i] == species_tank_key && ++species_count > max_species) {
      throw std::runtime_error("Number of different species is greater than the maximum which is " +
                               std::to_string(max_species));
    }
    tarno_component& component =
        phys_comps.try_emplace(key, definitions->get_component_template(sort_keys.text(i)))
            .first->second;
    component.set_physcomp_type(types.text(i));
    component.set_name(names.text(i));
    component.set_num_elements(elements[i]);
    component.set_comp_key(number);
    // The class name stays the prototype's, as for a component the model
    // adds: Class_name holds the class sort key (other writers and ours), so
    // taking it from the file would change the name through a save.
    component.set_group_index(w - 1);
    component.set_disused(disused[i] != 0);
    add_keywords(component, keywords[i]);
    component.set_position(pair_at(positions, w));
    component.set_comp_num(w);
    component.set_new(false);
    ++num_phys_comps;
    phys_comp_names.emplace(component.get_complete_name_spec(), &component);
    if (component.contains_property("Composition 1 1")) {
      species_stride +=
          component.get_number_of_connnect_points() + component.get_num_elements() - 1;
    }
  }
}

void tarno_model::read_nodes() {
  const char* group = "H_NODES";
  num_nodes = 0;
  const int cells = case_io::cell_count(input_file, group);
  if (cells <= 0) {
    return;
  }
  const auto class_names = case_io::read_text_cells(input_file, group, "Class_name", cells);
  const auto names = case_io::read_text_cells(input_file, group, "Name", cells);
  const auto keys = case_io::read_text_cells(input_file, group, "H_node_key", cells);
  const auto keywords = case_io::read_text_cells(input_file, group, "Keywords", cells);
  const auto disused = case_io::read_ints(input_file, group, "Is_disused", cells);
  const auto positions = case_io::read_reals(input_file, group, "Abs_position", cells);

  for (int cell = 1; cell <= cells; ++cell) {
    const std::size_t i = static_cast<std::size_t>(cell - 1);
    if (keys[i] == free_key) {
      continue;
    }
    const std::string key = keys.text(i);
    const int number = key_number(key);
    tarno_node& node =
        nodes.try_emplace(key, definitions->get_node_template(class_names.text(i))).first->second;
    node.set_name(names.text(i));
    node.set_comp_key(number);
    ++num_nodes;
    node.set_disused(disused[i] != 0);
    add_keywords(node, keywords[i]);
    node.set_position(pair_at(positions, cell));
    node.set_new(false);
    node.set_group_index(cell - 1);
    node_names.emplace(node.get_complete_name_spec(), &node);
  }
}

void tarno_model::read_control_comp() {
  const char* group = "C_COMPONENTS";
  num_ctrl_comps = 0;
  ctrl_comp_names.clear();
  const int cells = case_io::cell_count(input_file, group);
  if (cells <= 0) {
    return;
  }
  const auto class_names = case_io::read_texts(input_file, group, "Class_name", cells);
  const auto names = case_io::read_texts(input_file, group, "Name", cells);
  const auto keys = case_io::read_texts(input_file, group, "C_comp_key", cells);
  const auto keywords = case_io::read_texts(input_file, group, "Keywords", cells);
  const auto disused = case_io::read_ints(input_file, group, "Is_disused", cells);
  const auto positions = case_io::read_reals(input_file, group, "Comp_touch_pos", cells);

  for (int cell = 1; cell <= cells; ++cell) {
    const std::size_t i = static_cast<std::size_t>(cell - 1);
    if (contains_free(keys[i])) {
      continue;
    }
    const std::string& class_key = class_names[i];
    const int number = key_number(keys[i]);
    tarno_component& component =
        ctrl_comps.try_emplace(keys[i], definitions->get_component_template(class_key))
            .first->second;
    // As a control component added by a script: class name and type text
    // from the definitions (the writers test the class name "SENSOR").
    component.set_class_name(definitions->get_ctrl_class_name(class_key));
    component.set_physcomp_type(component.get_type_name());
    // Control cells are counted from 0.
    component.set_comp_num(cell - 1);
    component.set_disused(disused[i] != 0);
    add_keywords(component, keywords[i]);
    component.set_max_input_channels(definitions->get_max_input_channels(class_key));
    component.set_min_input_channels(definitions->get_min_input_channels(class_key));
    component.set_input_channel_type(definitions->get_input_channel_type(class_key));
    component.set_output_channel_type(definitions->get_output_channel_type(class_key));
    // A key stored twice names one component, indexed under its last name.
    erase_name_entry(ctrl_comp_names, component.get_complete_name_spec(), &component);
    component.set_name(names[i]);
    component.set_comp_key(number);
    component.set_new(false);
    component.set_group_index(cell - 1);
    component.set_position(pair_at(positions, cell));
    ++num_ctrl_comps;
    ctrl_comp_names.emplace(component.get_complete_name_spec(), &component);
  }
}

void tarno_model::read_signal_lines() {
  const char* group = "SIGNAL_LINES";
  num_sig_lines = 0;
  sig_line_names.clear();
  const int cells = case_io::cell_count(input_file, group);
  if (cells <= 0) {
    return;
  }
  const auto names = case_io::read_texts(input_file, group, "Name", cells);
  const auto keys = case_io::read_texts(input_file, group, "Sig_line_key", cells);
  const auto disused = case_io::read_ints(input_file, group, "Is_disused", cells);
  const auto keywords = case_io::read_texts(input_file, group, "Keywords", cells);
  const auto comments = case_io::read_texts(input_file, group, "Comment", cells);
  const auto users = case_io::read_texts(input_file, group, "User_name", cells);
  const auto dates = case_io::read_texts(input_file, group, "Date_time_modify", cells);
  const auto types = case_io::read_texts(input_file, group, "Signal_type", cells);
  const auto ends = case_io::read_texts(input_file, group, "C_comp_keys", cells);
  const auto channels = case_io::read_ints(input_file, group, "Sig_chnl_ndx", cells);

  for (int cell = 1; cell <= cells; ++cell) {
    const std::size_t i = static_cast<std::size_t>(cell - 1);
    if (contains_free(keys[i])) {
      continue;
    }
    tarno_sig_line made(key_number(keys[i]), names[i]);
    made.set_disused(disused[i] != 0);
    made.set_modified(true);
    ++num_sig_lines;
    add_keywords(made, keywords[i]);
    made.set_comment(comments[i]);
    made.set_date_mod(dates[i]);
    made.set_user_name(users[i]);
    made.set_signal_line_type(types[i]);
    made.set_con_point({channels[2 * i], channels[2 * i + 1]});
    auto [entry, inserted] = sig_lines.try_emplace(keys[i], std::move(made));
    // A key stored twice names one line, attached once.
    if (!inserted) {
      continue;
    }
    if (attach_loaded_line(entry->second, ends[2 * i], ends[2 * i + 1])) {
      sig_line_keys.push_back(keys[i]);
      sig_line_names.emplace(entry->second.get_complete_name_spec(), &entry->second);
      entry->second.set_new(false);
    } else {
      drop_loaded_line(keys[i]);
    }
  }
}

tarno_component* tarno_model::find_any_component(const std::string& key) {
  if (auto control = ctrl_comps.find(key); control != ctrl_comps.end()) {
    return &control->second;
  }
  if (auto physical = phys_comps.find(key); physical != phys_comps.end()) {
    return &physical->second;
  }
  return nullptr;
}

bool tarno_model::attach_loaded_line(tarno_sig_line& line, const std::string& sender_key,
                                     const std::string& receiver_key) {
  tarno_component* sender = find_any_component(sender_key);
  tarno_component* receiver = find_any_component(receiver_key);
  if (sender == nullptr || receiver == nullptr) {
    return false;
  }
  const std::vector<int> points = line.get_con_points();
  // Both ends are checked on the line before either component records it,
  // so a refused line leaves no trace at its components.
  try {
    line.connect_output(*sender, points[0]);
    line.connect_input(*receiver, points[1]);
    sender->connect(line, points[0], false);
    receiver->connect(line, points[1], true);
  } catch (const std::invalid_argument&) {
    detach_line(line);
    return false;
  }
  return true;
}

void tarno_model::detach_line(tarno_sig_line& line) {
  for (tarno_component* end : {line.get_output_component(), line.get_input_component()}) {
    if (end == nullptr) {
      continue;
    }
    try {
      end->disconnect(line);
    } catch (const std::invalid_argument&) {
      // The line was checked but not yet recorded at this end.
    }
  }
}

void tarno_model::drop_loaded_line(const std::string& key) {
  auto found = sig_lines.find(key);
  if (found == sig_lines.end()) {
    return;
  }
  // Its cell is freed at the next save. It was never entered in
  // sig_line_keys, so there is nothing to take out there.
  free_line_numbers.push_back(found->second.get_key());
  retire_item(sig_lines, found);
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
