#ifndef TARNO_ITEMS_TARNO_TYPE_H_
#define TARNO_ITEMS_TARNO_TYPE_H_

// Kind of a network item. The values are stored in case files and shown to
// scripts as the enumeration TarnoType: frozen.
enum class tarno_type : int {
  physical = 0,
  control = 1,
  node = 2,
  signal_line = 3,
};

#endif  // TARNO_ITEMS_TARNO_TYPE_H_
