#ifndef TARNO_ITEMS_TARNO_TABLE_H_
#define TARNO_ITEMS_TARNO_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "items/tarno_change_mark.h"
#include "items/tarno_table_data.h"

// The table-valued input of one property: named columns in a fixed order,
// each holding floats or texts. Every member that names a column it lacks
// throws invalid_argument "<column> not in table" before changing anything; a
// value access of the wrong kind throws runtime_error and changes nothing.
// Only the members documented so mark the table modified.
//
// The column names, units and related properties are definitions that every
// copy of a table shares until one of them adds to them; each table holds its
// own values, keys and the rest of each column record.
class tarno_table {
 public:
  tarno_table();
  tarno_table(const tarno_table&) = default;
  tarno_table(tarno_table&&) = default;
  tarno_table& operator=(const tarno_table&) = default;
  tarno_table& operator=(tarno_table&&) = default;
  ~tarno_table() = default;

  bool is_modified() const;
  void set_modified(bool modified_flag);
  std::uint64_t trn_get_hash() const;

  // A new description is appended with empty values. An existing one only
  // gains the related property (even an empty one) and takes the new key.
  // Never touches the modified flag.
  void add_column(std::string description, std::string unit, std::string key, char table_type,
                  int index, int column_number, std::string related_property, char spec_code);

  std::vector<std::string> get_descriptions() const;
  bool has_description(std::string column) const;
  // One character per column, in column order: 'S' text, 'F' numeric.
  std::vector<char> get_table_types() const;
  bool is_string_column(std::string column) const;

  char get_table_type(std::string column) const;
  int get_index(std::string column) const;
  int get_col_num(std::string column) const;
  char get_spec_code(std::string column) const;
  std::string get_unit(std::string column) const;
  std::string get_key(std::string column) const;
  std::vector<std::string> get_related_prop(std::string column) const;
  void set_key(std::string column, std::string key);
  void set_keys(std::string key);

  // Columns by position in column order (0 first), for readers and writers
  // that visit every column: no lookup by name. slot < column_count().
  std::size_t column_count() const { return columns.size(); }
  const std::string& column_name(std::size_t slot) const { return layout->descriptions[slot]; }
  tarno_table_data& column_at(std::size_t slot) { return columns[slot]; }

  // Points into the table; valid while the column exists.
  tarno_table_data* get_table_data(std::string column);
  const tarno_table_data* get_table_data(std::string column) const;

  // Text column: runtime_error "<column> is not a float collumn".
  std::vector<float> get_float_column(std::string column) const;
  void set_float_column(std::string column, std::vector<float> values);
  // First value of a numeric column, valid until its values are replaced.
  // runtime_error "<column> is not a float column" or "<column> has no data".
  float* get_float_column_pnt(std::string column);
  // Numeric column: runtime_error "<column> is not a string collumn".
  std::vector<std::string> get_string_column(std::string column) const;
  // Each text is held without trailing blanks and NULs, as the case file
  // gives it back; one longer than text_value_width (the width of the case
  // file's text cells) is refused with length_error naming the column and
  // the width, before anything changes.
  void set_string_column(std::string column, std::vector<std::string> values);
  static constexpr std::size_t text_value_width = 60;

  bool has_data(std::string column) const;
  bool has_data() const;

  // Whole-table access by kind, in column order. The setters need one vector
  // per column of their kind (extra vectors are ignored); fewer throw
  // invalid_argument and change nothing. Both mark the table modified. Texts
  // are taken as by set_string_column.
  std::vector<std::vector<float>> get_float_data() const;
  void set_float_data(std::vector<std::vector<float>> data);
  std::vector<std::vector<std::string>> get_string_data() const;
  void set_string_data(std::vector<std::vector<std::string>> data);

  // Empties every column's values; names, units and keys stay. Marks modified.
  void clear_table();

  // True when the table has columns, the first has rows, every column has as
  // many rows as the first, and a first column of type 'T' does not decrease.
  bool check_table() const;

  // Copies the values of every column both tables have, in this table's
  // column order. A kind mismatch throws; columns copied before it stay.
  void copy_table(tarno_table other);

 private:
  // The owning property links the table to its item's change mark.
  friend class tarno_property;

  // What the copies of one table hold alike, by column slot. Never changed
  // while shared: own_layout() gives the table its own copy first.
  struct column_layout {
    std::vector<std::string> descriptions;
    std::vector<std::string> units;
    std::vector<std::vector<std::string>> related;
  };

  void mark_modified();
  column_layout& own_layout();
  // The column's slot in layout and columns; columns.size() when absent.
  std::size_t slot_of(const std::string& column) const;
  tarno_table_data& column_of(const std::string& column);
  const tarno_table_data& column_of(const std::string& column) const;
  std::size_t checked_slot(const std::string& column) const;
  std::size_t count_columns(bool text_columns) const;

  static std::string_view _object_name;

  std::shared_ptr<column_layout> layout;
  // Slot order is column order.
  std::vector<tarno_table_data> columns;
  bool modified;
  tarno_change_link changes;
};

#endif  // TARNO_ITEMS_TARNO_TABLE_H_
