#ifndef TARNO_MODEL_TABLE_CHAIN_WALK_H_
#define TARNO_MODEL_TABLE_CHAIN_WALK_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/tabcol_meta_record.h"

// One reader's walk along a chain of table storage records, from the first
// record to the last that holds values of the column. Every record of a
// chain lies in the chain's group, carries the column's total and comes once;
// a step that finds otherwise, or a chain that ends before the total, raises
// runtime_error naming whose table it is and the record, so that a damaged
// chain is refused rather than read as repeated, padding or other tables'
// values.
class table_chain_walk {
 public:
  // group and next_element: the chain's group and its next-key element, for
  // messages; whose: the table and its item ("Demand pattern of N 1"), which
  // must outlive the walk. out_of_range when the index lacks first_key;
  // runtime_error when its record lies in another group or holds a negative
  // total.
  table_chain_walk(const std::unordered_map<std::string, tabcol_meta_record>& meta,
                   std::string_view group, std::string_view next_element, std::string_view whose,
                   const std::string& first_key);

  // The 1-based file cell of the current record.
  int cell() const { return record_->cell_index + 1; }
  // How many values of the column the current record holds (0 to 100).
  std::size_t take() const;
  // Moves to the next record; false once the column is complete. Raises
  // runtime_error for a chain that ends early or loops, and for a next
  // record that the index lacks, that lies in another group or that holds
  // another total.
  bool advance();

 private:
  // record: the index entry of key.
  void enter(const std::string& key, const tabcol_meta_record& record);
  std::string place() const;
  [[noreturn]] void refuse(const std::string& what) const;

  const std::unordered_map<std::string, tabcol_meta_record>& meta_;
  std::string_view group_;
  std::string_view next_element_;
  std::string_view whose_;
  std::string first_key_;
  std::string key_;
  const tabcol_meta_record* record_ = nullptr;
  long long total_ = 0;
  // Values of the records before the current one.
  long long passed_ = 0;
  // Records after the first: most chains have one record, and need no set.
  std::unordered_set<std::string> visited_;
};

#endif  // TARNO_MODEL_TABLE_CHAIN_WALK_H_
