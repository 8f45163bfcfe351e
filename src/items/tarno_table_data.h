#ifndef TARNO_ITEMS_TARNO_TABLE_DATA_H_
#define TARNO_ITEMS_TARNO_TABLE_DATA_H_

#include <string>
#include <vector>

// The values of one column of a tarno_table and where they are stored. A
// text column (table_type 'S') keeps its values in string_data, every other
// column in float_data; the row count is the size of the vector the column
// uses. key is the storage key of the column's chain of records in the case
// file, "Unrefrnc" while it has none. The column's unit and related
// properties belong to the table's column definitions, which the tables of
// one kind share (tarno_table::get_unit, get_related_prop).
struct tarno_table_data {
  std::vector<std::string> string_data;
  std::vector<float> float_data;
  std::string key;
  char table_type;
  int index;
  int column_number;
  char spec_code;
};

#endif  // TARNO_ITEMS_TARNO_TABLE_DATA_H_
