// Table storage: every table input lives in the case file as chains of
// records of case_record_values values in TABLES (two-column tables),
// NUMCOLUMNS (numeric columns) and CHARCOLUMNS (text columns). A column's key
// is the key of its chain's first record; table_meta indexes every record.

#include <climits>
#include <stdexcept>
#include <unordered_set>

#include "model/case_file_layout.h"
#include "model/case_write_batch.h"
#include "model/spec_arrays.h"
#include "model/table_chain_walk.h"
#include "model/tarno_model.h"
#include "model/tarno_model_save_state.h"

namespace {

using meta_map = std::unordered_map<std::string, tabcol_meta_record>;

// Type letters as returned by tarno_table::get_table_type; each selects one storage group below
// and one cell counter in group_cell_count.
constexpr char two_column = 'T';
constexpr char numeric_column = 'N';
constexpr char text_column = 'S';
constexpr std::size_t record_values = case_record_values;
// Together with the empty string, marks a column that has no stored chain (see has_no_key).
constexpr const char* null_key = "Unrefrnc";

// Names one case-file group and the three elements of that group that index its records: the
// record's key, the key of the next record in its chain, and the chain's total value count.
struct storage_group {
  const char* group;
  const char* key;
  const char* next_key;
  const char* size;
};

constexpr storage_group tables_group{"TABLES", "Table_key", "Table_key_next", "Table_size"};
// The numeric and text column groups share element names and differ only in group, so code keyed
// on the element name alone must also pick the group.
constexpr storage_group numcolumns_group{"NUMCOLUMNS", "Column_key", "Column_key_next",
                                         "Column_size"};
constexpr storage_group charcolumns_group{"CHARCOLUMNS", "Column_key", "Column_key_next",
                                          "Column_size"};

// Null for a table type that has no storage group.
const storage_group* group_of(char table_type) {
  switch (table_type) {
    case two_column:
      return &tables_group;
    case numeric_column:
      return &numcolumns_group;
    case text_column:
      return &charcolumns_group;
    default:
      return nullptr;
  }
}

// Throws invalid_argument for an element the case layout does not define, so a misspelt element
// name fails before anything is read or written.
const case_element_layout& layout_of(const std::string& group, const std::string& element) {
  const case_element_layout* layout = find_case_element(group, element);
  if (layout == nullptr) {
    throw std::invalid_argument(element + " is not an element of " + group);
  }
  return *layout;
}

int width_of(const std::string& group, const std::string& element) {
  return layout_of(group, element).width;
}

// A column with either no-key value is skipped by reads and given a fresh key on save.
bool has_no_key(const std::string& key) {
  return key.empty() || key == null_key;
}

// Throws out_of_range, with the message std::unordered_map::at uses, when the key is not indexed.
const tabcol_meta_record& record_of(const meta_map& meta, const std::string& key) {
  auto found = meta.find(key);
  if (found == meta.end()) {
    throw std::out_of_range("invalid unordered_map<K, T> key");
  }
  return found->second;
}

// Writes one text value into one cell, at the width the layout gives the element.
void put_text(case_write_batch& batch, const storage_group& group, const char* element, int cell,
              const std::string& text) {
  batch.put_texts(group.group, element, cell, {text}, width_of(group.group, element));
}

// Gathered with the components' cells during their save, else written at once.
template <typename Put>
void put_records(vobex_file& file, case_write_batch* gathering, Put put) {
  // When gathering is set, put fills it and own stays empty; otherwise own is filled and written
  // to the file before returning.
  case_write_batch own;
  put(gathering != nullptr ? *gathering : own);
  own.write(file);
}

// The slice of values that record `record` holds, padded to one record.
template <typename Value>
void copy_slice(const std::vector<Value>& values, int record, std::vector<Value>& into,
                std::size_t at) {
  // Record r covers values r*R up to (r+1)*R, R being record_values; slots past the end of values
  // keep the default the caller filled in. For instance with R of 10 and 23 values, record 2
  // copies indexes 20 to 22 and leaves 7 slots untouched.
  const std::size_t begin = static_cast<std::size_t>(record) * record_values;
  for (std::size_t i = 0; i < record_values && begin + i < values.size(); ++i) {
    into[at + i] = values[begin + i];
  }
}

// Reads the key, next key and size of every cell of the group into meta; cell_index is 0-based,
// while file cells are 1-based, hence the +1 wherever a record is written.
void index_group(vobex_file& file, const storage_group& group, int& cell_count, meta_map& meta) {
  const int cells = file.get_maxdim_index(group.group);
  if (cells > 0) {
    std::vector<std::string> keys(cells);
    std::vector<std::string> next_keys(cells);
    std::vector<int> sizes(cells);
    file.get_string_element(group.group, group.key, 1, cells, 1, width_of(group.group, group.key),
                            keys);
    file.get_string_element(group.group, group.next_key, 1, cells, 1,
                            width_of(group.group, group.next_key), next_keys);
    file.get_int_element(group.group, group.size, 1, cells, 1, sizes);
    // By insertion: of two cells with one key (freed records all carry
    // "Free"), the first stays.
    for (int i = 0; i < cells; ++i) {
      meta.emplace(keys[i], tabcol_meta_record{i, next_keys[i], sizes[i], group.group});
    }
  }
  // Set even when the group has no cells, so the next new key of this type starts at cell index
  // cells.
  cell_count = cells;
}

std::runtime_error too_wide() {
  return std::runtime_error("write_string_elements(): error during strncpy_s");
}

// Refuses a value longer than the element's layout width, with the same error the string writer
// raises.
void check_width(const std::string& text, const std::string& group, const std::string& element) {
  if (text.size() > static_cast<std::size_t>(width_of(group, element))) {
    throw too_wide();
  }
}

// Walks a chain from its first record: the first record's total limits the
// values taken, and a damaged chain is refused (table_chain_walk).
template <typename Value, typename ReadCell>
std::vector<Value> walk_chain(const meta_map& meta, const storage_group& group,
                              const std::string& whose, const std::string& first_key, int offset,
                              ReadCell read_cell) {
  // The do-while reads at least the first cell; from each cell it skips offset*R values (the
  // earlier column of a two-column record) and keeps walk.take() of the rest.
  std::vector<Value> values;
  table_chain_walk walk(meta, group.group, group.next_key, whose, first_key);
  do {
    const std::vector<Value> cell = read_cell(walk.cell());
    const auto begin = cell.begin() + static_cast<std::ptrdiff_t>(offset * record_values);
    values.insert(values.end(), begin, begin + static_cast<std::ptrdiff_t>(walk.take()));
  } while (walk.advance());
  return values;
}

}  // namespace

// Empty and null keys always pass; any other key must be in the index, which is built first if
// needed.
void tarno_model::check_stored_key(const std::string& key, const std::string& place) {
  load_table();
  if (!has_no_key(key) && !table_meta.contains(key)) {
    throw std::runtime_error(place + " names table storage " + key + " that the case file lacks");
  }
}

// Builds the place text only when the key is missing, then lets the other overload throw; the
// second load_table call does nothing once all groups are indexed.
void tarno_model::check_stored_key(const spec_table& specs, int cell, int position) {
  const std::string& key = specs.key(cell, position);
  load_table();
  if (!has_no_key(key) && !table_meta.contains(key)) {
    check_stored_key(key, specs.key_place(cell, position));
  }
}

// Mutable access to an indexed record; throws out_of_range for an unknown key, as record_of does.
tabcol_meta_record& tarno_model::meta_at(const std::string& key) {
  return const_cast<tabcol_meta_record&>(record_of(table_meta, key));
}

// The counter of cells in use for the type's group, or null for a type without storage.
int* tarno_model::group_cell_count(char table_type) {
  switch (table_type) {
    case two_column:
      return &table_cell_count;
    case numeric_column:
      return &numcolumn_cell_count;
    case text_column:
      return &charcolumn_cell_count;
    default:
      return nullptr;
  }
}

// Each group is read at most once until its flag is cleared; all three share table_meta, so a key
// found in an earlier group wins over the same key in a later one.
void tarno_model::load_table() {
  if (!tables_indexed) {
    index_group(input_file, tables_group, table_cell_count, table_meta);
    tables_indexed = true;
  }
  if (!numcolumns_indexed) {
    index_group(input_file, numcolumns_group, numcolumn_cell_count, table_meta);
    numcolumns_indexed = true;
  }
  if (!charcolumns_indexed) {
    index_group(input_file, charcolumns_group, charcolumn_cell_count, table_meta);
    charcolumns_indexed = true;
  }
}

// Reserves the next cell past the group's current count for the new key, with no next record and
// size 0. For a type without a group the record keeps cell 0 and an empty group, and no counter
// moves.
std::string tarno_model::get_new_table_key(std::string description, tarno_table& table) {
  const char letter = table.get_table_type(description);
  std::string key = get_unique_key(&table_meta, letter, next_seq_nr);
  tabcol_meta_record record{0, unref_key, 0, {}};
  if (int* counter = group_cell_count(letter)) {
    record.cell_index = (*counter)++;
    record.group = group_of(letter)->group;
  }
  table_meta.emplace(key, record);
  return key;
}

// Validation runs first, so an invalid table is refused before any record is written or queued.
void tarno_model::save_table(tarno_table& table) {
  validate_table(table);
  // Kept before its first change, so that a failed save can put it back.
  if (saving != nullptr) {
    saving->keep_table(table);
  }
  // A save after close() finds the index emptied.
  load_table();
  // Shared by all columns of this save, so a two-column chain seen through both of its columns is
  // freed once.
  std::unordered_set<std::string> freed;
  for (const std::string& description : table.get_descriptions()) {
    if (table.has_data(description)) {
      assign_column_key(description, table);
      write_column_chain(description, table);
    }
    free_column_storage(description, table, freed);
  }
  // While a record batch is being gathered the group counts are only flagged, to be set later;
  // otherwise they are written now.
  if (record_batch != nullptr) {
    table_counts_pending = true;
  } else {
    set_table_group_counts();
  }
  table.set_modified(false);
}

void tarno_model::validate_table(tarno_table& table) {
  for (const std::string& description : table.get_descriptions()) {
    const tarno_table_data& column = *table.get_table_data(description);
    // Sum of float values over all related columns; for the second column of a two-column table
    // this is the first column's length.
    std::size_t first_rows = 0;
    for (const std::string& related : table.get_related_prop(description)) {
      if (related.empty())
        continue;
      if (!table.has_description(related)) {
        throw std::invalid_argument(related + " not in table");
      }
      const tarno_table_data& first = *table.get_table_data(related);
      first_rows += first.float_data.size();
      if (column.table_type == two_column) {
        check_width(related, tables_group.group, "Table_descr");
        check_width(table.get_unit(related), tables_group.group, "Table_unit_dim");
      }
    }
    const std::size_t rows =
        column.table_type == text_column ? column.string_data.size() : column.float_data.size();
    // Totals are stored as int, so a column must fit INT_MAX values.
    if (rows > static_cast<std::size_t>(INT_MAX)) {
      throw std::runtime_error(description + " has too many values to store");
    }
    if (column.table_type == two_column && column.column_number == 1) {
      // One record holds one size for both columns.
      if (first_rows != rows) {
        throw std::runtime_error("Columns of table " + description + " differ in length: " +
                                 std::to_string(first_rows) + " and " + std::to_string(rows));
      }
      check_width(description, tables_group.group, "Table_descr");
      check_width(table.get_unit(description), tables_group.group, "Table_unit_dim");
    }
    if (column.table_type == numeric_column) {
      check_width(description, numcolumns_group.group, "Column_descr");
    }
    if (column.table_type == text_column) {
      check_width(description, charcolumns_group.group, "Column_descr");
      for (const std::string& text : column.string_data) {
        check_width(text, charcolumns_group.group, "Column_charval");
      }
    }
  }
}

// A column that already has a key keeps it, so a save rewrites the existing chain rather than
// starting a new one.
void tarno_model::assign_column_key(const std::string& description, tarno_table& table) {
  const tarno_table_data& column = *table.get_table_data(description);
  // The first column of a two-column table takes its key from the second.
  if (column.table_type == two_column && column.column_number == 0)
    return;
  if (!has_no_key(column.key))
    return;
  // The new key goes to this column and to every named related column, so both columns of a
  // two-column table share one chain.
  const std::string key = get_new_table_key(description, table);
  const std::vector<std::string> related = table.get_related_prop(description);
  table.set_key(description, key);
  for (const std::string& name : related) {
    if (!name.empty()) {
      table.set_key(name, key);
    }
  }
}

void tarno_model::write_column_chain(const std::string& description, tarno_table& table) {
  const tarno_table_data& column = *table.get_table_data(description);
  const char type = column.table_type;
  // Holds the first column's values, this column, the first column's description and unit, and
  // this column's unit; only a two-column table fills the first-column parts.
  chain_values values{{}, &column, "", "", table.get_unit(description)};
  std::size_t rows = 0;
  if (type == two_column) {
    // Written with the second column; the first is its related property.
    if (column.column_number != 1)
      return;
    for (const std::string& related : table.get_related_prop(description)) {
      if (related.empty())
        continue;
      const tarno_table_data& first = *table.get_table_data(related);
      // Description and unit come from the first non-empty related name, while values from every
      // related column are appended.
      if (values.first_description.empty()) {
        values.first_description = related;
        values.first_unit = table.get_unit(related);
      }
      values.first.insert(values.first.end(), first.float_data.begin(), first.float_data.end());
    }
    rows = column.float_data.size();
  } else if (type == numeric_column) {
    rows = column.float_data.size();
  } else if (type == text_column) {
    rows = column.string_data.size();
  } else {
    return;
  }
  const int total = static_cast<int>(rows);
  // One record more than whole records: 0 values still write one record, and exactly 2R values
  // give three records.
  const int records = total / static_cast<int>(record_values) + 1;
  std::string key = column.key;
  for (int record = 0; record < records; ++record) {
    std::string previous;
    // Every record after the first follows the previous record's next key; where the chain ends, a
    // new record is appended and linked instead.
    if (record > 0) {
      previous = key;
      key = meta_at(previous).next_key;
      if (has_no_key(key)) {
        key = append_record(type, description, table, previous, record, total, values);
        continue;
      }
    }
    write_record(type, key, record, total, values, description);
  }
}

std::string tarno_model::append_record(char type, const std::string& description,
                                       tarno_table& table, const std::string& previous, int record,
                                       int total, const chain_values& values) {
  // The new key has a reserved cell; if the write throws, the key is dropped from the index before
  // the error goes on.
  const std::string key = get_new_table_key(description, table);
  try {
    write_record(type, key, record, total, values, description);
  } catch (...) {
    table_meta.erase(key);
    throw;
  }
  // Linked only once written: a failed write leaves the chain as it was.
  link_record(type, previous, key);
  return key;
}

void tarno_model::write_record(char type, const std::string& key, int record, int total,
                               const chain_values& values, const std::string& description) {
  // meta is a reference into table_meta, so the size set at the end updates the index in place.
  tabcol_meta_record& meta = meta_at(key);
  const storage_group& group = *group_of(type);
  const int cell = meta.cell_index + 1;
  const tarno_table_data& column = *values.column;
  put_records(input_file, record_batch, [&](case_write_batch& batch) {
    if (type == two_column) {
      // Twice R slots: the first column fills the first R, the second column the next R, and
      // unused slots stay 0.
      std::vector<float> slots(2 * record_values, 0.0F);
      copy_slice(values.first, record, slots, 0);
      copy_slice(column.float_data, record, slots, record_values);
      batch.put_reals(group.group, "Table_values", cell, std::move(slots));
      // Every record of a chain stores the whole chain's total, not its own count.
      batch.put_ints(group.group, group.size, cell, {total});
      batch.put_texts(group.group, "Table_descr", cell, {values.first_description, description},
                      width_of(group.group, "Table_descr"));
      batch.put_texts(group.group, "Table_unit_dim", cell, {values.first_unit, values.unit},
                      width_of(group.group, "Table_unit_dim"));
      put_text(batch, group, group.key, cell, key);
      // The table name is written as the key itself, and the type key as the unreferenced key.
      put_text(batch, group, "Table_name", cell, key);
      put_text(batch, group, "Table_type_key", cell, unref_key);
    } else {
      if (type == numeric_column) {
        std::vector<float> slots(record_values, 0.0F);
        copy_slice(column.float_data, record, slots, 0);
        batch.put_reals(group.group, "Column_numval", cell, std::move(slots));
      } else {
        std::vector<std::string> slots(record_values);
        copy_slice(column.string_data, record, slots, 0);
        batch.put_texts(group.group, "Column_charval", cell, std::move(slots),
                        width_of(group.group, "Column_charval"));
      }
      batch.put_ints(group.group, group.size, cell, {total});
      put_text(batch, group, group.key, cell, key);
      put_text(batch, group, "Column_descr", cell, description);
    }
    // Writes the next key the index holds; a freshly appended record has the unreferenced key, so
    // it ends the chain until link_record changes the previous record.
    put_text(batch, group, group.next_key, cell, meta.next_key);
  });
  // Kept current so that a read before the next indexing sees this save.
  meta.size = total;
}

// Points previous at next in the file (or the batch) and in the index alike, so a later chain walk
// in this session follows the new record.
void tarno_model::link_record(char type, const std::string& previous, const std::string& next) {
  tabcol_meta_record& meta = meta_at(previous);
  const storage_group& group = *group_of(type);
  put_records(input_file, record_batch, [&](case_write_batch& batch) {
    put_text(batch, group, group.next_key, meta.cell_index + 1, next);
  });
  meta.next_key = next;
}

// Only a keyed column of a stored type that now holds no data gives up its chain.
void tarno_model::free_column_storage(const std::string& description, tarno_table& table,
                                      std::unordered_set<std::string>& freed) {
  const tarno_table_data& column = *table.get_table_data(description);
  const std::string key = column.key;
  const char type = column.table_type;
  if (has_no_key(key) || group_of(type) == nullptr || table.has_data(description))
    return;
  const std::vector<std::string> related = table.get_related_prop(description);
  // A two-column chain is kept while either column still has data.
  if (type == two_column) {
    for (const std::string& name : related) {
      if (!name.empty() && table.has_data(name))
        return;
    }
  }
  // Both columns of a two-column table hold the key: the chain is freed once.
  if (!freed.contains(key)) {
    free_chain(type, key);
    freed.insert(key);
  }
  // Both columns of a two-column table lose the key, so a later save with data reserves a new one.
  table.set_key(description, unref_key);
  if (type == two_column) {
    for (const std::string& name : related) {
      if (!name.empty())
        table.set_key(name, unref_key);
    }
  }
}

// Writes Free into the key element of the key's own cell and removes the key from the index.
void tarno_model::free_chain(char type, const std::string& key) {
  const storage_group& group = *group_of(type);
  put_records(input_file, record_batch, [&](case_write_batch& batch) {
    put_text(batch, group, group.key, meta_at(key).cell_index + 1, "Free");
  });
  table_meta.erase(key);
}

// Stores each group's current number of cells as its N_group attribute.
void tarno_model::set_table_group_counts() {
  for (const storage_group* group : {&tables_group, &numcolumns_group, &charcolumns_group}) {
    int cells = input_file.get_maxdim_index(group->group);
    input_file.set_int_attribute(group->group, "N_group", cells);
  }
}

// Builds the index first; columns without a key, and types without storage, are left as they are.
void tarno_model::read_table(tarno_table& table, const std::string& whose) {
  load_table();
  for (std::size_t slot = 0; slot < table.column_count(); ++slot) {
    tarno_table_data* column = &table.column_at(slot);
    if (has_no_key(column->key))
      continue;
    switch (column->table_type) {
      case two_column:
        load_table_data(column, tables_group.group, "Table_values", whose);
        break;
      case numeric_column:
        load_table_data(column, numcolumns_group.group, "Column_numval", whose);
        break;
      case text_column:
        // Replaced, not appended: a second read must not double the column.
        column->string_data = read_chain_texts(column->key, whose);
        break;
      default:
        break;
    }
  }
  table.set_modified(false);
}

void tarno_model::load_table_data(tarno_table_data* column, std::string group, std::string element,
                                  const std::string& whose) {
  // A two-column record holds both columns, so column 1 reads from the second block of R slots;
  // other types read from the start.
  const int offset = column->table_type == two_column ? column->column_number : 0;
  const int slots = layout_of(group, element).count;
  // Offset plus one blocks of R must fit in the element's slot count: a Table_values of 2R slots
  // takes offsets 0 and 1 only.
  if (offset < 0 ||
      static_cast<std::size_t>(offset + 1) * record_values > static_cast<std::size_t>(slots)) {
    throw std::runtime_error("Column number " + std::to_string(offset) + " of " + column->key +
                             " is not stored in " + group);
  }
  // Reads one whole cell, all of the element's slots, from the 1-based cell the chain walk yields.
  auto read_cell = [&](int cell) {
    std::vector<float> values(slots);
    input_file.get_float_element(group, element, cell, cell, 1, values);
    return values;
  };
  // Replaced, not appended: a second read must not double the column.
  const storage_group& storage = column->table_type == two_column ? tables_group : numcolumns_group;
  column->float_data =
      walk_chain<float>(table_meta, storage, whose, column->key, offset, read_cell);
}

std::vector<std::string> tarno_model::read_chain_texts(const std::string& key,
                                                       const std::string& whose) {
  const char* group = charcolumns_group.group;
  const int width = width_of(group, "Column_charval");
  // Each text cell holds R strings of the element's layout width; the walk keeps only the chain's
  // total of them.
  auto read_cell = [&](int cell) {
    std::vector<std::string> values(record_values);
    input_file.get_string_element(group, "Column_charval", cell, cell, 1, width, values);
    return values;
  };
  return walk_chain<std::string>(table_meta, charcolumns_group, whose, key, 0, read_cell);
}
