// Writing new items: a save gives every item made since the last save a cell
// of its group, reusing the cells of deleted items ("Free") first, and writes
// the elements that identify it. Its texts and specification values follow
// from the input writers. An item whose key is already in its group (an
// earlier save that failed after placing it) keeps that cell, so a retried
// save never stores an item twice.

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "definitions/tarno_definitions.h"
#include "model/case_file_io.h"
#include "model/case_file_layout.h"
#include "model/spec_arrays.h"
#include "model/tarno_model.h"

namespace {

const std::string free_key = "Free";
const std::string null_key = "Unrefrnc";
constexpr std::size_t output_channel_slots = 16;

bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

// Cells for new items of one group within one save: the "Free" cells in
// ascending order, then the cells after the highest one.
class free_cells {
 public:
  explicit free_cells(const std::vector<std::string>& keys)
      : next_(static_cast<int>(keys.size()) + 1) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == free_key) {
        free_.push_back(static_cast<int>(i) + 1);
      }
    }
  }

  int take() {
    if (free_.empty()) {
      return next_++;
    }
    const int cell = free_.front();
    free_.pop_front();
    return cell;
  }

  // Highest cell index once the cells taken so far are written.
  int highest() const { return next_ - 1; }

 private:
  std::deque<int> free_;
  int next_;
};

// The cell of an item's key in a key list, 0 when absent.
int cell_of(const std::vector<std::string>& keys, const std::string& key) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// First "Free" cell, else the cell after the highest.
int first_free_cell(const std::vector<std::string>& keys) {
  const int free = cell_of(keys, free_key);
  return free != 0 ? free : static_cast<int>(keys.size()) + 1;
}

std::unordered_map<std::string, int> taken_keys(
    std::initializer_list<const std::vector<std::string>*> lists) {
  std::unordered_map<std::string, int> taken;
  for (const std::vector<std::string>* list : lists) {
    for (const std::string& key : *list) {
      if (key != free_key && !key.empty()) {
        taken.emplace(key, 0);
      }
    }
  }
  return taken;
}

// Input-field codes of a physical component's two records, by position.
struct field_codes {
  std::vector<std::string> common = std::vector<std::string>(case_spec_positions);
  std::vector<std::string> operational = std::vector<std::string>(case_spec_positions);
};

field_codes input_field_codes(tarno_component& component) {
  field_codes codes;
  const std::string owner = component.get_complete_name_spec();
  for (auto& [description, property] : component) {
    const tarno_property_types type = property.get_property_type();
    if (type != HIS && type != CIS && type != NIS) {
      continue;
    }
    const char code = property.get_property_spec_code();
    if (code != 'C' && code != 'O') {
      continue;
    }
    std::vector<std::string>& into = code == 'C' ? codes.common : codes.operational;
    const char field = property.get_property_spec_inp_fld();
    check_spec_position(property.get_index(), owner, description);
    into[static_cast<std::size_t>(property.get_index())] = std::string(1, field);
    if (!is_table_field(field)) {
      continue;
    }
    const tarno_table& table = property.get_table();
    for (const std::string& column : table.get_descriptions()) {
      const int position = table.get_index(column);
      check_spec_position(position, owner, column);
      into[static_cast<std::size_t>(position)] = std::string(1, table.get_table_type(column));
    }
  }
  return codes;
}

void write_display_flags(vobex_file& file, const char* group, int cell) {
  for (const char* element : {"Flip_horizontal", "Flip_vertical", "Has_dynamic_text",
                              "Inputready_flags", "Is_valid_connect"}) {
    case_io::write_int(file, group, element, cell, 0);
  }
}

template <typename Entry>
bool any_new(const std::vector<Entry*>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const Entry* entry) { return entry->second.is_new(); });
}

}  // namespace

bool tarno_model::save_new_phys_comp(const touched_items<tarno_component>& touched) {
  // The key lists cost a read of whole columns: only worth it for new items.
  if (!any_new(touched)) {
    return false;
  }
  const int h_cells = case_io::cell_count(input_file, "H_COMPONENTS");
  const int o_cells = case_io::cell_count(input_file, "H_OPE_SPEC_VAL");
  const int c_cells = case_io::cell_count(input_file, "H_COM_SPEC_VAL");
  const auto h_keys = case_io::read_texts(input_file, "H_COMPONENTS", "H_comp_key", h_cells);
  const auto h_oper_keys =
      case_io::read_texts(input_file, "H_COMPONENTS", "Spec_oper_key", h_cells);
  const auto o_keys = case_io::read_texts(input_file, "H_OPE_SPEC_VAL", "Spec_oper_key", o_cells);
  const auto o_comm_keys =
      case_io::read_texts(input_file, "H_OPE_SPEC_VAL", "Spec_comm_key", o_cells);
  const auto c_keys = case_io::read_texts(input_file, "H_COM_SPEC_VAL", "Spec_comm_key", c_cells);
  free_cells h_free(h_keys);
  free_cells o_free(o_keys);
  free_cells c_free(c_keys);
  // Record keys are checked against every record key the file holds, freed
  // components' records included, so a lookup by key never finds a stale one.
  std::unordered_map<std::string, int> oper_taken = taken_keys({&h_oper_keys, &o_keys});
  std::unordered_map<std::string, int> comm_taken = taken_keys({&o_comm_keys, &c_keys});

  for (auto* entry : touched) {
    const std::string& key = entry->first;
    tarno_component& component = entry->second;
    if (!component.is_new()) {
      continue;
    }
    const int stored = component.get_comp_num();
    if (stored >= 1 && stored <= h_cells && h_keys[static_cast<std::size_t>(stored - 1)] == key) {
      continue;
    }
    const int h = h_free.take();
    component.set_comp_num(h);
    component.set_group_index(h - 1);
    write_new_phys_identity(component, h);
    const std::string oper_key = get_unique_key(&oper_taken, 'O', next_seq_nr);
    oper_taken.emplace(oper_key, 0);
    case_io::write_text(input_file, "H_COMPONENTS", "Spec_oper_key", h, oper_key);
    const int o = o_free.take();
    component.set_oper_index(o);
    case_io::write_text(input_file, "H_OPE_SPEC_VAL", "Spec_oper_key", o, oper_key);
    const std::string comm_key = get_unique_key(&comm_taken, 'C', next_seq_nr);
    comm_taken.emplace(comm_key, 0);
    case_io::write_text(input_file, "H_OPE_SPEC_VAL", "Spec_comm_key", o, comm_key);
    case_io::write_text(input_file, "H_OPE_SPEC_VAL", "Class_sort_key", o,
                        component.get_class_sort_key());
    const int c = c_free.take();
    component.set_com_index(c);
    case_io::write_text(input_file, "H_COM_SPEC_VAL", "Spec_comm_key", c, comm_key);
    case_io::write_text(input_file, "H_COM_SPEC_VAL", "Class_sort_key", c,
                        component.get_class_sort_key());
    write_new_phys_records(component, h, o, c);
  }
  for (const char* group : {"H_COMPONENTS", "H_COM_SPEC_VAL", "H_OPE_SPEC_VAL"}) {
    input_file.set_int_attribute(group, "N_group", num_phys_comps);
  }
  return true;
}

void tarno_model::write_new_phys_identity(tarno_component& component, int h) {
  const char* group = "H_COMPONENTS";
  case_io::write_text(input_file, group, "H_comp_key", h, component.get_key_as_string());
  // The format stores the class sort key in both elements; other readers
  // find the class there. The loader takes the class name from the
  // definitions, not from here.
  case_io::write_text(input_file, group, "Class_name", h, component.get_class_sort_key());
  case_io::write_text(input_file, group, "Class_sort_key", h, component.get_class_sort_key());
  case_io::write_text(input_file, group, "Comp_type", h, component.get_physcomp_type());
  write_display_flags(input_file, group, h);
  case_io::write_text(input_file, group, "Comp_sp_inp_stat", h, "H");
  case_io::write_reals(input_file, group, "Comp_centre_pos", h, position_pair(component));
}

void tarno_model::write_new_phys_records(tarno_component& component, int h, int o, int c) {
  const std::vector<int> counts = definitions->get_spec_counts(component.get_class_sort_key());
  if (counts.size() < 3) {
    throw std::runtime_error(component.get_class_sort_key() + " is not a physical component class");
  }
  case_io::write_int(input_file, "H_COM_SPEC_VAL", "N_his", c, counts[0]);
  case_io::write_int(input_file, "H_OPE_SPEC_VAL", "N_his", o, counts[1]);
  case_io::write_int(input_file, "H_OPE_SPEC_VAL", "N_hcs", o, counts[2]);
  case_io::write_texts(input_file, "H_COMPONENTS", "Conn_line_keys", h, {null_key, null_key});
  const field_codes codes = input_field_codes(component);
  case_io::write_texts(input_file, "H_COM_SPEC_VAL", "Spec_ip_fld_his", c, codes.common);
  case_io::write_texts(input_file, "H_OPE_SPEC_VAL", "Spec_ip_fld_his", o, codes.operational);
}

std::vector<float> tarno_model::position_pair(const tarno_item& item) {
  std::vector<float> position = item.get_position();
  // Positions are kept as given; the file holds x and y.
  position.resize(2, 0.0F);
  return position;
}

void tarno_model::save_new_ctrl_comp(tarno_component& component) {
  const char* group = "C_COMPONENTS";
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_texts(input_file, group, "C_comp_key", cells);
  const std::string key = component.get_key_as_string();
  const int placed = cell_of(keys, key);
  const int m = placed != 0 ? placed : first_free_cell(keys);

  std::vector<std::string> codes;
  definitions->get_ctrl_input_fields(component.get_class_sort_key(), codes);
  const int code_count = static_cast<int>(codes.size());
  const int outputs = component.get_num_output_channels();
  if (codes.size() > static_cast<std::size_t>(case_spec_positions) || outputs < 0 ||
      static_cast<std::size_t>(outputs) > output_channel_slots) {
    throw std::runtime_error(component.get_complete_name_spec() +
                             " has more specifications or output channels than a cell holds");
  }
  codes.resize(case_spec_positions);
  std::vector<std::string> channel_types(output_channel_slots);
  for (int channel = 1; channel <= outputs; ++channel) {
    channel_types[static_cast<std::size_t>(channel - 1)] =
        component.get_output_channel_type(channel);
  }

  case_io::write_text(input_file, group, "C_comp_key", m, key);
  case_io::write_text(input_file, group, "Class_name", m, component.get_class_sort_key());
  case_io::write_text(input_file, group, "Comp_type", m,
                      component.get_class_name() == "SENSOR" ? "HYDR_SEN" : "CTR");
  write_display_flags(input_file, group, m);
  case_io::write_text(input_file, group, "Comp_sp_inp_stat", m, "C");
  case_io::write_reals(input_file, group, "Comp_touch_pos", m, position_pair(component));
  case_io::write_texts(input_file, group, "Spec_ip_fld_cis", m, codes);
  case_io::write_int(input_file, group, "N_cis", m, code_count);
  int count = cells + 1;
  input_file.set_int_attribute(group, "N_group", count);
  case_io::write_texts(input_file, group, "Chanl_out_type", m, channel_types);
  case_io::write_int(input_file, group, "N_output_chanl", m, outputs);
  case_io::write_int(input_file, group, "N_input_chanl", m, component.get_num_input_channels());
  // Control cells are counted from 0; recorded so that a reload of the
  // input finds the component without reopening the case.
  component.set_comp_num(m - 1);
  component.set_group_index(m - 1);
}

std::unordered_set<std::string> tarno_model::save_new_node(
    const touched_items<tarno_node>& touched) {
  const char* group = "H_NODES";
  const int cells = case_io::cell_count(input_file, group);
  if (!any_new(touched)) {
    // What the cells below would come to with none taken.
    int count = std::max(cells, 0) + 1;
    input_file.set_int_attribute(group, "N_group", count);
    return {};
  }
  const auto keys = case_io::read_texts(input_file, group, "H_node_key", cells);
  free_cells free(keys);
  std::unordered_set<std::string> placed;
  for (auto* entry : touched) {
    const std::string& key = entry->first;
    tarno_node& node = entry->second;
    if (!node.is_new()) {
      continue;
    }
    int cell = cell_of(keys, key);
    if (cell == 0) {
      cell = free.take();
    }
    node.set_group_index(cell - 1);
    write_new_node(node, cell);
    node.set_new(false);
    placed.insert(key);
  }
  int count = std::max(free.highest(), cells) + 1;
  input_file.set_int_attribute(group, "N_group", count);
  return placed;
}

void tarno_model::write_new_node(tarno_node& node, int cell) {
  const char* group = "H_NODES";
  const std::string class_key = node.get_class_sort_key();
  const std::vector<int> counts = definitions->get_spec_counts(class_key);
  const std::vector<std::string> codes = definitions->get_input_fields(class_key);
  case_io::write_text(input_file, group, "Class_name", cell, class_key);
  case_io::write_text(input_file, group, "H_node_key", cell, node.get_key_as_string());
  case_io::write_reals(input_file, group, "Abs_position", cell, position_pair(node));
  case_io::write_int(input_file, group, "Is_valid_connect", cell, 1);
  case_io::write_int(input_file, group, "N_nis", cell, counts.empty() ? 0 : counts[0]);
  case_io::write_texts(input_file, group, "Spec_ip_fld_nis", cell, codes);
  // A reused cell still holds the deleted node's values: the new node's
  // arrays start empty in the file too, whatever becomes of this save.
  spec_arrays().write(input_file, group, "nis", cell);
}

void tarno_model::save_new_sig_line(tarno_sig_line& line) {
  const char* group = "SIGNAL_LINES";
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_texts(input_file, group, "Sig_line_key", cells);
  const std::string key = line.get_key_as_string();
  const int placed = cell_of(keys, key);
  const int cell = placed != 0 ? placed : first_free_cell(keys);
  case_io::write_text(input_file, group, "Sig_line_key", cell, key);
  case_io::write_int(input_file, group, "Is_valid_connect", cell, 1);
  line.set_new(false);
}
