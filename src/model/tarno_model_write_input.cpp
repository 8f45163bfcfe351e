// Writing the input of items: what a script can change on an item goes back
// into its cell: the descriptive texts and flags of a modified (or new) item,
// the links of components and signal lines, and the specification arrays of
// an item whose input properties changed, with their tables stored through
// the table storage records. An item that nothing changed is not written.
//
// Each item's texts are checked against their element widths before its
// first write, so a text too wide stops the save before the item is touched.

#include <bitset>
#include <stdexcept>

#include "model/case_file_io.h"
#include "model/case_file_layout.h"
#include "model/case_write_batch.h"
#include "model/keyword_list.h"
#include "model/spec_arrays.h"
#include "model/tarno_model.h"
#include "model/tarno_model_save_state.h"

namespace {

// Stands in the H_node_keys slot of every connection point that has no node, and of every slot
// past the component's last point.
const std::string null_key = "Unrefrnc";

// Input field codes of a property held as a table: its record positions get the table's column
// keys rather than a scalar value, and takes_part lets such a property in when only its table
// changed.
bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

// One element value of a cell.
struct cell_value {
  // The constructor overload picks the kind, and put_cell reads only the member of that kind; the
  // other members keep their defaults.
  enum class kind { integer, real, reals, text, texts };
  cell_value(const char* name, int value) : element(name), type(kind::integer), number(value) {}
  cell_value(const char* name, float value) : element(name), type(kind::real), real(value) {}
  cell_value(const char* name, std::vector<float> values)
      : element(name), type(kind::reals), reals(std::move(values)) {}
  // A single text is kept as a one-entry texts vector, so the width check in put_cell covers both
  // text kinds the same way.
  cell_value(const char* name, std::string value)
      : element(name), type(kind::text), texts{std::move(value)} {}
  cell_value(const char* name, std::vector<std::string> values)
      : element(name), type(kind::texts), texts(std::move(values)) {}

  // Not owned: every element name given in this file is a string literal, which outlives the
  // value.
  const char* element;
  kind type;
  int number = 0;
  float real = 0.0F;
  std::vector<float> reals;
  std::vector<std::string> texts;
};

// The same message as the unit system's width check, so an over-wide text reads alike whichever
// writer refused it.
std::runtime_error too_wide() {
  return std::runtime_error("write_string_elements(): error during strncpy_s");
}

// Two passes: every text of every entry is checked before anything is queued, so a refused cell
// leaves the batch without any of its elements. The second pass moves the reals and texts into the
// batch, which is why values is taken by non-const reference and is left emptied of them
// afterwards. Integer and real entries are not checked.
void put_cell(case_write_batch& batch, const char* group, int cell,
              std::vector<cell_value>& values) {
  for (const cell_value& entry : values) {
    for (const std::string& text : entry.texts) {
      if (!case_io::text_fits(group, entry.element, text))
        throw too_wide();
    }
  }
  for (cell_value& entry : values) {
    switch (entry.type) {
      case cell_value::kind::integer:
        batch.put_ints(group, entry.element, cell, {entry.number});
        break;
      case cell_value::kind::real:
        batch.put_reals(group, entry.element, cell, {entry.real});
        break;
      case cell_value::kind::reals:
        batch.put_reals(group, entry.element, cell, std::move(entry.reals));
        break;
      case cell_value::kind::text:
      case cell_value::kind::texts:
        batch.put_texts(group, entry.element, cell, std::move(entry.texts));
        break;
    }
  }
}

// For cells written on their own rather than through the shared batch of a component save: a
// private batch is filled and written at once.
void write_cell(vobex_file& file, const char* group, int cell, std::vector<cell_value>& values) {
  case_write_batch batch;
  put_cell(batch, group, cell, values);
  batch.write(file);
}

// The elements every kind of item shares, in the order they are written.
std::vector<cell_value> common_elements(const tarno_item& item) {
  // Color is written as 0 whatever the item holds.
  return {{"Color", 0},
          {"Comment", item.get_comment()},
          {"Date_time_modify", item.get_date_mod()},
          {"Is_disused", item.is_disused() ? 1 : 0},
          {"Keywords", keywords2_list(item.get_keywords())}};
}

// Always four entries, one per slot; a component with more than four points records only its first
// four. For two points with only point 2 on a node of key K, the result is {null_key, K, null_key,
// null_key}.
std::vector<std::string> node_keys(tarno_component& component) {
  std::vector<std::string> keys(4, null_key);
  const int points = std::min(component.get_number_of_connnect_points(), 4);
  for (int point = 1; point <= points; ++point) {
    if (component.is_node_connected(point)) {
      keys[static_cast<std::size_t>(point - 1)] =
          component.get_connected_node(point).get_key_as_string();
    }
  }
  return keys;
}

// A property takes part in a save when it is an input of its item's kind and
// modified, or a table whose table changed.
bool takes_part(tarno_property& property, tarno_property_types kind) {
  // The second test admits a table property even when its type is not kind or it is not itself
  // marked modified; a modified table is enough.
  if (property.get_property_type() == kind && property.is_modified()) {
    return true;
  }
  return is_table_field(property.get_property_spec_inp_fld()) && property.get_table().is_modified();
}

}  // namespace

// The positions of a component's records that a save sets, per element: a
// stored component's records are not read, and only these reach the file.
struct spec_positions {
  // One bit per record position for each of the three arrays; write_set_positions writes only the
  // set bits. A specified scalar sets values and statuses, a choice field also sets keys, and a
  // table column sets keys and statuses.
  std::bitset<case_spec_positions> values, keys, statuses;
};

// Only queues into the caller's batch; nothing reaches the file until the batch is written.
// Use_action_table is queued only for a component that has an action table.
void tarno_model::write_phys_descriptive(tarno_component& component, int cell,
                                         case_write_batch& batch) {
  std::vector<cell_value> values = common_elements(component);
  values.push_back({"Material_name", component.get_material_name()});
  values.push_back({"Model_name", component.get_model_name()});
  values.push_back({"N_elements", component.get_num_elements()});
  values.push_back({"Name", component.get_name()});
  values.push_back({"Reference_id", component.get_ref_id()});
  values.push_back({"RGB_color", 0});
  values.push_back({"Rotate_angle", component.get_angle_rad()});
  values.push_back({"Sort_sequence", component.get_sequence_number()});
  if (component.has_action_table()) {
    values.push_back({"Use_action_table", component.is_action_table_used() ? 1 : 0});
  }
  values.push_back({"User_name", component.get_user_name()});
  // Kept through a save and reopen like the rotation.
  values.push_back({"Flip_horizontal", component.get_is_flipped() ? 1 : 0});
  // A moved item is modified; its position is kept like its other texts.
  values.push_back({"Comp_centre_pos", position_pair(component)});
  values.push_back({"H_node_keys", node_keys(component)});
  put_cell(batch, "H_COMPONENTS", cell, values);
}

// A case without H_COMPONENTS cells writes nothing here, and no component's new flag is cleared.
void tarno_model::save_phys_comp_input(const save_state& state) {
  if (case_io::cell_count(input_file, "H_COMPONENTS") <= 0) {
    return;
  }
  // Every component's cells, with their tables' storage records, go in one
  // batch, written after the last.
  case_write_batch batch;
  // Points record_batch at this batch for the loop and resets it to null on every exit, a throw
  // included; copying is deleted so only this guard resets it.
  struct gathering {
    tarno_model& model;
    explicit gathering(tarno_model& m, case_write_batch& b) : model(m) { model.record_batch = &b; }
    ~gathering() { model.record_batch = nullptr; }
    gathering(const gathering&) = delete;
    gathering& operator=(const gathering&) = delete;
  } records(*this, batch);
  // Cleared so that only growth recorded during this save leads to set_table_group_counts below.
  table_counts_pending = false;
  for (std::size_t i = 0; i < state.touched_phys.size(); ++i) {
    tarno_component& component = state.touched_phys[i]->second;
    // profile_filled may be shorter than touched_phys; a component past its end counts as not
    // filled.
    const bool filled = i < state.profile_filled.size() && state.profile_filled[i];
    // As the save began: nothing before this write clears the item's flags,
    // and the profile's filling only marks what was modified already.
    const int h = component.get_comp_num();
    const bool was_new = component.is_new();
    // Without a changed property neither the profile nor the arrays have
    // anything to take in.
    const bool inputs_changed = component.properties.may_have_changed();
    // Only a pipe with changed inputs and a profile not already filled is filled here;
    // write_phys_specs counts on this and fills the profile only of a component that is not a
    // pipe.
    if (component.is_pipe() && inputs_changed && !filled) {
      component.fill_profile_table();
    }
    // A new item is written whole: a reused cell must not keep the deleted
    // item's texts.
    if (was_new || state.phys_modified[i]) {
      write_phys_descriptive(component, h, batch);
    }
    // Cleared after the descriptive write, but was_new was taken before it, so write_phys_specs
    // still treats the item as new.
    component.set_new(false);
    if (was_new || inputs_changed) {
      write_phys_specs(component, h, was_new, batch);
    }
  }
  // The programs and the engine take a pipe's element count from the file.
  for (tarno_component* component : state.unstored_counts) {
    batch.put_ints("H_COMPONENTS", "N_elements", component->get_comp_num(),
                   {component->get_num_elements()});
  }
  // The only write of the batch: an exception from any component's put_cell leaves the batch
  // unwritten. Action tables and a new component's arrays are written directly and are not held
  // back this way.
  batch.write(input_file);
  // The counts of groups that the batch grew.
  if (table_counts_pending) {
    set_table_group_counts();
    table_counts_pending = false;
  }
}

// A stored component with no property taking part writes nothing. A new one is written whole, even
// with none, so its records start from the defaults of spec_arrays.
void tarno_model::write_phys_specs(tarno_component& component, int h, bool was_new,
                                   case_write_batch& batch) {
  std::vector<tarno_property*> taking_part;
  for (auto& [description, property] : component) {
    if (takes_part(property, HIS)) {
      taking_part.push_back(&property);
    }
  }
  if (taking_part.empty() && !was_new) {
    return;
  }
  const int o = component.get_oper_index();
  const int c = component.get_com_index();
  // A new component's records are written whole from these; a stored one's
  // only at the positions set below.
  spec_arrays operational;
  spec_arrays common;
  spec_positions operational_set;
  spec_positions common_set;
  const std::string owner = component.get_complete_name_spec();
  for (tarno_property* property : taking_part) {
    const std::string description = property->get_description();
    // A pipe's profile was filled by save_phys_comp_input just before.
    if (description == "Profile" && !component.is_pipe()) {
      component.fill_profile_table();
    }
    const char code = property->get_property_spec_code();
    // A property of any other code writes no array position; of these, only the action table is
    // stored, through its own direct writes.
    if (code != 'O' && code != 'C') {
      if (description == "Action table") {
        save_action_table(component, *property, h);
      }
      continue;
    }
    spec_arrays& own = code == 'C' ? common : operational;
    spec_positions& own_set = code == 'C' ? common_set : operational_set;
    // Checked before the position is used as an index into the arrays and bitsets.
    check_spec_position(property->get_index(), owner, description);
    // Marked "-" and noted, so the status position is written even when put_scalar leaves it;
    // put_scalar replaces it with "H" when the property is specified.
    own.statuses[static_cast<std::size_t>(property->get_index())] = "-";
    own_set.statuses.set(static_cast<std::size_t>(property->get_index()));
    if (!is_table_field(property->get_property_spec_inp_fld())) {
      put_scalar(*property, own, &own_set);
      continue;
    }
    // Only an operational table is skipped when unchanged; a common one that got here is stored
    // again.
    if (code == 'O' && !property->get_table().is_modified()) {
      continue;
    }
    tarno_table& table = property->get_table();
    save_table(table);
    for (const std::string& column : table.get_descriptions()) {
      const int position = table.get_index(column);
      check_spec_position(position, owner, column);
      // Each column goes to the record of its own spec code, which can differ from the code of the
      // property that holds the table.
      const bool in_operational = table.get_spec_code(column) == 'O';
      spec_arrays& set = in_operational ? operational : common;
      spec_positions& positions = in_operational ? operational_set : common_set;
      const std::size_t at = static_cast<std::size_t>(position);
      set.keys[at] = table.get_key(column);
      set.statuses[at] = "H";
      positions.keys.set(at);
      positions.statuses.set(at);
    }
  }
  // A new component's records are written directly and whole; a stored one's set positions go
  // through the batch.
  if (was_new) {
    write_phys_arrays(operational, o, common, c);
  } else {
    write_set_positions(operational, operational_set, o, common, common_set, c, batch);
  }
}

// Without a set, the positions are noted in a local one and dropped, for callers that write the
// whole arrays. An unspecified property leaves its value and status as they are, but a choice
// field's selected item is stored either way.
void tarno_model::put_scalar(tarno_property& property, spec_arrays& arrays, spec_positions* set) {
  const std::size_t at = static_cast<std::size_t>(property.get_index());
  spec_positions unnoted;
  spec_positions& noted = set != nullptr ? *set : unnoted;
  if (property.get_spec_status()) {
    arrays.values[at] = property.get_scalar_float();
    arrays.statuses[at] = "H";
    noted.values.set(at);
    noted.statuses.set(at);
  }
  if (property.get_property_spec_inp_fld() == 'C') {
    arrays.keys[at] = property.get_selected_item();
    noted.keys.set(at);
  }
}

void tarno_model::write_set_positions(const spec_arrays& operational,
                                      const spec_positions& operational_set, int o,
                                      const spec_arrays& common, const spec_positions& common_set,
                                      int c, case_write_batch& batch) {
  struct record {
    const char* group;
    int cell;
    const spec_arrays& arrays;
    const spec_positions& set;
  };
  // Operational positions go to the record at o, common ones to the record at c.
  const record records[] = {{"H_OPE_SPEC_VAL", o, operational, operational_set},
                            {"H_COM_SPEC_VAL", c, common, common_set}};
  // Every text is checked before the first write, as for whole records.
  for (const record& r : records) {
    for (std::size_t at = 0; at < r.arrays.keys.size(); ++at) {
      if (r.set.keys.test(at) &&
          !case_io::text_fits("H_OPE_SPEC_VAL", "Spec_chrval_his", r.arrays.keys[at]))
        throw too_wide();
    }
  }
  for (const record& r : records) {
    for (std::size_t at = 0; at < r.arrays.values.size(); ++at) {
      const int position = static_cast<int>(at);
      if (r.set.values.test(at)) {
        batch.put_real_at(r.group, "Spec_numval_his", r.cell, position, r.arrays.values[at]);
      }
      if (r.set.keys.test(at)) {
        batch.put_text_at(r.group, "Spec_chrval_his", r.cell, position, r.arrays.keys[at]);
      }
      if (r.set.statuses.test(at)) {
        batch.put_text_at(r.group, "Spec_status_his", r.cell, position, r.arrays.statuses[at]);
      }
    }
  }
}

// The key of the "Time" column is written to both key elements, directly to the file rather than
// through the batch.
void tarno_model::save_action_table(tarno_component& component, tarno_property& property, int h) {
  tarno_table& table = property.get_table();
  save_table(table);
  const std::string key = table.get_key("Time");
  case_io::write_text(input_file, "H_COMPONENTS", "Action_table_key", h, key);
  case_io::write_text(input_file, "H_COMPONENTS", "Org_act_tbl_key", h, key);
  (void)component;
}

// Both records' keys are checked before the first of the six writes.
void tarno_model::write_phys_arrays(const spec_arrays& operational, int o,
                                    const spec_arrays& common, int c) {
  // Both records' texts are checked before either is written.
  for (const spec_arrays* arrays : {&operational, &common}) {
    for (const std::string& key : arrays->keys) {
      if (!case_io::text_fits("H_OPE_SPEC_VAL", "Spec_chrval_his", key))
        throw too_wide();
    }
  }
  case_io::write_reals(input_file, "H_OPE_SPEC_VAL", "Spec_numval_his", o, operational.values);
  case_io::write_reals(input_file, "H_COM_SPEC_VAL", "Spec_numval_his", c, common.values);
  case_io::write_texts(input_file, "H_OPE_SPEC_VAL", "Spec_chrval_his", o, operational.keys);
  case_io::write_texts(input_file, "H_COM_SPEC_VAL", "Spec_chrval_his", c, common.keys);
  case_io::write_texts(input_file, "H_OPE_SPEC_VAL", "Spec_status_his", o, operational.statuses);
  case_io::write_texts(input_file, "H_COM_SPEC_VAL", "Spec_status_his", c, common.statuses);
}

// The cell is found by key among the C_comp_key texts and cells are counted from 1, so a key at
// index 2 gives cell 3.
void tarno_model::save_ctrl_comp_input(tarno_component& component) {
  const char* group = "C_COMPONENTS";
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_texts(input_file, group, "C_comp_key", cells);
  const std::string key = component.get_key_as_string();
  const int m = get_key_index_array(keys, key) + 1;
  // m is 0 only when the lookup returned -1, that is, the key is not among the stored keys.
  if (m == 0) {
    throw std::invalid_argument("Component doesn't exist in case: " + key);
  }
  const bool was_new = component.is_new();
  if (was_new || component.is_modified()) {
    std::vector<cell_value> values = common_elements(component);
    values.push_back({"Name", component.get_name()});
    values.push_back({"Reference_id", component.get_ref_id()});
    values.push_back({"RGB_color", 0});
    values.push_back({"Rotate_angle", component.get_angle_rad()});
    values.push_back({"Sort_sequence", component.get_sequence_number()});
    values.push_back({"User_name", component.get_user_name()});
    values.push_back({"Flip_horizontal", component.get_is_flipped() ? 1 : 0});
    values.push_back({"Comp_touch_pos", position_pair(component)});
    // The link and its code are written as a pair: a node key with node_link_code, a sender key
    // with its connect point, or an empty text with 0.
    const auto [link, code] = ctrl_link(component);
    values.push_back({"H_comp_key", link});
    values.push_back({"C_comp_hcomp_con", code});
    write_cell(input_file, group, m, values);
  }
  if (was_new || component.properties.may_have_changed()) {
    write_ctrl_specs(component, m, was_new);
  }
}

// A node on point 1 is checked first; only a sensor fed by a signal line on channel 1 falls back
// to the line's sender, and only the first such line is used.
std::pair<std::string, int> tarno_model::ctrl_link(tarno_component& component) {
  if (component.is_node_connected(1)) {
    return {component.get_connected_node(1).get_key_as_string(), node_link_code};
  }
  if (component.get_type_name() == "Sensor" && component.is_sigline_connected(1, true)) {
    tarno_sig_line* line = component.get_connected_sigline(1, true).front();
    tarno_component* sender = line->get_output_component();
    if (sender != nullptr) {
      return {sender->get_key_as_string(), sender->get_connect_point(*line)};
    }
  }
  return {"", 0};
}

// A stored component's record is read first, and only the positions of taking-part properties are
// overwritten before the whole record is written back; a new component starts from
// spec_arrays(true).
void tarno_model::write_ctrl_specs(tarno_component& component, int m, bool was_new) {
  std::vector<tarno_property*> taking_part;
  for (auto& [description, property] : component) {
    if (takes_part(property, CIS)) {
      taking_part.push_back(&property);
    }
  }
  if (taking_part.empty() && !was_new) {
    return;
  }
  spec_arrays arrays(true);
  if (!was_new) {
    arrays = spec_arrays::read(input_file, "C_COMPONENTS", "cis", m, true);
  }
  const std::string owner = component.get_complete_name_spec();
  for (tarno_property* property : taking_part) {
    if (is_table_field(property->get_property_spec_inp_fld())) {
      put_table(*property, arrays, owner, true);
      continue;
    }
    // An unspecified scalar leaves its stored position as it was.
    if (!property->get_spec_status()) {
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(property->get_index());
    check_spec_position(property->get_index(), owner, property->get_description());
    arrays.values[at] = property->get_scalar_float();
    arrays.statuses[at] = "H";
    if (property->get_property_spec_inp_fld() == 'C') {
      arrays.keys[at] = ctrl_choice_text(component, *property);
      // A choice field's position gets visibility -1, as table columns do in put_table.
      arrays.visibilities[at] = -1;
    }
  }
  arrays.write(input_file, "C_COMPONENTS", "cis", m);
}

// Only a sensor's Quantity is translated; every other choice is stored as selected. The measured
// component is searched for the choice, then for the choice with " 1" appended, so "Pressure"
// becomes "Pressure 1".
std::string tarno_model::ctrl_choice_text(tarno_component& component, tarno_property& property) {
  const std::string choice = property.get_selected_item();
  if (component.get_class_name() != "SENSOR" || property.get_description() != "Quantity") {
    return choice;
  }
  // A sensor stores the short name of what it measures.
  if (component.is_sigline_connected(1, true)) {
    tarno_component* measured =
        component.get_connected_sigline(1, true).front()->get_output_component();
    if (measured != nullptr) {
      const std::string name = measured->contains_property(choice) ? choice : choice + " 1";
      return measured->get_property(name).get_short_quant_name();
    }
  }
  // With no measured component on a line, a node on point 1 gives the short name; with neither,
  // the choice itself is stored.
  if (component.is_node_connected(1)) {
    return component.get_connected_node(1).get_property(choice).get_short_quant_name();
  }
  return choice;
}

// The table is saved first, then each column's key is stored at its own index with status "H".
// Visibility is set to -1 only when visible is true: true for control components, false for nodes.
void tarno_model::put_table(tarno_property& property, spec_arrays& arrays, const std::string& owner,
                            bool visible) {
  tarno_table& table = property.get_table();
  save_table(table);
  for (const std::string& column : table.get_descriptions()) {
    const int position = table.get_index(column);
    check_spec_position(position, owner, column);
    const std::size_t at = static_cast<std::size_t>(position);
    arrays.keys[at] = table.get_key(column);
    arrays.statuses[at] = "H";
    if (visible) {
      arrays.visibilities[at] = -1;
    }
  }
}

// Cells are counted from 1, so a node of group index 0 is in cell 1. placed_now forces the
// descriptive write and the spec arrays whatever the node's flags.
void tarno_model::save_node_input(tarno_node& node, bool placed_now) {
  const char* group = "H_NODES";
  const int cell = node.get_group_index() + 1;
  if (placed_now || node.is_modified()) {
    std::vector<cell_value> values = common_elements(node);
    values.push_back({"Name", node.get_name()});
    values.push_back({"RGB_color", 0});
    values.push_back({"Sort_sequence", node.get_sequence_number()});
    values.push_back({"User_name", node.get_user_name()});
    values.push_back({"Abs_position", position_pair(node)});
    write_cell(input_file, group, cell, values);
  }
  if (!placed_now && !node.properties.may_have_changed()) {
    return;
  }
  std::vector<tarno_property*> taking_part;
  for (auto& [description, property] : node) {
    if (takes_part(property, NIS)) {
      taking_part.push_back(&property);
    }
  }
  if (taking_part.empty() && !placed_now) {
    return;
  }
  spec_arrays arrays;
  // A node placed by this save starts from empty arrays, also in a reused
  // cell.
  if (!placed_now) {
    arrays = spec_arrays::read(input_file, group, "nis", cell);
  }
  const std::string owner = node.get_complete_name_spec();
  for (tarno_property* property : taking_part) {
    if (is_table_field(property->get_property_spec_inp_fld())) {
      put_table(*property, arrays, owner, false);
      continue;
    }
    check_spec_position(property->get_index(), owner, property->get_description());
    // No set is passed: the whole array is written below, so the positions need no noting.
    put_scalar(*property, arrays);
  }
  arrays.write(input_file, group, "nis", cell);
}

// An unmodified line is not written at all, its channel indices included.
void tarno_model::save_sig_line_input(tarno_sig_line& line) {
  const char* group = "SIGNAL_LINES";
  if (!line.is_modified()) {
    return;
  }
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_texts(input_file, group, "Sig_line_key", cells);
  const std::string key = line.get_key_as_string();
  const int cell = get_key_index_array(keys, key) + 1;
  tarno_component* sender = line.get_output_component();
  tarno_component* receiver = line.get_input_component();
  // Checked before any write, so a line that is not stored or lacks either end leaves its cell
  // untouched.
  if (cell == 0 || sender == nullptr || receiver == nullptr) {
    throw std::invalid_argument("Signal line doesn't exist in case or is not attached: " +
                                line.get_complete_name_spec());
  }
  std::vector<cell_value> values = common_elements(line);
  values.push_back({"Name", line.get_name()});
  values.push_back({"RGB_color", 0});
  values.push_back({"User_name", line.get_user_name()});
  values.push_back({"C_comp_keys", std::vector<std::string>{sender->get_key_as_string(),
                                                            receiver->get_key_as_string()}});
  values.push_back({"Signal_type", line.get_signal_line_type()});
  write_cell(input_file, group, cell, values);
  // Written after the cell, sender's point first, in the order of C_comp_keys.
  case_io::write_ints(input_file, group, "Sig_chnl_ndx", cell,
                      {line.get_output_connection_point(), line.get_input_connection_point()});
}
