#ifndef TARNO_MODEL_SPEC_ARRAYS_H_
#define TARNO_MODEL_SPEC_ARRAYS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_access/vobex_file.h"

// The specification arrays of one item in one cell of the case file: per
// position 0 to 35 the value, the table key or choice text, the status ("H"
// given) and, for control components, the visibility. The element names end
// in the suffix of the kind: "his", "cis" or "nis".
struct spec_arrays {
  // Empty arrays: values 0, texts empty; visibilities only when asked for.
  explicit spec_arrays(bool with_visibility = false);

  // visibilities are read when with_visibility.
  static spec_arrays read(vobex_file& file, std::string_view group, std::string_view suffix,
                          int cell, bool with_visibility = false);
  // Values, keys, statuses, then the visibilities when there are any.
  void write(vobex_file& file, std::string_view group, std::string_view suffix, int cell) const;

  std::vector<float> values;
  std::vector<std::string> keys;
  std::vector<std::string> statuses;
  std::vector<int> visibilities;
};

// The value, key and status arrays of every cell of a group. Cells are
// 1-based. The texts are kept compactly (given flags, the non-empty keys):
// as strings they would take tens of megabytes for a large case.
class spec_table {
 public:
  spec_table(vobex_file& file, std::string_view group, std::string_view suffix, int cells);

  int cells() const { return cells_; }
  float value(int cell, int position) const { return values_[at(cell, position)]; }
  // "" where the file holds no key.
  const std::string& key(int cell, int position) const;
  bool given(int cell, int position) const { return given_[at(cell, position)] != 0; }
  // Where key(cell, position) is stored: "<group>/<key element>, cell c,
  // position p", for messages about a damaged file.
  std::string key_place(int cell, int position) const;

 private:
  std::size_t at(int cell, int position) const;

  std::string key_element_;
  int cells_;
  std::vector<float> values_;
  // Non-empty keys by slot, ascending; those of cell c (1-based) from
  // cell_keys_[c - 1] to cell_keys_[c], so that a lookup looks at one cell's
  // few keys and not the whole group's.
  std::vector<std::pair<std::size_t, std::string>> keys_;
  std::vector<std::size_t> cell_keys_;
  std::vector<char> given_;
};

// Positions of properties and table columns lie in 0 to 35; runtime_error
// naming the owner and the description otherwise, so a damaged definition or
// case never reads or writes outside an array.
void check_spec_position(int position, const std::string& owner, const std::string& description);

#endif  // TARNO_MODEL_SPEC_ARRAYS_H_
