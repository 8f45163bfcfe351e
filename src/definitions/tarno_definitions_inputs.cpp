// Input specifications of a class key (lists HIS, CIS, NIS): one property per
// cell with its choice list or its table columns.
#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"

namespace {

// Upper bound of the Toggle_fields row. read_input_cells reads this many strings per cell, and
// choices refuses a count outside 0 to this value, so its slice never runs past the row.
constexpr int kMaxToggles = 10;

// First character of a one-character code field, or '\0' for an empty text, so an absent code
// never indexes an empty string.
char code_of(const std::string& text) {
  return text.empty() ? '\0' : text[0];
}

// An empty Related_his or the literal "None" means the class has no action table, and
// get_his_specs then adds no "Action table" property.
bool no_action_table(const std::string& related_his) {
  return related_his.empty() || related_his == "None";
}

}  // namespace

// The input-specification elements of cells 1 to n of one group.
struct tarno_definitions::input_cells {
  // Each vector holds one entry per cell in cell order, so entry c-1 belongs to cell c. spec_code
  // stays empty unless read_input_cells was asked for it, so only HIS groups may index it.
  std::vector<std::string> descr, short_name, spec_code, field, input_type, table_type, dimension,
      depends_on;
  std::vector<std::vector<std::string>> toggles;
  std::vector<int> toggle_count, view_list, view_mask;
  std::vector<float> min, max, def;

  // Returns the first toggle_count[c] strings of the cell's toggle row. c is zero-based, while the
  // message names cell c+1. Example: a count of 3 gives toggles[c][0] to [2]; a count of 11 or -1
  // throws instead of slicing past the 10-entry row.
  std::vector<std::string> choices(const std::string& owner, size_t c) const {
    const int n = toggle_count[c];
    if (n < 0 || n > kMaxToggles) {
      throw std::runtime_error(owner + " cell " + std::to_string(c + 1) + " (" + descr[c] +
                               "): N_toggle_fields " + std::to_string(n) + " is not 0 to 10");
    }
    return {toggles[c].begin(), toggles[c].begin() + n};
  }
};

// Reads every input element for cells 1 to n of the group into one input_cells. The widths are the
// text sizes of each element, such as 30 characters for descriptions and 1 for code fields.
tarno_definitions::input_cells tarno_definitions::read_input_cells(const std::string& group, int n,
                                                                   bool with_spec_code) {
  input_cells cells;
  cells.descr = read_texts(group, "Spec_descr", n, 30);
  cells.short_name = read_texts(group, "Spec_descr_short", n, 3);
  // Only HIS groups read Comp_spec_code; the CIS and NIS callers pass a fixed code instead.
  if (with_spec_code)
    cells.spec_code = read_texts(group, "Comp_spec_code", n, 1);
  cells.field = read_texts(group, "Comp_sp_inp_fld", n, 1);
  cells.input_type = read_texts(group, "Input_type_code", n, 1);
  cells.table_type = read_texts(group, "Table_type_key", n, 8);
  cells.dimension = read_texts(group, "Unit_dimension", n, 12);
  // A row of kMaxToggles texts of width 16 per cell; choices later keeps only the counted prefix.
  cells.toggles = read_text_rows(group, "Toggle_fields", n, kMaxToggles, 16);
  cells.toggle_count = read_ints(group, "N_toggle_fields", n);
  cells.min = read_reals(group, "Min_value", n);
  cells.max = read_reals(group, "Max_value", n);
  cells.def = read_reals(group, "Default_value", n);
  cells.depends_on = read_texts(group, "List_dependency", n, 30);
  cells.view_list = read_ints(group, "View_list_mask", n);
  cells.view_mask = read_ints(group, "View_mask", n);
  return cells;
}

// Adds the columns of a table-kind property. The field code picks the type list: 'S' and 'N' give
// one column, and 'T' gives two columns that name each other as related. Any other code finds no
// list and adds no column.
void tarno_definitions::add_columns(const std::string& owner, tarno_property& property, char field,
                                    int index, const std::string& type_key, char spec_code) {
  const std::unordered_map<std::string, table_type>* types = nullptr;
  const char* kind = "";
  if (field == 'S')
    types = &charcolumn_types, kind = "CHARCOLUMN_TYPES";
  if (field == 'N')
    types = &numcolumn_types, kind = "NUMCOLUMN_TYPES";
  if (field == 'T')
    types = &table_types, kind = "TABLE_TYPES";
  const table_type* record = nullptr;
  if (types != nullptr) {
    // Looked up without inserting: a missing type must not leave an empty
    // record behind that later lookups would take for a real one.
    auto it = types->find(type_key);
    if (it == types->end()) {
      throw std::runtime_error(owner + " (" + property.get_description() + "): Table_type_key \"" +
                               type_key + "\" is not in " + kind);
    }
    record = &it->second;
  }
  // get_table is called before the early return, so a field code with no type list still passes
  // through its check.
  tarno_table& table = property.get_table();  // refuses codes that are no table
  if (record == nullptr)
    return;
  // Example: for 'T' with descriptions {"x","y"}, column 0 is "x" related to "y" and column 1 is
  // "y" related to "x".
  const size_t columns = field == 'T' ? 2 : 1;
  // Guards the indexing below against a record with fewer descriptions or unit dimensions than the
  // columns it must supply.
  if (record->descriptions.size() < columns || record->unit_dims.size() < columns) {
    throw std::runtime_error(owner + ": Table_type_key \"" + type_key + "\" has too few columns");
  }
  for (size_t i = 0; i < columns; ++i) {
    const std::string& related =
        columns == 2 ? record->descriptions[1 - i] : record->descriptions[0];
    table.add_column(record->descriptions[i], record->unit_dims[i], "Unrefrnc", field, index,
                     static_cast<int>(i), related, spec_code);
  }
}

// Builds the HIS properties of a class key once and returns a reference into his_specs_cache, so
// later calls read nothing. A thrown error stores nothing, and the next call tries again.
const tarno_definitions::property_map& tarno_definitions::get_his_specs(const std::string& key) {
  auto cached = his_specs_cache.find(key);
  if (cached != his_specs_cache.end())
    return cached->second;
  const std::string gen = key + "_GEN";
  const std::string group = key + "_HIS";
  const std::string related_his = read_text(gen, "Related_his", 30);
  const std::string action_type = read_text(gen, "Table_type_key", 8);
  const int n_com = file().get_int_attribute(group, "N_his_com");
  const int n_ope = file().get_int_attribute(group, "N_his_ope");
  const int cells_held = file().get_maxdim_index(group);
  // Both counts must be non-negative and fit the group's cells together. Writing n_ope >
  // cells_held - n_com keeps the sum from overflowing int.
  if (n_com < 0 || n_ope < 0 || n_com > cells_held || n_ope > cells_held - n_com) {
    throw std::runtime_error(group + ": N_his_com " + std::to_string(n_com) + " and N_his_ope " +
                             std::to_string(n_ope) + " do not match the " +
                             std::to_string(cells_held) + " cells of the group");
  }
  const int n = n_com + n_ope;
  property_map map;
  if (n >= 1) {
    const input_cells cells = read_input_cells(group, n, true);
    for (int c = 1; c <= n; ++c) {
      const size_t i = static_cast<size_t>(c - 1);
      // Com cells come first, then ope cells, and each part numbers from 0. Example: with n_com=2
      // and n_ope=3, cells 1,2 get indices 0,1 and cells 3,4,5 get 0,1,2.
      const int index = c <= n_com ? c - 1 : c - 1 - n_com;
      auto it = map.find(cells.descr[i]);
      if (it == map.end()) {
        // A description met again keeps its first property; its later cells
        // add their columns to it (the columns of one table, as "Profile").
        tarno_property made(index, cells.descr[i], code_of(cells.spec_code[i]),
                            code_of(cells.field[i]), "HIS", cells.dimension[i], HIS,
                            cells.short_name[i], cells.def[i], cells.min[i], cells.max[i],
                            cells.depends_on[i], cells.view_list[i], code_of(cells.input_type[i]),
                            cells.view_mask[i]);
        it = map.emplace(cells.descr[i], std::move(made)).first;
      }
      // Runs for repeated cells too, so a repeated description appends columns to the stored
      // property, each column carrying its own cell's index.
      add_choices_or_columns(group, cells, c, it->second, index, code_of(cells.spec_code[i]));
    }
  }
  // The action table is added only when the class has input cells and a related HIS.
  if (n >= 1 && !no_action_table(related_his)) {
    auto it = table_types.find(action_type);
    // Both columns are indexed below, so a record with fewer than two descriptions is refused just
    // like a missing key.
    if (it == table_types.end() || it->second.descriptions.size() < 2) {
      throw std::runtime_error(gen + ": Table_type_key \"" + action_type +
                               "\" of the action table is not in TABLE_TYPES");
    }
    const table_type& r = it->second;
    tarno_property action(-999, "Action table", 'N', 'T', "HIS", r.unit_dims[0], HIS, "AT", 0.0f,
                          0.0f, 0.0f, "", 0, ' ', 0);
    for (int i = 0; i < 2; ++i) {
      const size_t c = static_cast<size_t>(i);
      action.get_table().add_column(r.descriptions[c], r.unit_dims[c], "Unrefrnc", 'T', -999, i,
                                    r.descriptions[1 - c], 'C');
    }
    // insert_or_assign replaces any input cell that is itself described as "Action table".
    map.insert_or_assign("Action table", std::move(action));
  }
  // The key cannot be present here, since the lookup at the start missed it.
  return his_specs_cache.emplace(key, std::move(map)).first->second;
}

tarno_definitions::property_map tarno_definitions::get_cis_specs(std::string key) {
  // Control inputs all use spec code 'C' and also record an output index.
  return read_plain_inputs(key + "_CTR", "N_ctr_specs", 'C', "CIS", CIS, true);
}

tarno_definitions::property_map tarno_definitions::get_nis_specs(const std::string& key) {
  // Node inputs use spec code '0' and get no output index.
  return read_plain_inputs(key + "_NOD", "N_hydr_inp_specs", '0', "NIS", NIS, false);
}

// Control and node inputs: one property per cell, the cell's position its
// index; a description met again is replaced by its later cell.
tarno_definitions::property_map tarno_definitions::read_plain_inputs(
    const std::string& group, const std::string& count, char spec_code, const char* postfix,
    tarno_property_types type, bool with_output_index) {
  // count_of has already checked n against the group's cells, so the reads below are sized safely.
  const int n = count_of(group, count);
  property_map map;
  if (n <= 0)
    return map;
  const input_cells cells = read_input_cells(group, n, false);
  for (int c = 1; c <= n; ++c) {
    const size_t i = static_cast<size_t>(c - 1);
    tarno_property made(c - 1, cells.descr[i], spec_code, code_of(cells.field[i]), postfix,
                        cells.dimension[i], type, cells.short_name[i], cells.def[i], cells.min[i],
                        cells.max[i], cells.depends_on[i], cells.view_list[i],
                        code_of(cells.input_type[i]), cells.view_mask[i]);
    // The cell position doubles as the hos index.
    if (with_output_index)
      made.set_hos_index(c - 1);
    // Choices and columns are added to the stored entry, not to made, which has been moved from.
    tarno_property& stored = map.insert_or_assign(cells.descr[i], std::move(made)).first->second;
    // Columns of control and node inputs always take spec code 'C'.
    add_choices_or_columns(group, cells, c, stored, c - 1, 'C');
  }
  return map;
}

// A choice takes its list, a table kind its columns; numbers need neither.
void tarno_definitions::add_choices_or_columns(const std::string& group, const input_cells& cells,
                                               int cell, tarno_property& stored, int index,
                                               char spec_code) {
  const size_t i = static_cast<size_t>(cell - 1);
  // The field is read from the stored property, not from cells.field. A repeated HIS description
  // therefore follows its first cell's field code.
  const char field = stored.get_property_spec_inp_fld();
  if (field == 'C') {
    stored.set_list(cells.choices(group, i));
  } else if (field != 'R' && field != 'I') {
    add_columns(group + " cell " + std::to_string(cell), stored, field, index, cells.table_type[i],
                spec_code);
  }
}
