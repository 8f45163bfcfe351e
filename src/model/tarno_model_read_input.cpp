// Loading a case, input pass: fills the existing items with their
// descriptive texts, input specification values, table inputs and sensor
// links. Items that have no cell in the file (made since the last save) are
// left as they are where that is harmless and refused where a later save
// would write into another item's cell.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "model/case_file_io.h"
#include "model/case_file_layout.h"
#include "model/spec_arrays.h"
#include "model/tarno_model.h"
#include "model/unit_factors.h"

namespace {

const std::string free_key = "Free";
const std::string null_key = "Unrefrnc";

bool is_scalar_field(char field) {
  return field == 'C' || field == 'I' || field == 'R';
}

// 0-based positions of the keys of a key element; "Free" cells and repeated
// keys (the first cell wins) are not indexed. The keys are views into the
// cells read, which outlive the index.
using key_index = std::unordered_map<std::string_view, int>;

key_index index_keys(const text_cells& keys) {
  key_index index;
  index.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != free_key) {
      index.emplace(keys[i], static_cast<int>(i));
    }
  }
  return index;
}

int position_of(const key_index& index, std::string_view key) {
  auto found = index.find(key);
  return found == index.end() ? -1 : found->second;
}

// The owner's name is made only for the message of a damaged definition.
void check_input_position(int position, const tarno_item& owner, const std::string& description) {
  if (position < 0 || position >= static_cast<int>(case_spec_positions)) {
    check_spec_position(position, owner.get_complete_name_spec(), description);
  }
}

void read_scalar(tarno_property& property, const spec_table& specs, int cell) {
  const int position = property.get_index();
  const bool given = specs.given(cell, position);
  property.set_spec_status(given);
  if (given) {
    property.load_scalar(specs.value(cell, position));
  }
}

// Every property of the item once: its unit factor, read_one, then its
// flags cleared, which the pass's closing reset would otherwise do in a walk
// of its own (a case's properties do not stay in the cache between walks).
template <typename ReadOne>
void walk_inputs(tarno_item& item, unit_factors& factors, ReadOne read_one) {
  for (auto& [description, property] : item) {
    factors.apply(property);
    read_one(description, property);
    property.set_modified(false);
  }
  item.note_properties_reset();
}

}  // namespace

void tarno_model::read_item_inputs(tarno_item& item, tarno_property_types kind,
                                   const spec_table& specs, int cell, unit_factors& factors) {
  walk_inputs(item, factors, [&](const tarno_description& description, tarno_property& property) {
    if (property.get_property_type() == kind) {
      property.set_group_index(cell);
      read_item_input(item, description, property, specs, cell);
    }
  });
}

void tarno_model::read_item_input(tarno_item& item, const tarno_description& description,
                                  tarno_property& property, const spec_table& specs, int cell) {
  const char field = property.get_property_spec_inp_fld();
  if (is_scalar_field(field)) {
    check_input_position(property.get_index(), item, description);
    read_scalar(property, specs, cell);
    return;
  }
  tarno_table& table = property.get_table();
  for (std::size_t slot = 0; slot < table.column_count(); ++slot) {
    tarno_table_data& column = table.column_at(slot);
    check_input_position(column.index, item, table.column_name(slot));
    column.key = specs.key(cell, column.index);
    check_stored_key(specs, cell, column.index);
  }
  read_table(table, description + " of " + item.get_complete_name_spec());
}

void tarno_model::read_phys_node_input(unit_factors& factors) {
  if (nodes.empty()) {
    return;
  }
  const char* group = "H_NODES";
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_text_cells(input_file, group, "H_node_key", cells);
  const auto comments = case_io::read_text_cells(input_file, group, "Comment", cells);
  const auto users = case_io::read_text_cells(input_file, group, "User_name", cells);
  const auto dates = case_io::read_text_cells(input_file, group, "Date_time_modify", cells);
  const auto sequences = case_io::read_ints(input_file, group, "Sort_sequence", cells);
  const spec_table specs(input_file, group, "nis", cells);
  const auto index = index_keys(keys);

  // In the order of the cells, so that the stored arrays are read front to
  // back.
  std::vector<std::pair<std::size_t, tarno_node*>> by_cell;
  by_cell.reserve(nodes.size());
  for (auto& [key, node] : nodes) {
    const int position = position_of(index, key);
    // A node made since the last save has no cell yet: reading another
    // node's cell would give it that node's values.
    if (position >= 0) {
      by_cell.emplace_back(static_cast<std::size_t>(position), &node);
    } else {
      factors.apply(node);
    }
  }
  std::sort(by_cell.begin(), by_cell.end());
  for (const auto& [i, item] : by_cell) {
    tarno_node& node = *item;
    const int cell = static_cast<int>(i) + 1;
    node.set_comment(comments.text(i));
    node.set_date_mod(dates.text(i));
    node.set_sequence_number(sequences[i]);
    node.set_user_name(users.text(i));
    read_item_inputs(node, NIS, specs, cell, factors);
  }
}

namespace {

// The descriptive elements and links of H_COMPONENTS, all cells.
struct phys_cells {
  phys_cells(vobex_file& file, int cells) {
    const char* group = "H_COMPONENTS";
    keys = case_io::read_text_cells(file, group, "H_comp_key", cells);
    oper_keys = case_io::read_text_cells(file, group, "Spec_oper_key", cells);
    action_keys = case_io::read_text_cells(file, group, "Action_table_key", cells);
    use_action = case_io::read_ints(file, group, "Use_action_table", cells);
    comments = case_io::read_text_cells(file, group, "Comment", cells);
    users = case_io::read_text_cells(file, group, "User_name", cells);
    dates = case_io::read_text_cells(file, group, "Date_time_modify", cells);
    models = case_io::read_text_cells(file, group, "Model_name", cells);
    references = case_io::read_text_cells(file, group, "Reference_id", cells);
    materials = case_io::read_text_cells(file, group, "Material_name", cells);
    sequences = case_io::read_ints(file, group, "Sort_sequence", cells);
    angles = case_io::read_reals(file, group, "Rotate_angle", cells);
    flips = case_io::read_ints(file, group, "Flip_horizontal", cells);
    node_keys = case_io::read_text_cells(file, group, "H_node_keys", cells);
    elements = case_io::read_ints(file, group, "N_elements", cells);
  }

  text_cells keys, oper_keys, action_keys, comments, users, dates, models, references, materials,
      node_keys;
  std::vector<int> use_action, sequences, flips, elements;
  std::vector<float> angles;
};

// The cell of a specification record: the candidate cell when it holds the
// wanted key (the usual case, records kept in step with their components),
// else the cell of that key. A record the file lacks is a damaged case.
int record_cell(int candidate, const text_cells& record_keys, const key_index& index,
                std::string_view wanted, const tarno_item& owner) {
  const int cells = static_cast<int>(record_keys.size());
  if (candidate > cells) {
    candidate = cells;
  }
  if (candidate >= 1 && record_keys[static_cast<std::size_t>(candidate - 1)] == wanted &&
      wanted != free_key) {
    return candidate;
  }
  const int position = position_of(index, wanted);
  if (position < 0) {
    throw std::runtime_error("Specification record " + std::string(wanted) + " of " +
                             owner.get_complete_name_spec() + " doesn't exist in case");
  }
  return position + 1;
}

void read_phys_texts(tarno_component& component, const phys_cells& stored, std::size_t i) {
  component.set_comment(stored.comments.text(i));
  component.set_date_mod(stored.dates.text(i));
  if (component.is_pipe()) {
    component.set_material_name(stored.materials.text(i));
  }
  component.set_model_name(stored.models.text(i));
  component.set_ref_id(stored.references.text(i));
  component.set_sequence_number(stored.sequences[i]);
  component.set_user_name(stored.users.text(i));
  component.set_angle(stored.angles[i]);
  component.set_flipped(stored.flips[i] != 0);
}

}  // namespace

void tarno_model::read_phys_component_input(unit_factors& factors) {
  if (phys_comps.empty()) {
    return;
  }
  const int cells = case_io::cell_count(input_file, "H_COMPONENTS");
  const phys_cells stored(input_file, cells);
  const int com_cells = case_io::cell_count(input_file, "H_COM_SPEC_VAL");
  const int ope_cells = case_io::cell_count(input_file, "H_OPE_SPEC_VAL");
  const auto com_keys =
      case_io::read_text_cells(input_file, "H_COM_SPEC_VAL", "Spec_comm_key", com_cells);
  const auto ope_comm_keys =
      case_io::read_text_cells(input_file, "H_OPE_SPEC_VAL", "Spec_comm_key", ope_cells);
  const auto ope_keys =
      case_io::read_text_cells(input_file, "H_OPE_SPEC_VAL", "Spec_oper_key", ope_cells);
  const auto index = index_keys(stored.keys);
  const auto ope_index = index_keys(ope_keys);
  const auto com_index = index_keys(com_keys);
  const spec_table common(input_file, "H_COM_SPEC_VAL", "his", com_cells);
  const spec_table operational(input_file, "H_OPE_SPEC_VAL", "his", ope_cells);
  const std::vector<float> case_values = get_globvar_hcs();

  // Every component's cell first, before any component changes.
  std::vector<std::pair<std::size_t, tarno_component*>> by_cell;
  by_cell.reserve(phys_comps.size());
  for (auto& [key, component] : phys_comps) {
    const int position = position_of(index, key);
    if (position < 0) {
      throw std::invalid_argument(
          "Component doesn't exist in case: " + component.get_complete_name_spec() + " - " + key);
    }
    by_cell.emplace_back(static_cast<std::size_t>(position), &component);
  }
  // Nodes list their components in the order of the component map.
  for (const auto& [i, component] : by_cell) {
    const std::array<std::string_view, 4> node_keys{
        stored.node_keys[4 * i], stored.node_keys[4 * i + 1], stored.node_keys[4 * i + 2],
        stored.node_keys[4 * i + 3]};
    connect_loaded_nodes(*component, node_keys.data());
  }
  // The rest in the order of the cells: the stored arrays, the records and
  // the components (made in that order) are then read front to back, not
  // at random over a case's hundreds of megabytes.
  std::sort(by_cell.begin(), by_cell.end());
  for (const auto& [i, item] : by_cell) {
    tarno_component& component = *item;
    component.set_number_of_species(&species_count);
    const int cell = static_cast<int>(i) + 1;
    const int ope_cell = record_cell(cell, ope_keys, ope_index, stored.oper_keys[i], component);
    const std::string_view comm_key = ope_comm_keys[static_cast<std::size_t>(ope_cell - 1)];
    const int com_cell = record_cell(ope_cell, com_keys, com_index, comm_key, component);
    component.set_oper_index(ope_cell);
    component.set_com_index(com_cell);

    read_phys_texts(component, stored, i);
    component.set_comp_num(cell);
    component.set_group_index(cell - 1);
    read_phys_inputs(component, cell, common, com_cell, operational, ope_cell, factors);
    if (component.has_action_table()) {
      const std::string action_key = stored.action_keys.text(i);
      check_stored_key(action_key, "H_COMPONENTS/Action_table_key, cell " + std::to_string(cell));
      read_action_table(component, action_key, stored.use_action[i] != 0);
    }
    // The count the programs read; one recalculated below that differs from
    // it makes the case changed until a save stores it.
    component.set_stored_num_elements(stored.elements[i]);
    // Disused or not, a pipe's calculated specifications follow its input
    // and the case-wide values, here as at a case-wide change and a save:
    // they are not stored, so only that reads back what the save left. The
    // load's reset would clear the flags the results set: they are not set,
    // so that it need not walk the properties again.
    if (component.is_pipe()) {
      component.recalculate_hcs(case_values, false);
      if (component.get_num_elements() == 0) {
        component.set_num_elements(stored.elements[i]);
      }
    }
  }
}

void tarno_model::connect_loaded_nodes(tarno_component& component,
                                       const std::string_view* node_keys) {
  const int points = std::min(component.get_number_of_connnect_points(), 4);
  for (int point = 1; point <= points; ++point) {
    const std::string_view key = node_keys[point - 1];
    auto found = nodes.find(std::string(key));
    // A key that names no node of the case (blank, "Unrefrnc", damaged)
    // connects nothing: an empty node made under it would later be written
    // into another node's cell.
    if (key == null_key || found == nodes.end()) {
      continue;
    }
    // A point that already holds a node keeps it: a second input pass must
    // not attach the component twice, nor to a node it left in memory.
    if (component.is_node_connected(point)) {
      continue;
    }
    component.connect(found->second, point);
    found->second.connect(component);
  }
}

void tarno_model::read_phys_inputs(tarno_component& component, int cell, const spec_table& common,
                                   int com_cell, const spec_table& operational, int ope_cell,
                                   unit_factors& factors) {
  walk_inputs(component, factors,
              [&](const tarno_description& description, tarno_property& property) {
                if (property.get_property_type() == HIS) {
                  property.set_group_index(cell);
                  read_phys_input(component, description, property, common, com_cell, operational,
                                  ope_cell);
                }
              });
}

void tarno_model::read_phys_input(tarno_component& component, const tarno_description& description,
                                  tarno_property& property, const spec_table& common, int com_cell,
                                  const spec_table& operational, int ope_cell) {
  const char field = property.get_property_spec_inp_fld();
  const char code = property.get_property_spec_code();
  if (is_scalar_field(field)) {
    check_input_position(property.get_index(), component, description);
    if (code == 'C') {
      read_scalar(property, common, com_cell);
    } else if (code == 'O') {
      read_scalar(property, operational, ope_cell);
    }
    return;
  }
  // Read with the component's other stored values, after this walk.
  if (description == "Action table") {
    return;
  }
  tarno_table& table = property.get_table();
  for (std::size_t slot = 0; slot < table.column_count(); ++slot) {
    tarno_table_data& column = table.column_at(slot);
    check_input_position(column.index, component, table.column_name(slot));
    const bool in_common = column.spec_code == 'C';
    const spec_table& specs = in_common ? common : operational;
    const int cell = in_common ? com_cell : ope_cell;
    column.key = specs.key(cell, column.index);
    check_stored_key(specs, cell, column.index);
  }
  read_table(table, description + " of " + component.get_complete_name_spec());
}

void tarno_model::read_action_table(tarno_component& component, const std::string& key,
                                    bool in_use) {
  tarno_table& table = component.get_property("Action table").get_table();
  table.set_keys(key);
  read_table(table, "Action table of " + component.get_complete_name_spec());
  // The stored flag decides, not the presence of a key: a stored table that
  // is switched off stays off.
  component.set_use_action_table(in_use);
}

void tarno_model::read_ctrl_component_input(unit_factors& factors) {
  if (ctrl_comps.empty()) {
    return;
  }
  const char* group = "C_COMPONENTS";
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_texts(input_file, group, "C_comp_key", cells);
  const auto comments = case_io::read_texts(input_file, group, "Comment", cells);
  const auto users = case_io::read_texts(input_file, group, "User_name", cells);
  const auto dates = case_io::read_texts(input_file, group, "Date_time_modify", cells);
  const auto references = case_io::read_texts(input_file, group, "Reference_id", cells);
  const auto sequences = case_io::read_ints(input_file, group, "Sort_sequence", cells);
  const auto angles = case_io::read_reals(input_file, group, "Rotate_angle", cells);
  const auto flips = case_io::read_ints(input_file, group, "Flip_horizontal", cells);
  const auto links = case_io::read_texts(input_file, group, "H_comp_key", cells);
  const auto link_codes = case_io::read_ints(input_file, group, "C_comp_hcomp_con", cells);
  const spec_table specs(input_file, group, "cis", cells);

  for (auto& [key, component] : ctrl_comps) {
    const int cell = component.get_comp_num() + 1;
    // A component made since the case was read has no stored cell; a cell
    // that holds another key is not this component's either.
    if (component.get_comp_num() < 0 || cell > cells ||
        keys[static_cast<std::size_t>(cell - 1)] != key) {
      throw std::invalid_argument("Component doesn't exist in case: " + key);
    }
    const std::size_t i = static_cast<std::size_t>(cell - 1);
    component.set_comment(comments[i]);
    component.set_date_mod(dates[i]);
    component.set_ref_id(references[i]);
    component.set_sequence_number(sequences[i]);
    component.set_user_name(users[i]);
    component.set_angle(angles[i]);
    component.set_flipped(flips[i] != 0);
    if (link_codes[i] == node_link_code) {
      if (auto node = nodes.find(links[i]); node != nodes.end()) {
        connect_loaded_sensor(component, node->second);
      }
    }
    read_item_inputs(component, CIS, specs, cell, factors);
    if (component.get_class_sort_key() == "SENSOR") {
      fill_loaded_sensor_list(component);
    }
  }
}

void tarno_model::connect_loaded_sensor(tarno_component& sensor, tarno_node& node) {
  // A second input pass finds the sensor attached already; a sensor moved to
  // another node in memory stays there.
  if (sensor.is_node_connected(1)) {
    return;
  }
  sensor.connect(node, 1);
  node.connect(sensor);
}

void tarno_model::fill_loaded_sensor_list(tarno_component& sensor) {
  if (sensor.is_node_connected(1)) {
    sensor.fill_sensor_list(sensor.get_connected_node(1));
    return;
  }
  if (!sensor.is_sigline_connected(1, true)) {
    return;
  }
  tarno_sig_line* line = sensor.get_connected_sigline(1, true).front();
  tarno_component* measured = line->get_output_component();
  if (measured != nullptr) {
    sensor.fill_sensor_list(*measured, measured->get_connect_point(*line));
  }
}
