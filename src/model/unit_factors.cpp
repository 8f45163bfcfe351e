/*
 * Gives properties their unit factors, each dimension text's factor computed once and then reused.
 */
#include "model/unit_factors.h"

unit_factors::unit_factors(const tarno_property::unit_table& units,
                           const tarno_property::unit_selection& selected)
    : units(units), selected(selected) {}

void unit_factors::apply(tarno_item& item) {
  for (auto& [description, property] : item) {
    apply(property);
  }
}

float unit_factors::of(const std::string& dimension) {
  bool added = false;
  // Keyed by the text's address: an equal text held at another address is computed again.
  return by_text.find_or_add(
      &dimension, [&] { return tarno_property::unit_factor_of(units, selected, dimension); },
      added);
}
