#ifndef TARNO_DEFINITIONS_MODE_OPTION_DEFINITIONS_H_
#define TARNO_DEFINITIONS_MODE_OPTION_DEFINITIONS_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "items/tarno_property.h"

// One mode or option: its name (its key among a case's modes and options),
// its bit in CASE_INFORMATION/View_mask (0 = least significant) and the value
// a new case gives it (0 or 1).
struct mode_option {
  std::string name;
  int bit;
  int new_case_value;
};

// The built-in catalogue of the modes and options, in increasing bit order.
// Built from literals; each user makes its own copy.
class mode_option_definitions {
 public:
  mode_option_definitions();

  std::vector<mode_option> get_mode_options() const;
  // Flag name -> the flag's property in a new case: type MAO, index and group
  // index the bit, value the new-case value, specified and modified. The
  // description stays "not available".
  std::unordered_map<std::string, tarno_property> get_default_properties() const;

 private:
  std::vector<mode_option> rows;
};

#endif  // TARNO_DEFINITIONS_MODE_OPTION_DEFINITIONS_H_
