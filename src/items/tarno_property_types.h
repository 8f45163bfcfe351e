#ifndef TARNO_ITEMS_TARNO_PROPERTY_TYPES_H_
#define TARNO_ITEMS_TARNO_PROPERTY_TYPES_H_

// Kind of a property. The values are stored and compared throughout the
// system and shown to scripts: frozen.
enum tarno_property_types : int {
  GLOQUANT = 0,  // global output quantity (connection point, node or output channel)
  HIS = 1,
  HCS = 2,
  HOS = 3,
  HOV = 4,
  CIS = 5,
  COS = 6,
  COV = 7,
  NIS = 8,
  NOS = 9,
  NOV = 10,
  GLOV = 11,           // case-wide calculation variable
  MAO = 12,            // mode or option
  NOT_AVAILABLE = 13,  // default-constructed property
};

#endif  // TARNO_ITEMS_TARNO_PROPERTY_TYPES_H_
