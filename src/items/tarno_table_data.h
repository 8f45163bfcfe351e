#ifndef TARNO_ITEMS_TARNO_TABLE_DATA_H_
#define TARNO_ITEMS_TARNO_TABLE_DATA_H_

#include <string>
#include <vector>

// One column of a tarno_table. A text column (table_type 'S') keeps its values
// in string_data, every other column in float_data; the row count is the size
// of the vector the column uses. key is the storage key of the column's chain
// of records in the case file, "Unrefrnc" while it has none.
struct tarno_table_data {
  std::vector<std::string> string_data;
  std::vector<float> float_data;
  std::string unit;
  std::string key;
  char table_type;
  int index;
  int column_number;
  char spec_code;
  std::vector<std::string> related_properties;
};

#endif  // TARNO_ITEMS_TARNO_TABLE_DATA_H_
