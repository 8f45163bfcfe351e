/*
 * Fills three fixed tables from literals and hands out copies of them. The rows give each
 * case-wide variable its group, element, type, unit dimension and value position; most rows lie in
 * CALC_CONTR_DATA and eight in CALC_CONTR_DATA2. The six "TABLE" rows share the description
 * "Temp.dep. properties" and differ only by element, so code that tells them apart must key by
 * element, as column_labels does. The two "CHOICE" rows are keyed by description in choice_lists.
 * A "TABLE" row repeats its dimension in unit_key_element.
 */
#include "definitions/globvar_definitions.h"

// Row order, elements, groups and value positions match the case input file
// layout: frozen.
globvar_definitions::globvar_definitions()
    : rows{
      // clang-format off
      {"Gravitational acceleration", "Gravitat_accel", "CALC_CONTR_DATA", "REAL", "UK_Gravitat_acce", "acceleration", 4},
      {"Atmospheric pressure", "Atmosph_press", "CALC_CONTR_DATA", "REAL", "UK_Atmosph_press", "pressure_abs", 4},
      {"Ambient temperature", "T_ambient", "CALC_CONTR_DATA", "REAL", "UK_T_ambient", "temperature", 4},
      {"Time step", "Time_step", "CALC_CONTR_DATA", "REAL", "UK_Time_step", "time", 4},
      {"Simulation time", "End_time", "CALC_CONTR_DATA", "REAL", "UK_End_time", "time", 4},
      {"Start time", "Start_time", "CALC_CONTR_DATA", "REAL", "UK_Start_time", "time", 4},
      {"Output increment", "Output_increment", "CALC_CONTR_DATA", "INTEGER", "", "", 1},
      {"Refresh interval", "Refresh_interval", "CALC_CONTR_DATA", "INTEGER", "", "time", 1},
      {"Chart time span", "Chart_time_span", "CALC_CONTR_DATA", "REAL", "", "time", 1},
      {"Accuracy H rel", "Accuracy_H_rel", "CALC_CONTR_DATA", "REAL", "UK_Acc_H_rel", "dimless", 4},
      {"Accuracy Q rel", "Accuracy_Q_rel", "CALC_CONTR_DATA", "REAL", "UK_Acc_Q_rel", "dimless", 4},
      {"Accuracy H abs", "Accuracy_H_abs", "CALC_CONTR_DATA", "REAL", "UK_Acc_H_abs", "height", 4},
      {"Accuracy Q abs", "Accuracy_Q_abs", "CALC_CONTR_DATA", "REAL", "UK_Acc_Q_abs", "discharge", 4},
      {"Test level", "Test_level", "CALC_CONTR_DATA", "INTEGER", "", "", 4},
      {"N itermax", "N_itermax", "CALC_CONTR_DATA", "INTEGER", "", "", 1},
      {"Rheology type", "Fluid_choice", "CALC_CONTR_DATA", "CHOICE", "", "", 1},
      {"Salt conversion", "Salt_choice", "CALC_CONTR_DATA", "CHOICE", "", "", 1},
      {"Density", "Fluid_density", "CALC_CONTR_DATA", "REAL", "UK_Fluid_density", "density", 4},
      {"Bulk modulus", "Bulk_modulus", "CALC_CONTR_DATA", "REAL", "UK_Bulk_modulus", "stress", 4},
      {"Vapour pressure", "Vapour_pressure", "CALC_CONTR_DATA", "REAL", "UK_Vapour_pressu", "pressure_abs", 4},
      {"Kinematic viscosity", "Fluid_viscosity", "CALC_CONTR_DATA", "REAL", "UK_Fluid_viscosi", "viscosity", 4},
      {"Visc. Coeff K in H-B model", "Visc_coeff_K", "CALC_CONTR_DATA", "REAL", "UK_Visc_coeff_K", "dimless", 4},
      {"Exponent n in H-B model", "HB_exp_n", "CALC_CONTR_DATA", "REAL", "UK_HB_exp_n", "dimless", 4},
      {"Yields stress (tau_y)", "Yield_stress", "CALC_CONTR_DATA", "REAL", "UK_Yield_stress", "stress", 4},
      {"Init temp zero flow", "Inittempzeroflow", "CALC_CONTR_DATA", "REAL", "UK_tempzeroflow", "temperature", 4},
      {"Specific Gas constant", "Gas_constant", "CALC_CONTR_DATA", "REAL", "UK_Gas_constant", "specifc_heat", 4},
      {"Gas compressibility", "Gas_compressibil", "CALC_CONTR_DATA", "REAL", "UK_Gas_compressi", "dimless", 4},
      {"Gas ratio sp heat (Cp/Cv)", "Gas_ratio_sp_hea", "CALC_CONTR_DATA", "REAL", "UK_Gas_ratio_sp_", "dimless", 4},
      {"Convergence criterion", "Convergence_crit", "CALC_CONTR_DATA2", "REAL", "UK_Convergence", "dimless", 4},
      {"Iteration min", "Iteration_min", "CALC_CONTR_DATA2", "INTEGER", "UK_Iteration_min", "", 4},
      {"Iteration max", "Iteration_max", "CALC_CONTR_DATA2", "INTEGER", "UK_Iteration_max", "", 4},
      {"Parameter 1", "Parameter_1", "CALC_CONTR_DATA2", "REAL", "UK_Parameter_1", "dimless", 4},
      {"Parameter 2", "Parameter_2", "CALC_CONTR_DATA2", "REAL", "UK_Parameter_2", "dimless", 4},
      {"Parameter 3", "Parameter_3", "CALC_CONTR_DATA2", "REAL", "UK_Parameter_3", "dimless", 4},
      {"Debug flag", "Debug_flag", "CALC_CONTR_DATA2", "INTEGER", "UK_Debug_flag", "", 4},
      {"Restart interval", "Restart_interval", "CALC_CONTR_DATA2", "INTEGER", "", "", 4},
      {"Temp.dep. properties", "HtCol_Temp", "CALC_CONTR_DATA", "TABLE", "temperature", "temperature", 1},
      {"Temp.dep. properties", "HtCol_Dens", "CALC_CONTR_DATA", "TABLE", "density", "density", 1},
      {"Temp.dep. properties", "HtCol_Visc", "CALC_CONTR_DATA", "TABLE", "viscosity", "viscosity", 1},
      {"Temp.dep. properties", "HtCol_Pvap", "CALC_CONTR_DATA", "TABLE", "pressure_abs", "pressure_abs", 1},
      {"Temp.dep. properties", "HtCol_Lcp", "CALC_CONTR_DATA", "TABLE", "specifc_heat", "specifc_heat", 1},
      {"Temp.dep. properties", "HtCol_Lab", "CALC_CONTR_DATA", "TABLE", "pipe th.cond", "pipe th.cond", 1},
      // clang-format on
      },
      column_labels{
          {"HtCol_Temp", "Temperature"},      {"HtCol_Dens", "Density"},
          {"HtCol_Visc", "Kin.viscosity"},    {"HtCol_Pvap", "Vapour pressure"},
          {"HtCol_Lcp", "Specific heat"},     {"HtCol_Lab", "Ther Cond coef."},
      },
      choice_lists{
          {"Rheology type", {"Newtonian", "Slurry"}},
          {"Salt conversion", {"Eckard", "Unesco 81"}},
      } {
}

// Returns the rows by value in constructor order, so a caller can sort or edit them without
// touching the catalogue.
std::vector<globvar_def> globvar_definitions::get_globvars() const {
  return rows;
}

// Maps each "TABLE" element to its label. Example: "HtCol_Visc" gives "Kin.viscosity". An element
// missing from the map has no label entry, so a caller's lookup must allow for that.
std::unordered_map<std::string, std::string> globvar_definitions::get_column_labels() const {
  return column_labels;
}

// Maps each "CHOICE" description to its choices in order, so choice number k is entry k - 1.
// Example: Salt conversion value 2 selects "Unesco 81". The key is the description, not the
// element, so a renamed description breaks the link to its row.
std::unordered_map<std::string, std::vector<std::string>> globvar_definitions::get_choice_lists()
    const {
  return choice_lists;
}
