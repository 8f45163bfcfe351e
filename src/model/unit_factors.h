#ifndef TARNO_MODEL_UNIT_FACTORS_H_
#define TARNO_MODEL_UNIT_FACTORS_H_

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "items/tarno_item.h"
#include "items/tarno_property.h"

// The unit factors of a case's properties for one selection of units: the
// factor of a property follows the unit selected for its dimension (1 for a
// dimension without one; 0 where the unit table lacks the dimension or the
// unit, as tarno_property::set_unit_factor finds it).
//
// A dimension's text is shared by every copy of its class's property, so
// each text is looked up once and then found by its address: a case of many
// items sets millions of factors, and comparing their dimensions as strings
// took a tenth of an open. Valid while the items it has seen are unchanged;
// made anew for each walk.
class unit_factors {
 public:
  unit_factors(const tarno_property::unit_table& units,
               const tarno_property::unit_selection& selected);

  // Sets the factor of every property of item.
  void apply(tarno_item& item);
  float of(const std::string& dimension);

 private:
  struct slot {
    const std::string* text = nullptr;
    float factor = 1.0F;
  };

  std::size_t slot_of(const std::string* text) const;
  void grow();

  std::unordered_map<std::string, float> by_dimension;
  std::vector<slot> slots;
  std::size_t used = 0;
};

#endif  // TARNO_MODEL_UNIT_FACTORS_H_
