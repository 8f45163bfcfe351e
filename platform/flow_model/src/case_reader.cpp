/*
 * Reads, from an open case file, the items of the three item groups, each item's specification
 * values and statuses, and the case-wide numeric variables. Free cells are skipped, but each kept
 * item carries its 1-based cell, and that cell indexes every per-cell element of its group. A
 * physical component reaches its operational record through Spec_oper_key and its common record
 * through that record's Spec_comm_key. Control components and nodes use the record at their own
 * cell. Each group's records are read whole once and then sliced 36 positions per item.
 */
#include "case_reader.h"

#include <unordered_map>

#include "flow_errors.h"
#include "flow_model/flow_case.h"

namespace flow_model {

namespace {

// The number of values and statuses in one specification record; spec_cells::copy slices the flat
// arrays by this stride.
constexpr int kPositions = 36;

struct case_variable {
  const char* description;
  const char* group;
  const char* element;
  int position;
};

// The case-wide variables that hold numbers, by the descriptions and value
// positions of the case model's catalogue (a test holds the two together).
// Each is the value at its position in cell 1; another writer may give the
// element more values than that.
constexpr case_variable kCaseVariables[] = {
    // clang-format off
    {"Gravitational acceleration", "CALC_CONTR_DATA", "Gravitat_accel", 4},
    {"Atmospheric pressure", "CALC_CONTR_DATA", "Atmosph_press", 4},
    {"Ambient temperature", "CALC_CONTR_DATA", "T_ambient", 4},
    {"Time step", "CALC_CONTR_DATA", "Time_step", 4},
    {"Simulation time", "CALC_CONTR_DATA", "End_time", 4},
    {"Start time", "CALC_CONTR_DATA", "Start_time", 4},
    {"Output increment", "CALC_CONTR_DATA", "Output_increment", 1},
    {"Refresh interval", "CALC_CONTR_DATA", "Refresh_interval", 1},
    {"Chart time span", "CALC_CONTR_DATA", "Chart_time_span", 1},
    {"Accuracy H rel", "CALC_CONTR_DATA", "Accuracy_H_rel", 4},
    {"Accuracy Q rel", "CALC_CONTR_DATA", "Accuracy_Q_rel", 4},
    {"Accuracy H abs", "CALC_CONTR_DATA", "Accuracy_H_abs", 4},
    {"Accuracy Q abs", "CALC_CONTR_DATA", "Accuracy_Q_abs", 4},
    {"Test level", "CALC_CONTR_DATA", "Test_level", 4},
    {"N itermax", "CALC_CONTR_DATA", "N_itermax", 1},
    {"Rheology type", "CALC_CONTR_DATA", "Fluid_choice", 1},
    {"Salt conversion", "CALC_CONTR_DATA", "Salt_choice", 1},
    {"Density", "CALC_CONTR_DATA", "Fluid_density", 4},
    {"Bulk modulus", "CALC_CONTR_DATA", "Bulk_modulus", 4},
    {"Vapour pressure", "CALC_CONTR_DATA", "Vapour_pressure", 4},
    {"Kinematic viscosity", "CALC_CONTR_DATA", "Fluid_viscosity", 4},
    {"Visc. Coeff K in H-B model", "CALC_CONTR_DATA", "Visc_coeff_K", 4},
    {"Exponent n in H-B model", "CALC_CONTR_DATA", "HB_exp_n", 4},
    {"Yields stress (tau_y)", "CALC_CONTR_DATA", "Yield_stress", 4},
    {"Init temp zero flow", "CALC_CONTR_DATA", "Inittempzeroflow", 4},
    {"Specific Gas constant", "CALC_CONTR_DATA", "Gas_constant", 4},
    {"Gas compressibility", "CALC_CONTR_DATA", "Gas_compressibil", 4},
    {"Gas ratio sp heat (Cp/Cv)", "CALC_CONTR_DATA", "Gas_ratio_sp_hea", 4},
    {"Convergence criterion", "CALC_CONTR_DATA2", "Convergence_crit", 4},
    {"Iteration min", "CALC_CONTR_DATA2", "Iteration_min", 4},
    {"Iteration max", "CALC_CONTR_DATA2", "Iteration_max", 4},
    {"Parameter 1", "CALC_CONTR_DATA2", "Parameter_1", 4},
    {"Parameter 2", "CALC_CONTR_DATA2", "Parameter_2", 4},
    {"Parameter 3", "CALC_CONTR_DATA2", "Parameter_3", 4},
    {"Debug flag", "CALC_CONTR_DATA2", "Debug_flag", 4},
    {"Restart interval", "CALC_CONTR_DATA2", "Restart_interval", 4},
    // clang-format on
};

// A position counts as given only when its status text is exactly "H"; any other text, including
// an empty one, is not given.
std::vector<bool> given_of(const std::vector<std::string>& statuses) {
  std::vector<bool> given(statuses.size());
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    given[i] = statuses[i] == "H";
  }
  return given;
}

// The values and statuses of cell `cell` (1-based) of a record group read
// whole.
struct spec_cells {
  // Reads every cell's values and statuses in one call each, as flat cell-major arrays of cells ×
  // 36 entries.
  spec_cells(const vobex_io::handle& file, const std::string& group, const std::string& suffix,
             int cells)
      : values(file.reals(group, "Spec_numval_" + suffix, cells, kPositions)),
        given(given_of(file.texts(group, "Spec_status_" + suffix, cells, kPositions))) {}

  // Cell 3, for example, starts at (3 − 1) × 36 = 72 and copies entries 72 to 107; cell must lie
  // between 1 and the number of cells read.
  void copy(int cell, std::vector<float>& to_values, std::vector<bool>& to_given) const {
    const auto from = static_cast<std::ptrdiff_t>(cell - 1) * kPositions;
    to_values.assign(values.begin() + from, values.begin() + from + kPositions);
    to_given.assign(given.begin() + from, given.begin() + from + kPositions);
  }

  std::vector<float> values;
  std::vector<bool> given;
};

// Maps each key to its 1-based cell; emplace keeps the first cell when a key repeats.
std::unordered_map<std::string, int> cells_by_key(const std::vector<std::string>& keys) {
  std::unordered_map<std::string, int> cells;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    cells.emplace(keys[i], static_cast<int>(i) + 1);
  }
  return cells;
}

// flow_error names the key and the item that refers to it when no cell holds that key.
int cell_of(const std::unordered_map<std::string, int>& cells, const std::string& key,
            const std::string& owner) {
  const auto found = cells.find(key);
  if (found == cells.end()) {
    throw flow_error("Specification record " + key + " of " + owner + " is not in the case");
  }
  return found->second;
}

// The names of one item group's elements.
struct item_group {
  const char* group;
  const char* key;
  const char* class_key;
};

constexpr item_group kPhysical = {"H_COMPONENTS", "H_comp_key", "Class_sort_key"};
constexpr item_group kControl = {"C_COMPONENTS", "C_comp_key", "Class_name"};
constexpr item_group kNodes = {"H_NODES", "H_node_key", "Class_name"};

// Reads each column of the group up to its highest cell, then keeps the non-free cells with their
// 1-based cell numbers.
std::vector<saved_item> read_items(const vobex_io::handle& file, item_kind kind,
                                   const item_group& names) {
  const int n = file.max_cell(names.group);
  const auto keys = file.texts(names.group, names.key, n);
  const auto classes = file.texts(names.group, names.class_key, n);
  const auto item_names = file.texts(names.group, "Name", n);
  const auto keywords = file.texts(names.group, "Keywords", n);
  const auto disused = file.ints(names.group, "Is_disused", n);
  // Only physical groups hold N_elements; other kinds get zeros sized like the key list.
  const auto elements = kind == item_kind::physical ? file.ints(names.group, "N_elements", n)
                                                    : std::vector<int>(keys.size(), 0);
  std::vector<saved_item> items;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (is_free_cell(kind, keys[i])) {
      continue;
    }
    // Any nonzero Is_disused marks the item disused.
    items.push_back({keys[i], classes[i], item_names[i], keywords[i], static_cast<int>(i) + 1,
                     elements[i], disused[i] != 0});
  }
  return items;
}

// Each physical item's operational record is the H_OPE_SPEC_VAL cell whose key matches the item's
// Spec_oper_key, and that record's Spec_comm_key picks the H_COM_SPEC_VAL cell. For an item whose
// operational key sits in cell 5, o = 5, and ope_comm[4] names its common record.
std::vector<item_record> physical_records(const vobex_io::handle& file,
                                          const std::vector<saved_item>& items) {
  const int n = file.max_cell(kPhysical.group);
  const auto oper_keys = file.texts(kPhysical.group, "Spec_oper_key", n);
  const int n_ope = file.max_cell("H_OPE_SPEC_VAL");
  const int n_com = file.max_cell("H_COM_SPEC_VAL");
  const auto ope_cells = cells_by_key(file.texts("H_OPE_SPEC_VAL", "Spec_oper_key", n_ope));
  const auto ope_comm = file.texts("H_OPE_SPEC_VAL", "Spec_comm_key", n_ope);
  const auto com_cells = cells_by_key(file.texts("H_COM_SPEC_VAL", "Spec_comm_key", n_com));
  const spec_cells operational(file, "H_OPE_SPEC_VAL", "his", n_ope);
  const spec_cells common(file, "H_COM_SPEC_VAL", "his", n_com);
  std::vector<item_record> out;
  for (const saved_item& item : items) {
    item_record record{item, {}, {}, {}, {}};
    // Indexed by the item's cell, not by its place in items, because free cells were dropped from
    // items but not from oper_keys.
    const std::string& oper_key = oper_keys[static_cast<std::size_t>(item.cell - 1)];
    const int o = cell_of(ope_cells, oper_key, item.key);
    // o is 1-based, so o − 1 is its index in the per-cell list.
    const int m = cell_of(com_cells, ope_comm[static_cast<std::size_t>(o - 1)], item.key);
    operational.copy(o, record.values, record.given);
    common.copy(m, record.common_values, record.common_given);
    out.push_back(std::move(record));
  }
  return out;
}

// Control components and nodes keep their specification values in their own item group, so each
// item's record is the one at its own cell.
std::vector<item_record> simple_records(const vobex_io::handle& file, const char* group,
                                        const std::string& suffix,
                                        const std::vector<saved_item>& items) {
  const spec_cells specs(file, group, suffix, file.max_cell(group));
  std::vector<item_record> out;
  for (const saved_item& item : items) {
    item_record record{item, {}, {}, {}, {}};
    specs.copy(item.cell, record.values, record.given);
    out.push_back(std::move(record));
  }
  return out;
}

// Reads the element's whole first cell and returns the value at the variable's 1-based position as
// a double, from integer or real storage.
double positioned_value(const vobex_io::handle& file, const case_variable& variable) {
  const vobex_io::element_info info = file.element(variable.element);
  // A variable listed at position 4 in an element saved with only 3 values fails here instead of
  // reading past the end.
  if (info.values < variable.position) {
    throw flow_error(file.path() + ": " + variable.group + "/" + variable.element + " holds " +
                     std::to_string(info.values) + " values, none at position " +
                     std::to_string(variable.position));
  }
  const auto slot = static_cast<std::size_t>(variable.position) - 1;
  // Any type other than "INTEGER" is read as reals.
  if (info.type == "INTEGER") {
    return file.ints(variable.group, variable.element, 1, info.values)[slot];
  }
  return file.reals(variable.group, variable.element, 1, info.values)[slot];
}

}  // namespace

bool is_free_cell(item_kind kind, const std::string& key) {
  static const std::string free_key = "Free";
  // The loader compares a node's key whole and looks for the text inside a
  // component's key.
  return kind == item_kind::node ? key == free_key : key.find(free_key) != std::string::npos;
}

// Reads the three item groups from an already open file in the order physical, control, nodes.
saved_items read_saved_items(const vobex_io::handle& file) {
  saved_items items;
  items.physical = read_items(file, item_kind::physical, kPhysical);
  items.control = read_items(file, item_kind::control, kControl);
  items.nodes = read_items(file, item_kind::node, kNodes);
  return items;
}

saved_items read_saved_items(const std::string& case_path) {
  // The handle is a temporary, so it lives only until the read returns.
  return as_flow_error([&] { return read_saved_items(vobex_io::handle::open_read(case_path)); });
}

// The case-wide variables come first, in catalogue order, so one variable with too few values ends
// the whole read before any item is read.
case_records read_case_records(const vobex_io::handle& file) {
  case_records records;
  for (const case_variable& variable : kCaseVariables) {
    records.general.emplace_back(variable.description, positioned_value(file, variable));
  }
  const saved_items items = read_saved_items(file);
  records.physical = physical_records(file, items.physical);
  // Control records use the "cis" suffix and node records the "nis" suffix, each taken from its
  // own item group.
  records.control = simple_records(file, kControl.group, "cis", items.control);
  records.nodes = simple_records(file, kNodes.group, "nis", items.nodes);
  return records;
}

}  // namespace flow_model
