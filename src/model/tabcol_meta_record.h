#ifndef TARNO_MODEL_TABCOL_META_RECORD_H_
#define TARNO_MODEL_TABCOL_META_RECORD_H_

#include <string>
#include <string_view>

// Index entry of one table storage record of a case: where the record lies in
// its group and which record follows it. A chain ends at the null key.
struct tabcol_meta_record {
  // 0-based cell of the record in its group (the file cell is cell_index + 1).
  int cell_index = 0;
  // Key of the next record of the chain, "Unrefrnc" for the last.
  std::string next_key;
  // Values (rows) of the whole column, as the record stores them.
  int size = 0;
  // The group that holds the record ("TABLES", "NUMCOLUMNS", "CHARCOLUMNS"):
  // one index serves the three, and a key may name a record of another.
  // Empty for a record of none.
  std::string_view group;
};

#endif  // TARNO_MODEL_TABCOL_META_RECORD_H_
