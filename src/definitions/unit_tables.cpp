// The unit table and the predefined unit groups of the definitions file,
// read afresh on every call and handed out by value.
#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"

tarno_property::unit_table tarno_definitions::get_unit_table() {
  const std::string g = "UNIT_TABLE";
  const int n = count_of(g, "N_avail_units");
  const auto names = read_texts(g, "Unit_descr", n, 16);
  const auto dims = read_texts(g, "Unit_dimension", n, 12);
  const auto factors = read_reals(g, "Unit_factor", n);
  tarno_property::unit_table table;
  for (size_t i = 0; i < names.size(); ++i)
    table[dims[i]][names[i]] = factors[i];
  return table;
}

tarno_property::unit_selection tarno_definitions::get_unit_group(std::string group) {
  const std::string g = "UNIT_TABLE";
  const int a = count_of(g, "N_avail_units");
  const int b = count_of(group, "N_avail_units");
  const auto names = read_texts(g, "Unit_descr", a, 16);
  const auto keys = read_texts(g, "Unit_key", a, 8);
  const auto dims = read_texts(group, "Unit_dimension", b, 12);
  const auto units = read_texts(group, "Unit_key", b, 8);
  tarno_property::unit_selection selection;
  for (size_t c = 0; c < dims.size(); ++c) {
    size_t u = 0;
    while (u < keys.size() && keys[u] != units[c])
      ++u;
    // The case model needs one unit name per dimension: an unknown key is
    // refused rather than mapped to an empty name.
    if (u == keys.size()) {
      throw std::runtime_error(group + ": unit key \"" + units[c] + "\" of " + dims[c] +
                               " is not in UNIT_TABLE");
    }
    selection.emplace(dims[c], names[u]);
  }
  return selection;
}
