#ifndef TARNO_MODEL_TABCOL_META_RECORD_H_
#define TARNO_MODEL_TABCOL_META_RECORD_H_

#include <string>

// Index entry of one table storage record of a case: where the record lies in
// its group and which record follows it. A chain ends at the null key.
struct tabcol_meta_record {
  // 0-based cell of the record in its group (the file cell is cell_index + 1).
  int cell_index = 0;
  // Key of the next record of the chain, "Unrefrnc" for the last.
  std::string next_key;
  // Values (rows) of the whole column, as the record stores them.
  int size = 0;
};

#endif  // TARNO_MODEL_TABCOL_META_RECORD_H_
