#ifndef TARNO_MODEL_CASE_FILE_LAYOUT_H_
#define TARNO_MODEL_CASE_FILE_LAYOUT_H_

#include <span>
#include <string_view>

// The layout of the case input file (.tri): every group that the case model
// reads or writes, its cell, its one dimension and its count attribute, and
// every element of its cell with type, width and values per cell, in cell
// order. The template case is built from this table; readers, writers and
// tests take names, widths and counts from it rather than repeating them.
//
// Frozen: this is the layout of files on disk. Changing an entry changes the
// layout of every new case and wants a new layout date stamp (TARNO/
// Date_time_trf) in the template sources, so that old cases get upgraded.

enum class case_value_type { integer, real, text };

struct case_element_layout {
  std::string_view name;
  case_value_type type;
  // Bytes per value: 4 for integers and reals, the text width for texts.
  int width;
  // Values per cell; 1 means the element has no value dimension.
  int count;
  // A text whose width each file declares for itself: read and written with
  // width 0, so that a case of an older layout is read at its own width.
  bool declared = false;
};

struct case_group_layout {
  std::string_view name;
  std::string_view cell;
  // Size of the group's one dimension: 1 for the groups of cell 1 only, 0
  // (variable, grows as cells are written) for one cell per record.
  int dimension;
  // "N_group" for the groups a save counts, empty for the others.
  std::string_view count_attribute;
  std::span<const case_element_layout> elements;
};

// Declared widths that the layout leaves to the template. Item names are at
// most 128 characters; the version text of four 16-bit numbers at most 23.
inline constexpr int case_name_width = 128;
inline constexpr int case_version_width = 32;
// Values per cell of the specification arrays and the user unit lists.
inline constexpr int case_spec_positions = 36;
inline constexpr int case_user_units = 100;
// Values per storage record of a table input.
inline constexpr int case_record_values = 100;

// Every group, in the order the template defines them.
std::span<const case_group_layout> case_file_groups();

// Null when the layout has no group (element) of that name. Names match
// exactly, case and blanks included.
const case_group_layout* find_case_group(std::string_view group);
const case_element_layout* find_case_element(const case_group_layout& group,
                                             std::string_view element);
const case_element_layout* find_case_element(std::string_view group, std::string_view element);

#endif  // TARNO_MODEL_CASE_FILE_LAYOUT_H_
