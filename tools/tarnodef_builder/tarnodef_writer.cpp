/*
 * Writes a checked catalogue into a vobex definitions file, using a fixed layout of elements and
 * cells. tarnodef_writer sets the order of work. It first declares every element from kElements
 * and every cell from cells(). It then writes the class-list, table-type, column-type, quantity
 * and unit groups, followed by one set of groups for each hydraulic sort, control class and node
 * class, and finally closes the file. file_writer wraps the vobex handle: every value write covers
 * exactly one cell, and text widths come from kElements. Each group states the size of its list in
 * a count attribute, and cells are numbered from 1 in catalogue order.
 */
#include "tarnodef_writer.h"

#include <stdexcept>
#include <vector>

#include <vobex/vobex.h>
#include <vobex/vobex_handle.h>

namespace tarnodef {
namespace {

// Element layout of the definitions file: name, type, text width, values per
// cell. The readers depend on every entry; these values are frozen.
struct element_def {
  // Element name; cells() and every write refer to elements by this text.
  const char* name;
  // Library type code; define_layout compares it with kText to choose the stored width.
  int type;
  // Text width in characters. It is 0 for numbers, which define_layout stores in 4 bytes instead.
  int width;
  // Values per cell. 1 makes a scalar; a larger count makes a one-dimensional array, e.g.
  // Class_sorts holds 250 texts of width 8 in each cell.
  int values;
};

// Short aliases so that the table below stays one entry per line.
constexpr int kText = VOBEX_TYPE_TEXT;
constexpr int kInt = VOBEX_TYPE_INTEGER;
constexpr int kReal = VOBEX_TYPE_REAL;

// One entry per element name, shared by every cell that lists it: Class_name, for example, appears
// in H_AVAIL_CELL, CLASS_LIST_CELL, GEN_CELL, CTR_CELL and NOD_CELL with the same type and width.
// width_of takes the first entry whose name matches.
constexpr element_def kElements[] = {
    {"Class_name", kText, 8, 1},
    {"N_sorts", kInt, 0, 1},
    {"Class_sorts", kText, 8, 250},
    {"Table_type_key", kText, 8, 1},
    {"Table_descr", kText, 16, 2},
    {"Max_points_req", kInt, 0, 1},
    {"Min_points_req", kInt, 0, 1},
    {"Max_value2", kReal, 0, 2},
    {"Min_value2", kReal, 0, 2},
    {"Table_unit_dim", kText, 12, 2},
    {"Column_type_key", kText, 8, 1},
    {"Column_descr", kText, 16, 1},
    {"Max_value", kReal, 0, 1},
    {"Min_value", kReal, 0, 1},
    {"Column_unit_dim", kText, 12, 1},
    {"Quantity_symbol", kText, 1, 1},
    {"Quantity_name", kText, 30, 1},
    {"TRO_postfix", kText, 11, 1},
    {"Unit_dimension", kText, 12, 1},
    {"Unit_descr", kText, 16, 1},
    {"Unit_key", kText, 8, 1},
    {"Unit_factor", kReal, 0, 1},
    {"Type_name", kText, 48, 1},
    {"Name_prefix", kText, 8, 1},
    {"Comp_type", kText, 8, 1},
    {"Convert2key", kText, 8, 1},
    {"Default_mask", kText, 10, 1},
    {"Ctrl_input_type", kText, 8, 1},
    {"Related_his", kText, 30, 1},
    {"Glob_core_quant", kText, 8, 4},
    {"Glob_rest_quant", kText, 8, 4},
    {"Glob_outp_quant", kText, 16, 1},
    {"H_node_count", kInt, 0, 1},
    {"Comp_contrl_code", kInt, 0, 1},
    {"N_cis", kInt, 0, 1},
    {"N_input_chanl", kInt, 0, 1},
    {"N_output_chanl", kInt, 0, 1},
    {"Chanl_in_maxsign", kInt, 0, 16},
    {"Chanl_in_minsign", kInt, 0, 16},
    {"Chanl_in_type", kText, 8, 16},
    {"Chanl_out_type", kText, 8, 16},
    {"Node_core_quant", kText, 8, 1},
    {"Node_outp_quant", kText, 16, 1},
    {"N_nis", kInt, 0, 1},
    {"Spec_descr", kText, 30, 1},
    {"Spec_descr_short", kText, 3, 1},
    {"Comp_spec_code", kText, 1, 1},
    {"Comp_sp_inp_fld", kText, 1, 1},
    {"Input_type_code", kText, 1, 1},
    {"Toggle_fields", kText, 16, 10},
    {"N_toggle_fields", kInt, 0, 1},
    {"Default_value", kReal, 0, 1},
    {"List_dependency", kText, 30, 1},
    {"View_list_mask", kInt, 0, 1},
    {"View_mask", kInt, 0, 1},
};

// Input-specification elements of K_CTR and K_NOD (K_HIS adds Comp_spec_code).
#define TARNO_INPUT_SPEC_ELEMENTS                                                           \
  "Spec_descr", "Spec_descr_short", "Comp_sp_inp_fld", "Input_type_code", "Table_type_key", \
      "Unit_dimension", "Toggle_fields", "N_toggle_fields", "Min_value", "Max_value",       \
      "Default_value", "List_dependency", "View_list_mask", "View_mask"

// A cell's element list. Each name has to exist in kElements, because text writes look their width
// up there.
struct cell_def {
  const char* name;
  std::vector<const char*> elements;
};

// Built once on the first call. The input-spec macro expands in place, so HIS_CELL ends up with
// Comp_spec_code plus the 14 shared input elements.
const std::vector<cell_def>& cells() {
  static const std::vector<cell_def> defs = {
      {"H_AVAIL_CELL", {"Class_name", "N_sorts", "Class_sorts"}},
      {"CLASS_LIST_CELL", {"Class_name"}},
      {"TABLE_TYPE_CELL",
       {"Table_type_key", "Table_descr", "Max_points_req", "Min_points_req", "Max_value2",
        "Min_value2", "Table_unit_dim"}},
      {"NUMCOLUMN_CELL",
       {"Column_type_key", "Column_descr", "Max_points_req", "Min_points_req", "Max_value",
        "Min_value", "Column_unit_dim"}},
      {"CHARCOLUMN_CELL", {"Column_type_key", "Column_descr", "Max_points_req", "Min_points_req"}},
      {"QUANTITY_CELL", {"Quantity_symbol", "Quantity_name", "TRO_postfix", "Unit_dimension"}},
      {"UNIT_CELL", {"Unit_descr", "Unit_key", "Unit_dimension", "Unit_factor"}},
      {"UNIT_GROUP_CELL", {"Unit_dimension", "Unit_key"}},
      {"GEN_CELL",
       {"Type_name", "Name_prefix", "Class_name", "Comp_type", "Convert2key", "Default_mask",
        "Ctrl_input_type", "Related_his", "Table_type_key", "Glob_core_quant", "Glob_rest_quant",
        "Glob_outp_quant", "H_node_count", "Comp_contrl_code"}},
      {"HIS_CELL", {"Comp_spec_code", TARNO_INPUT_SPEC_ELEMENTS}},
      {"OUT_SPEC_CELL", {"Spec_descr", "Spec_descr_short", "Comp_sp_inp_fld", "Unit_dimension"}},
      {"CTR_CELL",
       {"Type_name", "Name_prefix", "Class_name", "Convert2key", "Default_mask", "N_cis",
        "N_input_chanl", "N_output_chanl", "Chanl_in_maxsign", "Chanl_in_minsign", "Chanl_in_type",
        "Chanl_out_type", TARNO_INPUT_SPEC_ELEMENTS}},
      {"NOD_CELL",
       {"Type_name", "Name_prefix", "Class_name", "Convert2key", "Default_mask", "Node_core_quant",
        "Node_outp_quant", "N_nis", TARNO_INPUT_SPEC_ELEMENTS}},
  };
  return defs;
}

#undef TARNO_INPUT_SPEC_ELEMENTS

// Linear search over kElements. A name missing from the table throws std::logic_error, which means
// the writer and the layout disagree, not that the input is bad. Only text writes call this.
int width_of(const std::string& element) {
  for (const element_def& e : kElements) {
    if (element == e.name)
      return e.width;
  }
  throw std::logic_error("element not defined: " + element);
}

// The definitions file being written: the layout's elements and cells, and
// writes of one cell at a time, where the element's values are the innermost,
// whole.
class file_writer {
 public:
  explicit file_writer(const std::string& path) : file_(vobex_io::handle::create(path)) {}

  void close() { file_.close(); }

  // Must run before any group is defined, because groups name these cells. Text elements are
  // stored at their declared width, integers and reals at 4 bytes. An element with more than one
  // value gets a single dimension of that size, e.g. Chanl_in_type becomes text of width 8 with
  // dimension {16}; scalars get no dimension.
  void define_layout() {
    for (const element_def& e : kElements) {
      file_.define_element(e.name, e.type, e.type == kText ? e.width : 4,
                           e.values > 1 ? std::vector<int>{e.values} : std::vector<int>{});
    }
    for (const cell_def& c : cells()) {
      file_.define_cell(c.name, std::vector<std::string>(c.elements.begin(), c.elements.end()));
    }
  }

  // Every group is tied to one cell defined in define_layout. Its cells are then written by
  // number, starting at 1.
  void group(const std::string& name, const char* cell) { file_.define_group(name, cell, {0}); }

  void attribute(const std::string& group, const char* name, int value) {
    file_.put_attribute(group, name, value);
  }

  // Writes every value of the element for one cell at the element's own width. Callers pass the
  // element's full value count, using padded() for lists, e.g. 250 entries for Class_sorts.
  void text(const std::string& group, const char* element, int cell,
            const std::vector<std::string>& values) {
    file_.put_texts(group, element, vobex_io::range::cells(cell, cell), width_of(element), values);
  }
  void text(const std::string& group, const char* element, int cell, const std::string& value) {
    text(group, element, cell, std::vector<std::string>{value});
  }
  // The vector must hold the element's full count for the cell, as the 16-entry channel vectors in
  // write_control do.
  void ints(const std::string& group, const char* element, int cell,
            const std::vector<int>& values) {
    put(group, element, cell, values.data());
  }
  // Passes the address of the parameter, which is valid only while the call runs.
  void integer(const std::string& group, const char* element, int cell, int value) {
    put(group, element, cell, &value);
  }
  // float, because define_layout stores reals in 4 bytes.
  void reals(const std::string& group, const char* element, int cell,
             const std::vector<float>& values) {
    put(group, element, cell, values.data());
  }
  void real(const std::string& group, const char* element, int cell, float value) {
    put(group, element, cell, &value);
  }

 private:
  // Shared by the numeric writes. The buffer must hold the element's whole set of values for this
  // single cell.
  void put(const std::string& group, const char* element, int cell, const void* buffer) {
    file_.put(group, element, vobex_io::range::cells(cell, cell), buffer);
  }

  vobex_io::handle file_;
};

// resize fills a short list with empty texts and cuts a longer one to n. For example, 3 sort keys
// padded to 250 gives 247 empty entries after them.
std::vector<std::string> padded(std::vector<std::string> values, size_t n) {
  values.resize(n);
  return values;
}

// Holds a reference to the catalogue, so the catalogue must outlive the writer. Opening the file
// happens in the constructor, through f_.
class tarnodef_writer {
 public:
  tarnodef_writer(const catalogue& c, const std::string& path) : c_(c), f_(path) {}

  // Order matters: the layout comes first, and the class lists come before the per-class groups.
  // Sorts are written class by class, in catalogue order.
  void write() {
    f_.define_layout();
    write_class_lists();
    write_types();
    write_quantities();
    write_units();
    for (const hydraulic_class& h : c_.hydraulic_classes) {
      for (const hydraulic_sort& s : h.sorts)
        write_sort(s);
    }
    for (const control_class& k : c_.control_classes)
      write_control(k);
    for (const node_class& n : c_.node_classes)
      write_node(n);
    f_.close();
  }

 private:
  // Cell i+1 of each list belongs to the i-th class. Hydraulic classes write class_name together
  // with their sort keys. Control and node classes write only their key, and into the same
  // CLASS_LIST_CELL shape.
  void write_class_lists() {
    const std::string h = "H_COMP_AVAILABLE";
    f_.group(h, "H_AVAIL_CELL");
    f_.attribute(h, "N_avail_H_class", static_cast<int>(c_.hydraulic_classes.size()));
    int cell = 1;
    for (const hydraulic_class& hc : c_.hydraulic_classes) {
      std::vector<std::string> sorts;
      for (const hydraulic_sort& s : hc.sorts)
        sorts.push_back(s.key);
      f_.text(h, "Class_name", cell, hc.class_name);
      f_.integer(h, "N_sorts", cell, static_cast<int>(sorts.size()));
      // Sort keys go out padded to the 250 values Class_sorts holds, while N_sorts carries the
      // real count.
      f_.text(h, "Class_sorts", cell, padded(sorts, 250));
      ++cell;
    }
    const std::string c = "C_COMP_AVAILABLE";
    f_.group(c, "CLASS_LIST_CELL");
    f_.attribute(c, "N_avail_C_class", static_cast<int>(c_.control_classes.size()));
    for (size_t i = 0; i < c_.control_classes.size(); ++i) {
      f_.text(c, "Class_name", static_cast<int>(i + 1), c_.control_classes[i].key);
    }
    const std::string n = "H_NODE_AVAILABLE";
    f_.group(n, "CLASS_LIST_CELL");
    f_.attribute(n, "N_avail_N_class", static_cast<int>(c_.node_classes.size()));
    for (size_t i = 0; i < c_.node_classes.size(); ++i) {
      f_.text(n, "Class_name", static_cast<int>(i + 1), c_.node_classes[i].key);
    }
  }

  // Table types take exactly two columns, columns[0] and [1], so each must have at least two. Each
  // paired element (Table_descr, Max_value2, Min_value2, Table_unit_dim) holds column 0 first and
  // column 1 second.
  void write_types() {
    const std::string t = "TABLE_TYPES";
    f_.group(t, "TABLE_TYPE_CELL");
    f_.attribute(t, "N_table_types", static_cast<int>(c_.table_types.size()));
    for (size_t i = 0; i < c_.table_types.size(); ++i) {
      const table_type& tt = c_.table_types[i];
      const int cell = static_cast<int>(i + 1);
      f_.text(t, "Table_type_key", cell, tt.key);
      f_.text(t, "Table_descr", cell, {tt.columns[0].description, tt.columns[1].description});
      f_.integer(t, "Max_points_req", cell, tt.max_points);
      f_.integer(t, "Min_points_req", cell, tt.min_points);
      f_.reals(t, "Max_value2", cell, {tt.columns[0].max, tt.columns[1].max});
      f_.reals(t, "Min_value2", cell, {tt.columns[0].min, tt.columns[1].min});
      f_.text(t, "Table_unit_dim", cell, {tt.columns[0].dimension, tt.columns[1].dimension});
    }
    write_column_types("NUMCOLUMN_TYPES", "NUMCOLUMN_CELL", c_.numcolumn_types, true);
    write_column_types("CHARCOLUMN_TYPES", "CHARCOLUMN_CELL", c_.charcolumn_types, false);
  }

  // Numeric and character column types share table_type and use only columns[0]. Character types
  // stop after the point counts, because CHARCOLUMN_CELL has no value-range or unit elements.
  void write_column_types(const std::string& g, const char* cell_name,
                          const std::vector<table_type>& types, bool numeric) {
    f_.group(g, cell_name);
    f_.attribute(g, "N_column_types", static_cast<int>(types.size()));
    for (size_t i = 0; i < types.size(); ++i) {
      const table_type& t = types[i];
      const int cell = static_cast<int>(i + 1);
      f_.text(g, "Column_type_key", cell, t.key);
      f_.text(g, "Column_descr", cell, t.columns[0].description);
      f_.integer(g, "Max_points_req", cell, t.max_points);
      f_.integer(g, "Min_points_req", cell, t.min_points);
      if (!numeric)
        continue;
      f_.real(g, "Max_value", cell, t.columns[0].max);
      f_.real(g, "Min_value", cell, t.columns[0].min);
      f_.text(g, "Column_unit_dim", cell, t.columns[0].dimension);
    }
  }

  void write_quantities() {
    // One cell per quantity, in catalogue order, with N_avail_quants giving the count.
    const std::string g = "GLOBAL_QUANTITIE";
    f_.group(g, "QUANTITY_CELL");
    f_.attribute(g, "N_avail_quants", static_cast<int>(c_.quantities.size()));
    for (size_t i = 0; i < c_.quantities.size(); ++i) {
      const quantity& q = c_.quantities[i];
      const int cell = static_cast<int>(i + 1);
      f_.text(g, "Quantity_symbol", cell, q.symbol);
      f_.text(g, "Quantity_name", cell, q.name);
      f_.text(g, "TRO_postfix", cell, q.postfix);
      f_.text(g, "Unit_dimension", cell, q.dimension);
    }
  }

  // Writes the unit table first, then one group per unit group. Each unit-group group is named by
  // the group itself, lists dimension/key pairs in its own cells and reuses the N_avail_units
  // attribute name.
  void write_units() {
    const std::string g = "UNIT_TABLE";
    f_.group(g, "UNIT_CELL");
    f_.attribute(g, "N_avail_units", static_cast<int>(c_.units.size()));
    for (size_t i = 0; i < c_.units.size(); ++i) {
      const unit& u = c_.units[i];
      const int cell = static_cast<int>(i + 1);
      f_.text(g, "Unit_descr", cell, u.name);
      f_.text(g, "Unit_key", cell, u.key);
      f_.text(g, "Unit_dimension", cell, u.dimension);
      f_.real(g, "Unit_factor", cell, u.factor);
    }
    for (const unit_group& ug : c_.unit_groups) {
      f_.group(ug.name, "UNIT_GROUP_CELL");
      f_.attribute(ug.name, "N_avail_units", static_cast<int>(ug.units.size()));
      for (size_t i = 0; i < ug.units.size(); ++i) {
        const int cell = static_cast<int>(i + 1);
        f_.text(ug.name, "Unit_dimension", cell, ug.units[i].first);
        f_.text(ug.name, "Unit_key", cell, ug.units[i].second);
      }
    }
  }

  // Turns 1-based positions into bits, with bit n-1 standing for position n. For example, {1, 3}
  // gives 1 | 4 = 5.
  static int view_list_mask(const std::vector<int>& numbers) {
    unsigned bits = 0;
    for (int n : numbers)
      bits |= 1u << (n - 1);
    return static_cast<int>(bits);
  }

  // The input-specification elements of one cell; K_HIS cells also carry the
  // specification code.
  void write_input(const std::string& g, int cell, const input_spec& s, const char* spec_code) {
    // Only HIS groups pass a code ("C" or "O"). Control and node cells have no Comp_spec_code
    // element, so they pass nullptr.
    if (spec_code != nullptr)
      f_.text(g, "Comp_spec_code", cell, spec_code);
    f_.text(g, "Spec_descr", cell, s.descr);
    f_.text(g, "Spec_descr_short", cell, s.short_name);
    f_.text(g, "Comp_sp_inp_fld", cell, s.field);
    f_.text(g, "Input_type_code", cell, s.input_type);
    f_.text(g, "Table_type_key", cell, s.table_type);
    f_.text(g, "Unit_dimension", cell, s.dimension);
    // Choices are padded to the 10 Toggle_fields values, while N_toggle_fields records how many
    // are real.
    f_.text(g, "Toggle_fields", cell, padded(s.choices, 10));
    f_.integer(g, "N_toggle_fields", cell, static_cast<int>(s.choices.size()));
    f_.real(g, "Min_value", cell, s.min);
    f_.real(g, "Max_value", cell, s.max);
    f_.real(g, "Default_value", cell, s.def);
    f_.text(g, "List_dependency", cell, s.depends_on);
    f_.integer(g, "View_list_mask", cell, view_list_mask(s.view_list));
    f_.integer(g, "View_mask", cell, s.view_mask);
  }

  // The count attribute name comes from the caller because each group family uses its own name. An
  // empty list still creates the group, with a count of 0.
  void write_outputs(const std::string& g, const char* count, const std::vector<output_spec>& l) {
    f_.group(g, "OUT_SPEC_CELL");
    f_.attribute(g, count, static_cast<int>(l.size()));
    for (size_t i = 0; i < l.size(); ++i) {
      const int cell = static_cast<int>(i + 1);
      f_.text(g, "Spec_descr", cell, l[i].descr);
      f_.text(g, "Spec_descr_short", cell, l[i].short_name);
      f_.text(g, "Comp_sp_inp_fld", cell, l[i].field);
      f_.text(g, "Unit_dimension", cell, l[i].dimension);
    }
  }

  // Writes the sort's head into _GEN cell 1, then _HIS, _HCS, _HOS and _HOV. In _HIS, common specs
  // come first and operational specs follow in the next cells. For example, 2 common and 3
  // operational specs fill cells 1–2 with "C" and cells 3–5 with "O", and N_his_com = 2 tells a
  // reader where the split lies.
  void write_sort(const hydraulic_sort& s) {
    const std::string gen = s.key + "_GEN";
    f_.group(gen, "GEN_CELL");
    f_.text(gen, "Type_name", 1, s.type_name);
    f_.text(gen, "Name_prefix", 1, s.name_prefix);
    f_.text(gen, "Class_name", 1, s.class_name);
    f_.text(gen, "Comp_type", 1, s.comp_type);
    f_.text(gen, "Convert2key", 1, s.convert2key);
    f_.text(gen, "Default_mask", 1, s.default_mask);
    f_.text(gen, "Ctrl_input_type", 1, s.ctrl_input_type);
    f_.text(gen, "Related_his", 1, s.related_his);
    f_.text(gen, "Table_type_key", 1, s.action_table_type);
    std::vector<std::string> core;
    std::vector<std::string> rest;
    // Each connection point gives one core and one rest quantity. Both lists are padded to the 4
    // values per cell, and H_node_count records the real number of points.
    for (const connection_point& p : s.points) {
      core.push_back(p.core);
      rest.push_back(p.rest);
    }
    f_.text(gen, "Glob_core_quant", 1, padded(core, 4));
    f_.text(gen, "Glob_rest_quant", 1, padded(rest, 4));
    f_.text(gen, "Glob_outp_quant", 1, s.sensor_quantities);
    f_.integer(gen, "H_node_count", 1, static_cast<int>(s.points.size()));
    f_.integer(gen, "Comp_contrl_code", 1, s.control_code);

    const std::string his = s.key + "_HIS";
    f_.group(his, "HIS_CELL");
    f_.attribute(his, "N_his_com", static_cast<int>(s.common.size()));
    f_.attribute(his, "N_his_ope", static_cast<int>(s.operational.size()));
    int cell = 1;
    for (const input_spec& i : s.common)
      write_input(his, cell++, i, "C");
    for (const input_spec& i : s.operational)
      write_input(his, cell++, i, "O");
    write_outputs(s.key + "_HCS", "N_hydr_calc_spec", s.calculated);
    write_outputs(s.key + "_HOS", "N_hydr_out_specs", s.output_series);
    write_outputs(s.key + "_HOV", "N_hydr_out_specs", s.output_values);
  }

  // Head elements shared by CTR_CELL and NOD_CELL, always written to cell 1.
  void write_class_head(const std::string& g, const std::string& type_name,
                        const std::string& prefix, const std::string& class_name,
                        const std::string& convert2key, const std::string& mask) {
    f_.text(g, "Type_name", 1, type_name);
    f_.text(g, "Name_prefix", 1, prefix);
    f_.text(g, "Class_name", 1, class_name);
    f_.text(g, "Convert2key", 1, convert2key);
    f_.text(g, "Default_mask", 1, mask);
  }

  // N_ctr_specs and N_cis both hold the spec count. Specs fill cells 1..n of the same group, so
  // cell 1 carries the class head as well as the first spec.
  void write_control(const control_class& k) {
    const std::string g = k.key + "_CTR";
    f_.group(g, "CTR_CELL");
    const int n = static_cast<int>(k.specs.size());
    f_.attribute(g, "N_ctr_specs", n);
    write_class_head(g, k.type_name, k.name_prefix, k.class_name, k.convert2key, k.default_mask);
    f_.integer(g, "N_cis", 1, n);
    f_.integer(g, "N_input_chanl", 1, static_cast<int>(k.inputs.size()));
    f_.integer(g, "N_output_chanl", 1, static_cast<int>(k.outputs.size()));
    // The channel elements hold 16 values per cell. Channels fill the positions from 0 upwards and
    // unused positions stay 0 or blank, so the indexing needs at most 16 inputs and 16 outputs.
    std::vector<int> max(16, 0);
    std::vector<int> min(16, 0);
    std::vector<std::string> in_types(16);
    std::vector<std::string> out_types(16);
    for (size_t c = 0; c < k.inputs.size(); ++c) {
      max[c] = k.inputs[c].max;
      min[c] = k.inputs[c].min;
      in_types[c] = k.inputs[c].type;
    }
    for (size_t c = 0; c < k.outputs.size(); ++c)
      out_types[c] = k.outputs[c].type;
    f_.ints(g, "Chanl_in_maxsign", 1, max);
    f_.ints(g, "Chanl_in_minsign", 1, min);
    f_.text(g, "Chanl_in_type", 1, in_types);
    f_.text(g, "Chanl_out_type", 1, out_types);
    for (int c = 0; c < n; ++c)
      write_input(g, c + 1, k.specs[static_cast<size_t>(c)], nullptr);
    write_outputs(k.key + "_COS", "N_ctr_out_specs", k.output_series);
    write_outputs(k.key + "_COV", "N_ctr_out_specs", k.output_values);
  }

  // Same shape as write_control: the head and node quantities go in cell 1, specs in cells 1..n,
  // and N_hydr_inp_specs and N_nis both hold n.
  void write_node(const node_class& nc) {
    const std::string g = nc.key + "_NOD";
    f_.group(g, "NOD_CELL");
    const int n = static_cast<int>(nc.specs.size());
    f_.attribute(g, "N_hydr_inp_specs", n);
    write_class_head(g, nc.type_name, nc.name_prefix, nc.class_name, nc.convert2key,
                     nc.default_mask);
    f_.text(g, "Node_core_quant", 1, nc.core);
    f_.text(g, "Node_outp_quant", 1, nc.quantities);
    f_.integer(g, "N_nis", 1, n);
    for (int c = 0; c < n; ++c)
      write_input(g, c + 1, nc.specs[static_cast<size_t>(c)], nullptr);
    write_outputs(nc.key + "_NOS", "N_hydr_out_specs", nc.output_series);
    write_outputs(nc.key + "_NOV", "N_hydr_out_specs", nc.output_values);
  }

  const catalogue& c_;
  file_writer f_;
};

}  // namespace

// Builds a writer for this one call. Any exception leaves write() before f_.close() is reached.
void write_tarnodef(const catalogue& c, const std::string& path) {
  tarnodef_writer(c, path).write();
}

}  // namespace tarnodef
