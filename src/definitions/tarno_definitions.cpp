/*
 * Loads the class-definitions file once and answers questions about classes from it. load opens
 * the file and runs four readers: the catalogues first, because the kind tests and the type-to-key
 * maps rest on the key sets they fill, then the table, numeric-column and text-column types. Most
 * getters build a group name from the key and a kind suffix (_GEN physical, _NOD node, _CTR
 * control, _HIS and _HCS for spec counts) and read cell 1 again on every call. In this file only
 * the control input type is cached.
 */
#include "definitions/tarno_definitions.h"

#include <stdexcept>

namespace {

// The number of slots in a Class_sorts row, and so the largest N_sorts accepted.
constexpr int kMaxSortKeys = 250;
// get_input_fields pads its result up to this many codes.
constexpr int kInputFieldSlots = 36;
const char* const kDefinitionsFile = "tarnodef.dat";

}  // namespace

tarno_definitions& tarno_definitions::get_instance() {
  // Deliberately never destroyed: objects torn down at process exit (cases,
  // the Python module) may still reach the database.
  static tarno_definitions* const instance = new tarno_definitions();
  return *instance;
}

// directory starts as the default file path, so get_directory reports that path until a load
// succeeds.
tarno_definitions::tarno_definitions()
    : def_file(std::string("./") + kDefinitionsFile),
      directory(std::string("./") + kDefinitionsFile) {}

void tarno_definitions::load(std::string dir) {
  // Once loaded, a later call does nothing, even when it names another directory.
  if (loaded)
    return;
  // Example: "bin" becomes "bin/"; an empty string becomes "/".
  if (dir.empty() || dir.back() != '/')
    dir += '/';
  directory = dir;
  // A load that failed before may have left the file open; start afresh.
  if (def_file.is_open())
    def_file.close();
  def_file.set_file(directory + kDefinitionsFile);
  def_file.open('r');
  try {
    read_catalogues();
    read_table_types();
    read_numcolumn_types();
    read_charcolumn_types();
  } catch (...) {
    // Keep what was read, but release the descriptor: a later load opens the
    // file again.
    try {
      // A failure while closing is swallowed, so the rethrow below carries the first error.
      def_file.close();
    } catch (...) {
    }
    throw;
  }
  // Set only after all four readers finish, so a partial load can be retried.
  loaded = true;
}

std::string tarno_definitions::get_directory() const {
  return directory;
}

int tarno_definitions::get_max_species() const {
  return max_species;
}

// ---- load steps ----

void tarno_definitions::read_catalogues() {
  const std::string h = "H_COMP_AVAILABLE";
  const int n = count_of(h, "N_avail_H_class");
  const std::vector<int> sorts = read_ints(h, "N_sorts", n);
  const std::vector<std::string> classes = read_texts(h, "Class_name", n, 8);
  for (int i = 0; i < n; ++i) {
    const size_t c = static_cast<size_t>(i);
    // Without this check, N_sorts would drive j past the 250 slots read into keys.
    if (sorts[c] < 0 || sorts[c] > kMaxSortKeys) {
      throw std::runtime_error("H_COMP_AVAILABLE class " + classes[c] + ": N_sorts " +
                               std::to_string(sorts[c]) + " is not 0 to 250");
    }
    std::vector<std::vector<std::string>> keys(1, std::vector<std::string>(kMaxSortKeys));
    // Reads the sort keys of cell i + 1 into the single row of keys.
    file().get_string_element(h, "Class_sorts", i + 1, i + 1, 1, 1, kMaxSortKeys, 1, 8, keys);
    for (int j = 0; j < sorts[c]; ++j) {
      const std::string& key = keys[0][static_cast<size_t>(j)];
      h_sort_keys.insert(key);
      // Maps each type name to its sort key; a type name that repeats keeps the last key read.
      h_type_to_key[read_text(key + "_GEN", "Type_name", 48)] = key;
    }
  }
  const std::string c = "C_COMP_AVAILABLE";
  for (const std::string& key : read_texts(c, "Class_name", count_of(c, "N_avail_C_class"), 8)) {
    ctrl_class_keys.insert(key);
    // Type names are read from each class's own _CTR group. The node loop below does the same with
    // _NOD.
    ctrl_type_to_key[read_text(key + "_CTR", "Type_name", 48)] = key;
  }
  const std::string nd = "H_NODE_AVAILABLE";
  for (const std::string& key : read_texts(nd, "Class_name", count_of(nd, "N_avail_N_class"), 8)) {
    node_class_keys.insert(key);
    node_type_to_key[read_text(key + "_NOD", "Type_name", 48)] = key;
  }
}

void tarno_definitions::read_table_types() {
  const std::string g = "TABLE_TYPES";
  const int n = count_of(g, "N_table_types");
  const auto keys = read_texts(g, "Table_type_key", n, 8);
  const auto descr = read_text_rows(g, "Table_descr", n, 2, 16);
  const auto max_points = read_ints(g, "Max_points_req", n);
  const auto min_points = read_ints(g, "Min_points_req", n);
  const auto max_values = read_real_rows(g, "Max_value2", n, 2);
  const auto min_values = read_real_rows(g, "Min_value2", n, 2);
  const auto dims = read_text_rows(g, "Table_unit_dim", n, 2, 12);
  for (size_t i = 0; i < keys.size(); ++i) {
    // The file gives one pair of point limits per table, so both columns receive the same limits.
    table_types[keys[i]] = table_type{descr[i],
                                      dims[i],
                                      min_values[i],
                                      max_values[i],
                                      {min_points[i], min_points[i]},
                                      {max_points[i], max_points[i]}};
  }
}

void tarno_definitions::read_numcolumn_types() {
  const std::string g = "NUMCOLUMN_TYPES";
  const int n = count_of(g, "N_column_types");
  const auto keys = read_texts(g, "Column_type_key", n, 8);
  const auto descr = read_texts(g, "Column_descr", n, 16);
  const auto max_points = read_ints(g, "Max_points_req", n);
  const auto min_points = read_ints(g, "Min_points_req", n);
  const auto max_values = read_reals(g, "Max_value", n);
  const auto min_values = read_reals(g, "Min_value", n);
  const auto dims = read_texts(g, "Column_unit_dim", n, 12);
  for (size_t i = 0; i < keys.size(); ++i) {
    // A numeric column type keeps one entry in each vector.
    numcolumn_types[keys[i]] = table_type{{descr[i]},      {dims[i]},       {min_values[i]},
                                          {max_values[i]}, {min_points[i]}, {max_points[i]}};
  }
}

void tarno_definitions::read_charcolumn_types() {
  const std::string g = "CHARCOLUMN_TYPES";
  const int n = count_of(g, "N_column_types");
  const auto keys = read_texts(g, "Column_type_key", n, 8);
  const auto descr = read_texts(g, "Column_descr", n, 16);
  const auto max_points = read_ints(g, "Max_points_req", n);
  const auto min_points = read_ints(g, "Min_points_req", n);
  for (size_t i = 0; i < keys.size(); ++i) {
    // A text column type has no dimension or value limits, so these are filled with "" and 0.
    charcolumn_types[keys[i]] =
        table_type{{descr[i]}, {""}, {0.0f}, {0.0f}, {min_points[i]}, {max_points[i]}};
  }
}

// ---- key tests and type names ----

bool tarno_definitions::is_phys_comp(std::string key) {
  return h_sort_keys.count(key) != 0;
}

bool tarno_definitions::is_ctrl_comp(std::string key) {
  return ctrl_class_keys.count(key) != 0;
}

bool tarno_definitions::is_node(std::string key) {
  return node_class_keys.count(key) != 0;
}

std::string tarno_definitions::get_key_of_type(std::string type_name) {
  // Maps are searched physical, then node, then control; the first match wins.
  for (const auto* map : {&h_type_to_key, &node_type_to_key, &ctrl_type_to_key}) {
    auto it = map->find(type_name);
    if (it != map->end())
      return it->second;
  }
  return "";
}

std::vector<std::string> tarno_definitions::get_possible_phys_comp_type() {
  const std::string h = "H_COMP_AVAILABLE";
  const int n = count_of(h, "N_avail_H_class");
  // Reads every cell's full row of sort keys at once, rather than one cell at a time as
  // read_catalogues does.
  const auto keys = read_text_rows(h, "Class_sorts", n, kMaxSortKeys, 8);
  const auto sorts = read_ints(h, "N_sorts", n);
  std::vector<std::string> names;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Same bound as read_catalogues, but the error names the cell number, since no class name is
    // read here.
    if (sorts[i] < 0 || sorts[i] > kMaxSortKeys) {
      throw std::runtime_error("H_COMP_AVAILABLE cell " + std::to_string(i + 1) + ": N_sorts " +
                               std::to_string(sorts[i]) + " is not 0 to 250");
    }
    for (int j = 0; j < sorts[i]; ++j) {
      const std::string& key = keys[i][static_cast<size_t>(j)];
      // Each of the three tests reads Default_mask from the file again.
      if (is_obsolete(key) || has_default_mask_p(key) || has_default_mask_s(key))
        continue;
      names.push_back(get_phys_type_name(key));
    }
  }
  return names;
}

std::vector<std::string> tarno_definitions::possible_types(const std::string& group,
                                                           const std::string& count,
                                                           const std::string& suffix) {
  std::vector<std::string> names;
  // Reads the class names from the catalogue group on every call.
  for (const std::string& key : read_texts(group, "Class_name", count_of(group, count), 8)) {
    if (is_obsolete(key) || has_default_mask_p(key) || has_default_mask_s(key))
      continue;
    names.push_back(read_text(key + suffix, "Type_name", 48));
  }
  return names;
}

std::vector<std::string> tarno_definitions::get_possible_ctrl_comp_type() {
  return possible_types("C_COMP_AVAILABLE", "N_avail_C_class", "_CTR");
}

std::vector<std::string> tarno_definitions::get_possible_node_type() {
  return possible_types("H_NODE_AVAILABLE", "N_avail_N_class", "_NOD");
}

bool tarno_definitions::is_obsolete(std::string key) {
  // A default mask that contains 'X' marks the class obsolete.
  return has_default_mask_flag(key, 'X');
}

bool tarno_definitions::has_default_mask_flag(const std::string& key, char flag) {
  return get_default_mask(key).find(flag) != std::string::npos;
}

bool tarno_definitions::has_default_mask_p(const std::string& key) {
  return has_default_mask_flag(key, 'P');
}

bool tarno_definitions::has_default_mask_s(const std::string& key) {
  return has_default_mask_flag(key, 'S');
}

// ---- class data ----

std::string tarno_definitions::get_phys_name_prefix(std::string key) {
  return read_text(key + "_GEN", "Name_prefix", 8);
}
std::string tarno_definitions::get_node_name_prefix(std::string key) {
  return read_text(key + "_NOD", "Name_prefix", 8);
}
std::string tarno_definitions::get_ctrl_name_prefix(std::string key) {
  return read_text(key + "_CTR", "Name_prefix", 8);
}
std::string tarno_definitions::get_phys_class_name(std::string key) {
  return read_text(key + "_GEN", "Class_name", 8);
}
std::string tarno_definitions::get_node_class_name(std::string key) {
  return read_text(key + "_NOD", "Class_name", 8);
}
std::string tarno_definitions::get_ctrl_class_name(std::string key) {
  return read_text(key + "_CTR", "Class_name", 8);
}
std::string tarno_definitions::get_physcomp_type(std::string key) {
  return read_text(key + "_GEN", "Comp_type", 8);
}
std::string tarno_definitions::get_phys_type_name(std::string key) {
  return read_text(key + "_GEN", "Type_name", 48);
}
std::string tarno_definitions::get_node_type_name(std::string key) {
  return read_text(key + "_NOD", "Type_name", 48);
}
std::string tarno_definitions::get_ctrl_type_name(std::string key) {
  return read_text(key + "_CTR", "Type_name", 48);
}
std::vector<std::string> tarno_definitions::get_core_quants(std::string key) {
  return read_cell_texts(key + "_GEN", "Glob_core_quant", 4, 8);
}
std::string tarno_definitions::get_node_core_quant(std::string key) {
  return read_text(key + "_NOD", "Node_core_quant", 8);
}
std::vector<int> tarno_definitions::get_num_input_channels(std::string key) {
  return {read_int(key + "_CTR", "N_input_chanl")};
}
std::vector<int> tarno_definitions::get_num_output_channels(std::string key) {
  return {read_int(key + "_CTR", "N_output_chanl")};
}
std::vector<int> tarno_definitions::get_max_input_channels(std::string key) {
  return read_cell_ints(key + "_CTR", "Chanl_in_maxsign", 16);
}
std::vector<int> tarno_definitions::get_min_input_channels(std::string key) {
  return read_cell_ints(key + "_CTR", "Chanl_in_minsign", 16);
}
std::vector<std::string> tarno_definitions::get_input_channel_type(std::string key) {
  return read_cell_texts(key + "_CTR", "Chanl_in_type", 16, 8);
}
std::vector<std::string> tarno_definitions::get_output_channel_type(std::string key) {
  return read_cell_texts(key + "_CTR", "Chanl_out_type", 16, 8);
}
int tarno_definitions::get_h_node_count(std::string key) {
  return read_int(key + "_GEN", "H_node_count");
}
bool tarno_definitions::is_controlable(std::string key) {
  return read_int(key + "_GEN", "Comp_contrl_code") == -1;
}

// ---- further operations ----

// A later kind test that holds replaces the earlier choice; a key of no kind
// leaves the empty group name, which the file layer refuses.
std::string tarno_definitions::kind_group(const std::string& key) {
  std::string group;
  if (is_phys_comp(key))
    group = key + "_GEN";
  // A key that is both physical and control ends up with _CTR, and one that is also a node ends up
  // with _NOD.
  if (is_ctrl_comp(key))
    group = key + "_CTR";
  if (is_node(key))
    group = key + "_NOD";
  return group;
}

std::string tarno_definitions::get_convert2key(std::string key) {
  return read_text(kind_group(key), "Convert2key", 8);
}

// A key of no kind gives an empty group name here, so the read fails in the file layer.
std::string tarno_definitions::get_default_mask(std::string key) {
  return read_text(kind_group(key), "Default_mask", 10);
}

std::string tarno_definitions::get_ctrl_input_type(std::string key) {
  auto it = ctrl_input_types.find(key);
  if (it == ctrl_input_types.end()) {
    // The value is read from the key's _GEN group. If the read throws, nothing is cached, because
    // emplace runs only after read_text returns.
    it = ctrl_input_types.emplace(key, read_text(key + "_GEN", "Ctrl_input_type", 8)).first;
  }
  return it->second;
}

std::vector<int> tarno_definitions::get_spec_counts(std::string key) {
  if (is_phys_comp(key)) {
    // Physical counts are group attributes of _HIS and _HCS, not elements of cell 1, and keep the
    // order common, operational, calculated.
    return {file().get_int_attribute(key + "_HIS", "N_his_com"),
            file().get_int_attribute(key + "_HIS", "N_his_ope"),
            file().get_int_attribute(key + "_HCS", "N_hydr_calc_spec")};
  }
  if (is_ctrl_comp(key))
    return {read_int(key + "_CTR", "N_cis")};
  if (is_node(key))
    return {read_int(key + "_NOD", "N_nis")};
  return {};
}

void tarno_definitions::get_ctrl_input_fields(std::string key, std::vector<std::string>& codes) {
  if (!is_ctrl_comp(key))
    throw std::invalid_argument(key + " is not a control component");
  const int n = count_of(key + "_CTR", "N_ctr_specs");
  // Reads at least one cell. Example: N_ctr_specs 0 still reads cell 1 and gives one code.
  const int m = n > 0 ? n : 1;
  std::vector<std::string> read = read_texts(key + "_CTR", "Comp_sp_inp_fld", m, 1);
  // The codes replace whatever the vector held; nothing is appended.
  codes = std::move(read);
}

std::vector<std::string> tarno_definitions::get_input_fields(std::string key) {
  int n = 0;
  std::string group;
  // A key that is both control and node is treated as control.
  if (is_ctrl_comp(key)) {
    group = key + "_CTR";
    n = count_of(group, "N_ctr_specs");
  } else if (is_node(key)) {
    group = key + "_NOD";
    n = count_of(group, "N_hydr_inp_specs");
  } else {
    throw std::invalid_argument(key + " is not a control component or node");
  }
  std::vector<std::string> codes = read_texts(group, "Comp_sp_inp_fld", n, 1);
  // Only pads; a list longer than 36 is returned whole. Example: 30 codes gain 6 " " entries.
  while (codes.size() < static_cast<size_t>(kInputFieldSlots))
    codes.emplace_back(" ");
  return codes;
}

std::vector<std::string> tarno_definitions::get_sensor_quantities(std::string key) {
  std::string symbols;
  if (is_phys_comp(key)) {
    symbols = read_text(key + "_GEN", "Glob_outp_quant", 16);
  } else if (is_node(key)) {
    symbols = read_text(key + "_NOD", "Node_outp_quant", 16);
  }
  // Control keys and keys with no symbols give an empty list before the quantity list is read.
  if (symbols.empty())
    return {};
  const std::string g = "GLOBAL_QUANTITIE";
  const int n = count_of(g, "N_avail_quants");
  const auto quantity_symbols = read_texts(g, "Quantity_symbol", n, 1);
  const auto quantity_names = read_texts(g, "Quantity_name", n, 30);
  std::vector<std::string> names;
  // Each character of symbols is one quantity symbol and is looked up by linear search. Example:
  // "HQ" gives the names of H and Q in that order.
  for (char s : symbols) {
    size_t i = 0;
    while (i < quantity_symbols.size() && quantity_symbols[i] != std::string(1, s))
      ++i;
    // One name per symbol is what the sensor lists rely on: refuse rather
    // than shift the list.
    if (i == quantity_symbols.size()) {
      throw std::out_of_range(std::string("Cannot find ") + s + " in global quantity list");
    }
    names.push_back(quantity_names[i]);
  }
  return names;
}
