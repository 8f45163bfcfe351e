#ifndef TARNO_ITEMS_TARNO_PROP_TEMPLATE_H_
#define TARNO_ITEMS_TARNO_PROP_TEMPLATE_H_

#include <string>
#include <vector>

// One entry of a property template file: a scalar entry carries its value
// text and no rows, a table entry an empty value and the fields of each of its
// lines.
struct tarno_prop_template {
  std::string value;
  std::vector<std::vector<std::string>> table;
};

#endif  // TARNO_ITEMS_TARNO_PROP_TEMPLATE_H_
