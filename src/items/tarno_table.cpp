/*
 * Implements tarno_table, whose column definitions sit in a layout that copies share, while the
 * per-column records sit in columns under the same slot numbers. Every lookup by name scans the
 * layout's descriptions; the result columns.size() means absent, and checked_slot turns that into
 * the "not in table" error. add_column is the only member that changes the layout, and it first
 * calls own_layout() so that other copies keep their definitions. The value setters check
 * everything first, then replace whole vectors, then call mark_modified, which raises the flag and
 * notes the change on the linked change mark.
 */
#include "items/tarno_table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "items/tarno_object_names.h"
#include "items/tarno_stored_text.h"
#include "items/tarno_type_tag.h"

// Constant-initialised, so tables built by other static initialisers get
// their tag from a ready text.
constinit std::string_view tarno_table::_object_name = tarno_object_names::table;

namespace {

// Only 'S' is text: 'F', 'T' and any other type character keep their values in float_data.
bool is_text(const tarno_table_data& data) {
  return data.table_type == 'S';
}

// The larger of the two vectors, so a column's rows count whichever vector it uses; a text column
// with 3 texts and no floats gives 3.
std::size_t row_count(const tarno_table_data& data) {
  return std::max(data.string_data.size(), data.float_data.size());
}

// Refused like the item texts over their fields, before anything changes.
void check_texts(const std::string& column, const std::vector<std::string>& values) {
  // Counts bytes before any trimming, so trailing blanks count too: 58 characters plus 3 blanks
  // (61) are refused, though only 58 would be stored. Exactly text_value_width (60) passes.
  for (const std::string& value : values) {
    if (value.size() > tarno_table::text_value_width) {
      throw std::length_error("Text of column " + column + " is longer than " +
                              std::to_string(tarno_table::text_value_width) +
                              " characters: " + value);
    }
  }
}

// Takes the vector by value, so callers move their values in and each one is trimmed in place.
std::vector<std::string> stored_texts(std::vector<std::string> values) {
  for (std::string& value : values) {
    value = tarno_stored_text(std::move(value));
  }
  return values;
}

}  // namespace

// No layout until the first add_column; until then every name lookup finds nothing.
tarno_table::tarno_table() : modified(false) {}

bool tarno_table::is_modified() const {
  return modified;
}

// Clearing the flag leaves the change mark alone; only raising it notes a change, as mark_modified
// does.
void tarno_table::set_modified(bool modified_flag) {
  modified = modified_flag;
  if (modified_flag) {
    changes.note();
  }
}

std::uint64_t tarno_table::trn_get_hash() const {
  // The same for every table: not worth a member in each.
  return tarno_type_tag(_object_name);
}

// A use_count above 1 means another copy of this table shares the layout. For example, after B is
// copied from A the count is 2; B's own_layout gives B a fresh copy, A keeps the old one, and each
// count drops back to 1.
tarno_table::column_layout& tarno_table::own_layout() {
  if (!layout) {
    layout = std::make_shared<column_layout>();
  } else if (layout.use_count() != 1) {
    layout = std::make_shared<column_layout>(*layout);
  }
  return *layout;
}

// Each table's layout has exactly as many descriptions as it has columns, because add_column grows
// both together on its own layout; so a slot found here also indexes columns.
std::size_t tarno_table::slot_of(const std::string& column) const {
  // A table has a handful of columns: a scan beats a hash.
  if (layout) {
    const auto& names = layout->descriptions;
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
      if (names[slot] == column) {
        return slot;
      }
    }
  }
  // The "absent" answer; with no layout, columns is empty and this is 0.
  return columns.size();
}

std::size_t tarno_table::checked_slot(const std::string& column) const {
  const std::size_t slot = slot_of(column);
  if (slot == columns.size()) {
    throw std::invalid_argument(column + " not in table");
  }
  return slot;
}

// Shared by every by-name accessor, so an absent name throws before any change.
tarno_table_data& tarno_table::column_of(const std::string& column) {
  return columns[checked_slot(column)];
}

const tarno_table_data& tarno_table::column_of(const std::string& column) const {
  return columns[checked_slot(column)];
}

// The description is the identity: a second call with the same description adds no column. It
// ignores the new unit, type, index, column number and spec code.
void tarno_table::add_column(std::string description, std::string unit, std::string key,
                             char table_type, int index, int column_number,
                             std::string related_property, char spec_code) {
  const std::size_t slot = slot_of(description);
  if (slot != columns.size()) {
    // own_layout may copy the shared layout first, so copies of this table do not gain the related
    // property.
    own_layout().related[slot].push_back(std::move(related_property));
    columns[slot].key = std::move(key);
    return;
  }
  tarno_table_data data{};
  data.key = std::move(key);
  data.table_type = table_type;
  data.index = index;
  data.column_number = column_number;
  data.spec_code = spec_code;
  std::vector<std::string> related;
  // A new column with an empty related property starts with no entries, whereas an existing column
  // takes even an empty one.
  if (!related_property.empty()) {
    related.push_back(std::move(related_property));
  }
  // Room first, so that a failed allocation leaves the table as it was.
  column_layout& own = own_layout();
  own.descriptions.reserve(own.descriptions.size() + 1);
  own.units.reserve(own.units.size() + 1);
  own.related.reserve(own.related.size() + 1);
  columns.reserve(columns.size() + 1);
  own.descriptions.push_back(std::move(description));
  own.units.push_back(std::move(unit));
  own.related.push_back(std::move(related));
  columns.push_back(std::move(data));
}

// A copy of the names in column order; empty before the first add_column.
std::vector<std::string> tarno_table::get_descriptions() const {
  return layout ? layout->descriptions : std::vector<std::string>();
}

bool tarno_table::has_description(std::string column) const {
  return slot_of(column) != columns.size();
}

// Every non-'S' type, including 'T', is reported as 'F' here; get_table_type gives the stored
// character.
std::vector<char> tarno_table::get_table_types() const {
  std::vector<char> types;
  types.reserve(columns.size());
  for (const tarno_table_data& column : columns) {
    types.push_back(is_text(column) ? 'S' : 'F');
  }
  return types;
}

bool tarno_table::is_string_column(std::string column) const {
  return is_text(column_of(column));
}

char tarno_table::get_table_type(std::string column) const {
  return column_of(column).table_type;
}

int tarno_table::get_index(std::string column) const {
  return column_of(column).index;
}

int tarno_table::get_col_num(std::string column) const {
  return column_of(column).column_number;
}

char tarno_table::get_spec_code(std::string column) const {
  return column_of(column).spec_code;
}

std::string tarno_table::get_unit(std::string column) const {
  // The slot first: a table without columns has no layout.
  const std::size_t slot = checked_slot(column);
  return layout->units[slot];
}

std::string tarno_table::get_key(std::string column) const {
  return column_of(column).key;
}

// Checked first for the same reason as get_unit; the caller gets a copy.
std::vector<std::string> tarno_table::get_related_prop(std::string column) const {
  const std::size_t slot = checked_slot(column);
  return layout->related[slot];
}

// Key changes never mark the table modified.
void tarno_table::set_key(std::string column, std::string key) {
  column_of(column).key = std::move(key);
}

// Gives every column the same key; a table without columns is left unchanged.
void tarno_table::set_keys(std::string key) {
  for (tarno_table_data& column : columns) {
    column.key = key;
  }
}

// Never null: an absent column throws in column_of.
tarno_table_data* tarno_table::get_table_data(std::string column) {
  return &column_of(column);
}

const tarno_table_data* tarno_table::get_table_data(std::string column) const {
  return &column_of(column);
}

// Returns a copy; changing it does not change the table.
std::vector<float> tarno_table::get_float_column(std::string column) const {
  const tarno_table_data& data = column_of(column);
  if (is_text(data)) {
    throw std::runtime_error(column + " is not a float collumn");
  }
  return data.float_data;
}

void tarno_table::set_float_column(std::string column, std::vector<float> values) {
  tarno_table_data& data = column_of(column);
  if (is_text(data)) {
    throw std::runtime_error(column + " is not a float collumn");
  }
  // Replaced whole, with no check against the other columns' row counts; check_table reports any
  // mismatch.
  data.float_data = std::move(values);
  mark_modified();
}

// Writes through the pointer change the values without marking the table modified.
float* tarno_table::get_float_column_pnt(std::string column) {
  tarno_table_data& data = column_of(column);
  if (is_text(data)) {
    throw std::runtime_error(column + " is not a float column");
  }
  // An empty vector has no first element to point at.
  if (data.float_data.empty()) {
    throw std::runtime_error(column + " has no data");
  }
  return data.float_data.data();
}

std::vector<std::string> tarno_table::get_string_column(std::string column) const {
  const tarno_table_data& data = column_of(column);
  if (!is_text(data)) {
    throw std::runtime_error(column + " is not a string collumn");
  }
  return data.string_data;
}

void tarno_table::set_string_column(std::string column, std::vector<std::string> values) {
  tarno_table_data& data = column_of(column);
  if (!is_text(data)) {
    throw std::runtime_error(column + " is not a string collumn");
  }
  // All texts are checked before any is stored, so one text that is too long leaves the whole
  // column unchanged.
  check_texts(column, values);
  // Trimmed after the width check: "abc  " is stored as "abc".
  data.string_data = stored_texts(std::move(values));
  mark_modified();
}

// Looks only at the vector the column's kind uses.
bool tarno_table::has_data(std::string column) const {
  const tarno_table_data& data = column_of(column);
  return is_text(data) ? !data.string_data.empty() : !data.float_data.empty();
}

bool tarno_table::has_data() const {
  return std::any_of(columns.begin(), columns.end(), [](const tarno_table_data& column) {
    return is_text(column) ? !column.string_data.empty() : !column.float_data.empty();
  });
}

std::size_t tarno_table::count_columns(bool text_columns) const {
  return static_cast<std::size_t>(std::count_if(
      columns.begin(), columns.end(),
      [text_columns](const tarno_table_data& column) { return is_text(column) == text_columns; }));
}

// The k-th vector is the k-th numeric column, not slot k: for columns S, F, T the result holds
// slots 1 and 2.
std::vector<std::vector<float>> tarno_table::get_float_data() const {
  std::vector<std::vector<float>> data;
  for (const tarno_table_data& column : columns) {
    if (!is_text(column)) {
      data.push_back(column.float_data);
    }
  }
  return data;
}

// Nothing is moved before the count check. Vector k goes to the k-th numeric column, so for S, F,
// T: data[0] to slot 1, data[1] to slot 2.
void tarno_table::set_float_data(std::vector<std::vector<float>> data) {
  const std::size_t needed = count_columns(false);
  if (data.size() < needed) {
    throw std::invalid_argument("Table has " + std::to_string(needed) + " float columns, " +
                                std::to_string(data.size()) + " given");
  }
  std::size_t k = 0;
  for (tarno_table_data& column : columns) {
    if (!is_text(column)) {
      column.float_data = std::move(data[k++]);
    }
  }
  mark_modified();
}

std::vector<std::vector<std::string>> tarno_table::get_string_data() const {
  std::vector<std::vector<std::string>> data;
  for (const tarno_table_data& column : columns) {
    if (is_text(column)) {
      data.push_back(column.string_data);
    }
  }
  return data;
}

// Two passes: every text column is checked before any is replaced, so a text that is too long in a
// later column leaves the earlier ones untouched.
void tarno_table::set_string_data(std::vector<std::vector<std::string>> data) {
  const std::size_t needed = count_columns(true);
  if (data.size() < needed) {
    throw std::invalid_argument("Table has " + std::to_string(needed) + " string columns, " +
                                std::to_string(data.size()) + " given");
  }
  std::size_t k = 0;
  for (std::size_t slot = 0; slot < columns.size(); ++slot) {
    if (is_text(columns[slot])) {
      // The column name is used for the error message; a text column exists here, so the layout
      // does too.
      check_texts(column_name(slot), data[k++]);
    }
  }
  // The second pass must visit the vectors in the same order as the check.
  k = 0;
  for (tarno_table_data& column : columns) {
    if (is_text(column)) {
      column.string_data = stored_texts(std::move(data[k++]));
    }
  }
  mark_modified();
}

// Clears both vectors whatever the kind, and marks the table modified even when it was already
// empty.
void tarno_table::clear_table() {
  for (tarno_table_data& column : columns) {
    column.string_data.clear();
    column.float_data.clear();
  }
  mark_modified();
}

bool tarno_table::check_table() const {
  // Without a first column there is nothing that could pass.
  if (columns.empty()) {
    return false;
  }
  const tarno_table_data& first = columns.front();
  const std::size_t rows = row_count(first);
  if (rows == 0) {
    return false;
  }
  for (const tarno_table_data& column : columns) {
    // A column's rows are the larger of its two vectors, as row_count gives them.
    if (row_count(column) != rows) {
      return false;
    }
  }
  // Equal neighbours pass: 0, 1, 1, 2 passes; 0, 2, 1 fails at i = 2.
  if (first.table_type == 'T') {
    const std::vector<float>& x = first.float_data;
    for (std::size_t i = 1; i < x.size(); ++i) {
      if (x[i] < x[i - 1]) {
        return false;
      }
    }
  }
  return true;
}

// Takes other by value. When it shares no column name with this table, nothing changes and nothing
// is marked.
void tarno_table::copy_table(tarno_table other) {
  // By name: a set_*_column below never changes the names.
  const std::vector<std::string> names = get_descriptions();
  for (const auto& name : names) {
    if (!other.has_description(name)) {
      continue;
    }
    // The kind comes from this table's column; if other's column is of the other kind, its getter
    // throws runtime_error.
    if (is_text(column_of(name))) {
      set_string_column(name, other.get_string_column(name));
    } else {
      set_float_column(name, other.get_float_column(name));
    }
  }
}

// Same effect as set_modified(true), for the setters inside the class.
void tarno_table::mark_modified() {
  modified = true;
  changes.note();
}
