#ifndef TARNO_DEFINITIONS_TABLE_TYPE_H_
#define TARNO_DEFINITIONS_TABLE_TYPE_H_

#include <string>
#include <vector>

// One table or column type of the definitions file. A two-column table type
// holds two entries in every vector (the point limits twice); a numeric or
// text column type one (a text column: empty dimension, limits 0).
struct table_type {
  std::vector<std::string> descriptions;
  std::vector<std::string> unit_dims;
  std::vector<float> min_values;
  std::vector<float> max_values;
  std::vector<int> min_points;
  std::vector<int> max_points;
};

#endif  // TARNO_DEFINITIONS_TABLE_TYPE_H_
