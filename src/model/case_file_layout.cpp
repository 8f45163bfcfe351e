/*
 * Holds the fixed layout of the case file as compile-time tables: one array of element entries per
 * group, in cell order, and one groups table that ties each group to its cell name, its dimension,
 * its count attribute and its elements. Small helpers fill in type, width and count so that each
 * entry reads as one call. The lookups scan these tables by exact name and return pointers into
 * static storage, which stay valid for the life of the program. The lookup by group name first
 * finds the group, then searches only that group's elements.
 */
#include "model/case_file_layout.h"

#include <algorithm>
#include <iterator>

namespace {

// Integers always take 4 bytes per value. A count of 1 means no value dimension;
// integer("Test_level", 4) gives four 4-byte values per cell.
constexpr case_element_layout integer(std::string_view name, int count = 1) {
  return {name, case_value_type::integer, 4, count};
}

// Reals also take 4 bytes; real("Abs_position", 2) gives two values, 8 bytes, per cell.
constexpr case_element_layout real(std::string_view name, int count = 1) {
  return {name, case_value_type::real, 4, count};
}

// Width is the number of bytes per text. text("User_unit_descr", 16, case_user_units) is 100 texts
// of 16 bytes in one cell.
constexpr case_element_layout text(std::string_view name, int width, int count = 1) {
  return {name, case_value_type::text, width, count};
}

// Declared texts always have one value and set declared; the width given here is only the most the
// layout allows, for example case_name_width (128) for item names.
constexpr case_element_layout declared_text(std::string_view name, int width) {
  return {name, case_value_type::text, width, 1, true};
}

// Short alias for the 36 values per cell of the specification arrays, so that their rows stay
// short.
constexpr int spec = case_spec_positions;

// Like the other groups of dimension 1, this group has only cell 1, so each of its elements holds
// all of its values in that one cell.
constexpr case_element_layout case_information[] = {
    integer("Next_seq_nr"),
    text("Case", 8),
    text("Unit_group", 16),
    text("User_unit_descr", 16, case_user_units),
    text("User_unit_dims", 12, case_user_units),
    integer("View_mask"),
};

// Each case-wide variable's element holds exactly as many values as the
// variable's 1-based value position: readers and writers move the first
// position-many values of cell 1 and use the last.
constexpr case_element_layout calc_contr_data[] = {
    real("Gravitat_accel", 4),   real("Atmosph_press", 4),    real("T_ambient", 4),
    real("Time_step", 4),        real("End_time", 4),         real("Start_time", 4),
    integer("Output_increment"), integer("Refresh_interval"), real("Chart_time_span"),
    real("Accuracy_H_rel", 4),   real("Accuracy_Q_rel", 4),   real("Accuracy_H_abs", 4),
    real("Accuracy_Q_abs", 4),   integer("Test_level", 4),    integer("N_itermax"),
    integer("Fluid_choice"),     integer("Salt_choice"),      real("Fluid_density", 4),
    real("Bulk_modulus", 4),     real("Vapour_pressure", 4),  real("Fluid_viscosity", 4),
    real("Visc_coeff_K", 4),     real("HB_exp_n", 4),         real("Yield_stress", 4),
    real("Inittempzeroflow", 4), real("Gas_constant", 4),     real("Gas_compressibil", 4),
    real("Gas_ratio_sp_hea", 4), text("HtCol_Temp", 8),       text("HtCol_Dens", 8),
    text("HtCol_Visc", 8),       text("HtCol_Pvap", 8),       text("HtCol_Lcp", 8),
    text("HtCol_Lab", 8),
};

// Every element of this group holds four values per cell, the integers included, unlike the
// single-value integers of CALC_CONTR_DATA.
constexpr case_element_layout calc_contr_data2[] = {
    real("Convergence_crit", 4), integer("Iteration_min", 4),    integer("Iteration_max", 4),
    real("Parameter_1", 4),      real("Parameter_2", 4),         real("Parameter_3", 4),
    integer("Debug_flag", 4),    integer("Restart_interval", 4),
};

// Tarno_version is declared, so a case keeps its own width for it; Date_time_trf is the 17-byte
// layout date stamp that the header says must change with the layout.
constexpr case_element_layout tarno[] = {
    declared_text("Tarno_version", case_version_width),
    text("Date_time_trf", 17),
};

constexpr case_element_layout status[] = {
    integer("Status_unsteady"),
};

// Entries are in cell order, which is the order on disk, so reordering them changes the layout.
// Each Spec_*_nis element holds 36 values per cell; the field and status markers are 1-byte texts.
constexpr case_element_layout h_nodes[] = {
    text("H_node_key", 8),
    text("Class_name", 8),
    declared_text("Name", case_name_width),
    text("Keywords", 50),
    integer("Is_disused"),
    real("Abs_position", 2),
    text("Comment", 50),
    text("User_name", 24),
    text("Date_time_modify", 17),
    integer("Sort_sequence"),
    integer("Color"),
    integer("RGB_color"),
    integer("Is_valid_connect"),
    integer("N_nis"),
    text("Spec_ip_fld_nis", 1, spec),
    real("Spec_numval_nis", spec),
    text("Spec_status_nis", 1, spec),
    text("Spec_chrval_nis", 16, spec),
};

// Conn_line_keys holds two 8-byte keys per cell and H_node_keys four.
constexpr case_element_layout h_components[] = {
    text("H_comp_key", 8),
    text("Class_name", 8),
    text("Class_sort_key", 8),
    text("Comp_type", 8),
    declared_text("Name", case_name_width),
    text("Keywords", 50),
    integer("Is_disused"),
    integer("N_elements"),
    real("Comp_centre_pos", 2),
    text("Spec_oper_key", 8),
    text("Action_table_key", 8),
    text("Org_act_tbl_key", 8),
    integer("Use_action_table"),
    text("Comment", 50),
    text("User_name", 24),
    text("Date_time_modify", 17),
    text("Model_name", 24),
    text("Reference_id", 120),
    text("Material_name", 24),
    integer("Sort_sequence"),
    real("Rotate_angle"),
    integer("Flip_horizontal"),
    integer("Flip_vertical"),
    integer("Has_dynamic_text"),
    integer("Inputready_flags"),
    integer("Is_valid_connect"),
    text("Comp_sp_inp_stat", 1),
    text("Conn_line_keys", 8, 2),
    text("H_node_keys", 8, 4),
    integer("Color"),
    integer("RGB_color"),
};

// The operational specification record carries both the 36-position specification arrays and the
// key of a linked Spec_comm_key record.
constexpr case_element_layout h_ope_spec_val[] = {
    text("Spec_oper_key", 8),
    text("Spec_comm_key", 8),
    text("Class_sort_key", 8),
    integer("N_his"),
    integer("N_hcs"),
    text("Spec_ip_fld_his", 1, spec),
    real("Spec_numval_his", spec),
    text("Spec_status_his", 1, spec),
    text("Spec_chrval_his", 16, spec),
};

constexpr case_element_layout h_com_spec_val[] = {
    text("Spec_comm_key", 8),
    text("Class_sort_key", 8),
    integer("N_his"),
    text("Spec_ip_fld_his", 1, spec),
    real("Spec_numval_his", spec),
    text("Spec_status_his", 1, spec),
    text("Spec_chrval_his", 16, spec),
};

// Chanl_out_type holds 16 texts of 8 bytes per cell; Spec_isvisb_cis adds a fourth 36-value array
// that the H groups lack.
constexpr case_element_layout c_components[] = {
    text("C_comp_key", 8),
    text("Class_name", 8),
    text("Comp_type", 8),
    declared_text("Name", case_name_width),
    text("Keywords", 50),
    integer("Is_disused"),
    real("Comp_touch_pos", 2),
    text("Comment", 50),
    text("User_name", 24),
    text("Date_time_modify", 17),
    text("Reference_id", 120),
    integer("Sort_sequence"),
    real("Rotate_angle"),
    integer("Flip_horizontal"),
    integer("Flip_vertical"),
    integer("Has_dynamic_text"),
    integer("Inputready_flags"),
    integer("Is_valid_connect"),
    text("Comp_sp_inp_stat", 1),
    integer("N_cis"),
    text("Spec_ip_fld_cis", 1, spec),
    real("Spec_numval_cis", spec),
    text("Spec_status_cis", 1, spec),
    text("Spec_chrval_cis", 16, spec),
    integer("Spec_isvisb_cis", spec),
    text("Chanl_out_type", 8, 16),
    integer("N_output_chanl"),
    integer("N_input_chanl"),
    text("H_comp_key", 8),
    integer("C_comp_hcomp_con"),
    integer("Color"),
    integer("RGB_color"),
};

// Entries are listed two per row and count in reading order, row by row. C_comp_keys and
// Sig_chnl_ndx each hold two values per cell.
constexpr case_element_layout signal_lines[] = {
    text("Sig_line_key", 8),      declared_text("Name", case_name_width),
    integer("Is_disused"),        text("Keywords", 50),
    text("Comment", 50),          text("User_name", 24),
    text("Date_time_modify", 17), text("Signal_type", 8),
    text("C_comp_keys", 8, 2),    integer("Sig_chnl_ndx", 2),
    integer("Is_valid_connect"),  integer("Color"),
    integer("RGB_color"),
};

// A two-column record holds the first column's 100 values, then the second's.
constexpr case_element_layout tables[] = {
    text("Table_key", 8),       text("Table_key_next", 8),
    integer("Table_size"),      real("Table_values", 2 * case_record_values),
    text("Table_descr", 16, 2), text("Table_unit_dim", 12, 2),
    text("Table_name", 8),      text("Table_type_key", 8),
};

// Column_numval holds case_record_values (100) reals per cell.
constexpr case_element_layout numcolumns[] = {
    text("Column_key", 8),    text("Column_key_next", 8),
    integer("Column_size"),   real("Column_numval", case_record_values),
    text("Column_descr", 16),
};

// Column_charval holds 100 texts of 60 bytes, 6000 bytes per cell.
constexpr case_element_layout charcolumns[] = {
    text("Column_key", 8),    text("Column_key_next", 8),
    integer("Column_size"),   text("Column_charval", 60, case_record_values),
    text("Column_descr", 16),
};

// One shared name, so every counted group carries the same attribute.
constexpr std::string_view n_group = "N_group";

// Fields in order: group name, cell name, dimension, count attribute, elements. SIGNAL_LINES has a
// growing dimension but an empty count attribute, so it is not among the groups a save counts.
constexpr case_group_layout groups[] = {
    {"CASE_INFORMATION", "CASE_INFO_CELL", 1, "", case_information},
    {"CALC_CONTR_DATA", "CALC_CONTR_CELL", 1, "", calc_contr_data},
    {"CALC_CONTR_DATA2", "CALC_CONTR2_CELL", 1, "", calc_contr_data2},
    {"TARNO", "TARNO_CELL", 1, "", tarno},
    {"STATUS", "STATUS_CELL", 1, "", status},
    {"H_NODES", "H_NODE_CELL", 0, n_group, h_nodes},
    {"H_COMPONENTS", "H_COMP_CELL", 0, n_group, h_components},
    {"H_OPE_SPEC_VAL", "H_OPE_SPEC_CELL", 0, n_group, h_ope_spec_val},
    {"H_COM_SPEC_VAL", "H_COM_SPEC_CELL", 0, n_group, h_com_spec_val},
    {"C_COMPONENTS", "C_COMP_CELL", 0, n_group, c_components},
    {"SIGNAL_LINES", "SIG_LINE_CELL", 0, "", signal_lines},
    {"TABLES", "TABLE_CELL", 0, n_group, tables},
    {"NUMCOLUMNS", "NUMCOLUMN_CELL", 0, n_group, numcolumns},
    {"CHARCOLUMNS", "CHARCOLUMN_CELL", 0, n_group, charcolumns},
};

}  // namespace

// The span covers the static array itself, so it stays valid and keeps the order of the template.
std::span<const case_group_layout> case_file_groups() {
  return groups;
}

// Linear search over the groups table, comparing the name member exactly through the projection.
const case_group_layout* find_case_group(std::string_view group) {
  auto found = std::ranges::find(groups, group, &case_group_layout::name);
  return found == std::end(groups) ? nullptr : &*found;
}

// Searches only this group's elements; names such as "Name" or "Class_name" occur in several
// groups with different widths, so the group decides which entry is meant.
const case_element_layout* find_case_element(const case_group_layout& group,
                                             std::string_view element) {
  auto found = std::ranges::find(group.elements, element, &case_element_layout::name);
  return found == group.elements.end() ? nullptr : &*found;
}

// Null both for an unknown group and for an unknown element; the caller cannot tell which of the
// two was missing.
const case_element_layout* find_case_element(std::string_view group, std::string_view element) {
  const case_group_layout* layout = find_case_group(group);
  return layout == nullptr ? nullptr : find_case_element(*layout, element);
}
