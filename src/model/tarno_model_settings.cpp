// Case-wide settings of the case file: unit group, case-wide calculation
// variables and modes and options.

#include "definitions/tarno_definitions.h"
#include "model/case_file_layout.h"
#include "model/tarno_model.h"

void tarno_model::read_general_items() {
  // Everything is read before the model changes.
  tarno_property::unit_table units = definitions->get_unit_table();
  std::vector<std::string> group(1);
  input_file.get_string_element("CASE_INFORMATION", "Unit_group", 1, 1, 1,
                                find_case_element("CASE_INFORMATION", "Unit_group")->width, group);
  possible_units = std::move(units);
  unit_group = group[0];
}
