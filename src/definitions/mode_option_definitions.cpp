/*
 * Lists the mode and option flags with their View_mask bits and new-case values.
 * get_default_properties turns each row into a tarno_property keyed by the flag's name, ready to
 * seed a new case.
 */
#include "definitions/mode_option_definitions.h"

// Bits are positions in View_mask of the case input file: frozen.
mode_option_definitions::mode_option_definitions()
    : rows{
          {"Engineering mode", 0, 1},
          {"System characteristic", 1, 0},
          {"Transient mode", 2, 0},
          {"Cavitation", 3, 0},
          {"Control", 4, 0},
          {"Pump energy", 8, 0},
          {"Distance axis", 9, 1},
          {"Sequence number", 15, 1},
          {"Model name", 16, 1},
          {"Material name", 17, 1},
          {"Reference id", 18, 1},
          {"Name prefix in Chart legends", 21, 1},
          {"Upper limits in pipe", 22, 0},
          {"Lower limits in pipe", 23, 0},
          {"Node name in diagram when editing", 24, 1},
          {"Component name in diagram when editing", 25, 1},
          {"Connect point output in pipe", 26, 1},
          {"Show flow direction in pipe symbol", 27, 0},
      } {}

std::vector<mode_option> mode_option_definitions::get_mode_options() const {
  return rows;
}

std::unordered_map<std::string, tarno_property> mode_option_definitions::get_default_properties()
    const {
  std::unordered_map<std::string, tarno_property> flags;
  for (const mode_option& row : rows) {
    // operator[] creates the entry. A repeated name would overwrite the earlier flag, so names
    // must stay distinct.
    tarno_property& flag = flags[row.name];
    // Index and group index both take the bit, so either one locates the flag in View_mask.
    flag.set_index(row.bit);
    flag.set_group_index(row.bit);
    flag.set_tro_postfix("MAO");
    flag.settype();
    // A flag has no dimension: it reads as it is.
    flag.set_unit_factor(1.0F);
    // The new-case value is stored as 0.0 or 1.0.
    flag.set_scalar(static_cast<float>(row.new_case_value));
  }
  return flags;
}
