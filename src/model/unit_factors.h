#ifndef TARNO_MODEL_UNIT_FACTORS_H_
#define TARNO_MODEL_UNIT_FACTORS_H_

#include <string>

#include "items/tarno_item.h"
#include "items/tarno_property.h"
#include "model/address_table.h"

// The unit factors of a case's properties for one selection of units, as
// tarno_property::set_unit_factor finds them.
//
// A dimension's text is shared by every copy of its class's property, so
// each text is looked up once and then found by its address: a case of many
// items sets millions of factors, and comparing their dimensions as strings
// took a tenth of an open. Valid while the items it has seen and the units
// and selection it was given are unchanged; made anew for each walk.
class unit_factors {
 public:
  unit_factors(const tarno_property::unit_table& units,
               const tarno_property::unit_selection& selected);

  // Sets the factor of every property of item.
  void apply(tarno_item& item);
  // Sets the factor of one property: a walk that visits every property for
  // other work sets them on its way, and the properties are fetched once.
  void apply(tarno_property& property) { property.set_unit_factor(of(property.get_unit_dim())); }
  float of(const std::string& dimension);

 private:
  const tarno_property::unit_table& units;
  const tarno_property::unit_selection& selected;
  address_table<float> by_text;
};

#endif  // TARNO_MODEL_UNIT_FACTORS_H_
