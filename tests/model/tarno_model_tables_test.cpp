/*
 * Tests that tables of three storage kinds are saved into the case's input file as chains of
 * records, then read back, freed and written again. Helpers build one table per kind, fill it with
 * n values per column, and build the table a read should return. The fixture opens a model over a
 * copy of net.tri and reaches its internals through a test peer: table_meta maps each record key
 * to its cell and next key, and input_file allows raw element reads and writes. Further tests
 * check that refused tables, a damaged chain and a failed new record leave the file and the chain
 * as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tarno_model_test_support.h"

namespace {

// One table of each storage kind, filled with n values per column.
enum class kind { numeric, two_column, text };

// For each kind: the file group that holds its records, the elements that carry a record's own key
// and its next key, and the letter that the key must start with (checked right after the first
// save).
struct kind_info {
  const char* group;
  const char* key_element;
  const char* next_element;
  char letter;
};

kind_info info_of(kind k) {
  switch (k) {
    case kind::numeric:
      return {"NUMCOLUMNS", "Column_key", "Column_key_next", 'N'};
    case kind::two_column:
      return {"TABLES", "Table_key", "Table_key_next", 'T'};
    case kind::text:
      return {"CHARCOLUMNS", "Column_key", "Column_key_next", 'S'};
  }
  // Reached only for a value outside the enum, and then gives null names and a zero letter.
  return {};
}

// Values are scale*(i+1), so none is zero: n=3 with scale -2 gives -2, -4, -6.
std::vector<float> floats(int n, float scale) {
  std::vector<float> values;
  for (int i = 0; i < n; ++i)
    values.push_back(scale * static_cast<float>(i + 1));
  return values;
}

// Texts are "value i", except that index 0 holds 60 'w's and index 1 holds "blank" with or without
// two trailing blanks; with n=1 only the wide text is left.
std::vector<std::string> texts(int n, bool padded) {
  std::vector<std::string> values;
  for (int i = 0; i < n; ++i)
    values.push_back("value " + std::to_string(i));
  // The widest text a record takes, and one whose trailing blanks go.
  if (n > 0)
    values[0] = std::string(60, 'w');
  if (n > 1)
    values[1] = padded ? "blank  " : "blank";
  return values;
}

// The column type letters 'N', 'T' and 'S' match the key letters in info_of; the two-column kind
// gets both X and Y in one table.
tarno_table make_table(kind k) {
  tarno_table table;
  switch (k) {
    case kind::numeric:
      table.add_column("Values", "length", "Unrefrnc", 'N', 3, 0, "", 'O');
      break;
    case kind::two_column:
      table.add_column("X", "length", "Unrefrnc", 'T', 4, 0, "", 'O');
      table.add_column("Y", "height", "Unrefrnc", 'T', 4, 1, "X", 'O');
      break;
    case kind::text:
      table.add_column("Names", "", "Unrefrnc", 'S', 5, 0, "", 'O');
      break;
  }
  return table;
}

// Padding is on by default, so saved texts carry trailing blanks; expected() fills without them,
// because that is what a read returns.
void fill(tarno_table& table, kind k, int n, bool padded = true) {
  switch (k) {
    case kind::numeric:
      table.set_float_column("Values", floats(n, 0.5F));
      break;
    case kind::two_column:
      table.set_float_column("X", floats(n, 1.0F));
      table.set_float_column("Y", floats(n, -2.0F));
      break;
    case kind::text:
      table.set_string_column("Names", texts(n, padded));
      break;
  }
}

// What a read should give back: texts without their trailing blanks.
tarno_table expected(kind k, int n) {
  tarno_table table = make_table(k);
  fill(table, k, n, false);
  return table;
}

class TarnoModelTables : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of net.tri in its own temporary directory. The peer is built after
  // the model because it refers to it.
  void SetUp() override {
    model = std::make_unique<tarno_model>(dir.copy_template("net.tri"), TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
  }

  // Uses the first column's key; the main test checks that every column carries the same one.
  std::string key_of(const tarno_table& table) {
    return table.get_key(table.get_descriptions()[0]);
  }

  // Cells of the chain that starts at key, following the index.
  std::vector<int> chain_cells(const std::string& key) {
    std::vector<int> cells;
    // Follows next_key until "Unrefrnc". at() throws for a key missing from the index, and the cap
    // of 101 cells stops a looping index from hanging the test.
    for (std::string next = key; next != "Unrefrnc";) {
      const tabcol_meta_record& record = peer->table_meta().at(next);
      cells.push_back(record.cell_index);
      next = record.next_key;
      if (cells.size() > 100)
        break;
    }
    return cells;
  }

  // Reads one 8-character string at the given file cell; callers pass cell_index + 1.
  std::string file_text(const char* group, const char* element, int cell) {
    std::vector<std::string> out(1);
    peer->input_file().get_string_element(group, element, cell, cell, 1, 8, out);
    return out[0];
  }

  // Used as the count of records in the group: the save checks compare it with N_group and with
  // the cells a chain adds.
  int max_cell(const char* group) { return peer->input_file().get_maxdim_index(group); }

  // A copy of the table's columns and keys without values, read back.
  tarno_table read_back(const tarno_table& saved) {
    // The copy keeps the columns and keys, and clear_table empties its values, so only read_table
    // can refill them.
    tarno_table copy = saved;
    copy.clear_table();
    peer->read_table(copy);
    return copy;
  }

  static void expect_same_values(const tarno_table& actual, const tarno_table& wanted) {
    EXPECT_EQ(actual.get_float_data(), wanted.get_float_data());
    EXPECT_EQ(actual.get_string_data(), wanted.get_string_data());
  }

  temp_case_dir dir;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

TEST_F(TarnoModelTables, ChainsAreWrittenReadFreedAndRewritten) {
  // Runs every kind with 1, 99, 100, 101 and 250 values per column.
  for (kind k : {kind::numeric, kind::two_column, kind::text}) {
    for (int n : {1, 99, 100, 101, 250}) {
      SCOPED_TRACE(testing::Message() << info_of(k).group << " " << n);
      const kind_info info = info_of(k);
      tarno_table table = make_table(k);
      fill(table, k, n);
      const int cells_before = max_cell(info.group);
      peer->save_table(table);

      const std::string key = key_of(table);
      ASSERT_EQ(key[0], info.letter);
      for (const std::string& column : table.get_descriptions()) {
        EXPECT_EQ(table.get_key(column), key);
      }
      EXPECT_FALSE(table.is_modified());
      const std::vector<int> cells = chain_cells(key);
      // Records expected are n/100+1: 1 and 99 give 1, 100 and 101 give 2, 250 gives 3.
      EXPECT_EQ(cells.size(), static_cast<std::size_t>(n / 100 + 1));
      // New records are added after the cells that were in use before the save, and N_group agrees
      // with the highest cell.
      EXPECT_EQ(max_cell(info.group), cells_before + static_cast<int>(cells.size()));
      EXPECT_EQ(peer->input_file().get_int_attribute(info.group, "N_group"), max_cell(info.group));

      // Read, read again (same rows), and read after a fresh indexing.
      tarno_table copy = read_back(table);
      expect_same_values(copy, expected(k, n));
      // Reading into the already-filled copy must give the same rows, not appended ones.
      peer->read_table(copy);
      expect_same_values(copy, expected(k, n));
      // reload_input indexes again from the file, so this read does not rely on the index the save
      // built.
      model->reload_input();
      expect_same_values(read_back(table), expected(k, n));

      // Saved again after the reload: the same cells, no record added.
      table.set_modified(true);
      peer->save_table(table);
      EXPECT_EQ(chain_cells(key), cells);
      EXPECT_EQ(max_cell(info.group), cells_before + static_cast<int>(cells.size()));

      // Emptied: the first record is freed and the columns lose the key.
      table.clear_table();
      peer->save_table(table);
      for (const std::string& column : table.get_descriptions()) {
        EXPECT_EQ(table.get_key(column), "Unrefrnc");
      }
      // The first record's key element now reads "Free", and its key has left the index.
      EXPECT_EQ(file_text(info.group, info.key_element, cells[0] + 1), "Free");
      EXPECT_FALSE(peer->table_meta().contains(key));

      // Filled again: a new key and new cells beyond every cell used.
      const int used = max_cell(info.group);
      fill(table, k, n);
      peer->save_table(table);
      EXPECT_NE(key_of(table), key);
      for (int cell : chain_cells(key_of(table))) {
        EXPECT_GE(cell, used);
      }
      expect_same_values(read_back(table), expected(k, n));
    }
  }
}

// With 3 rows, the single TABLES record holds both column names and units. X fills Table_values
// from slot 0 and Y from slot 100, and slot 3 stays 0.
TEST_F(TarnoModelTables, TwoColumnRecordCarriesBothColumns) {
  tarno_table table = make_table(kind::two_column);
  fill(table, kind::two_column, 3);
  peer->save_table(table);
  const int cell = peer->table_meta().at(key_of(table)).cell_index + 1;
  std::vector<std::string> pair(2);
  peer->input_file().get_string_element("TABLES", "Table_descr", cell, cell, 1, 16, pair);
  EXPECT_EQ(pair, (std::vector<std::string>{"X", "Y"}));
  peer->input_file().get_string_element("TABLES", "Table_unit_dim", cell, cell, 1, 12, pair);
  EXPECT_EQ(pair, (std::vector<std::string>{"length", "height"}));
  EXPECT_EQ(file_text("TABLES", "Table_name", cell), key_of(table));
  EXPECT_EQ(file_text("TABLES", "Table_type_key", cell), "Unrefrnc");
  std::vector<float> values(200);
  peer->input_file().get_float_element("TABLES", "Table_values", cell, cell, 1, values);
  EXPECT_EQ(values[0], 1.0F);
  EXPECT_EQ(values[2], 3.0F);
  EXPECT_EQ(values[3], 0.0F);
  EXPECT_EQ(values[100], -2.0F);
  std::vector<int> size(1);
  peer->input_file().get_int_element("TABLES", "Table_size", cell, cell, 1, size);
  EXPECT_EQ(size[0], 3);
}

// 100 values take two records. Growing to 250 keeps both of those cells and links a third at cell
// index 2, whose key the second record's next key must name in the file.
TEST_F(TarnoModelTables, GrowingAColumnLinksOneNewRecord) {
  tarno_table table = make_table(kind::numeric);
  fill(table, kind::numeric, 100);
  peer->save_table(table);
  const std::vector<int> before = chain_cells(key_of(table));
  ASSERT_EQ(before.size(), 2U);

  fill(table, kind::numeric, 250);
  peer->save_table(table);
  const std::vector<int> after = chain_cells(key_of(table));
  ASSERT_EQ(after.size(), 3U);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], 2);
  std::string third;
  for (const auto& [key, record] : peer->table_meta()) {
    if (record.cell_index == 2 && key[0] == 'N')
      third = key;
  }
  EXPECT_EQ(file_text("NUMCOLUMNS", "Column_key_next", before[1] + 1), third);
  model->reload_input();
  expect_same_values(read_back(table), expected(kind::numeric, 250));
}

// After shrinking from 250 to 50 values, the read must stop at the stored count of 50, both with
// the save's index and after a reload.
TEST_F(TarnoModelTables, ShrunkChainIsReadByItsCount) {
  tarno_table table = make_table(kind::text);
  fill(table, kind::text, 250);
  peer->save_table(table);
  fill(table, kind::text, 50);
  peer->save_table(table);
  expect_same_values(read_back(table), expected(kind::text, 50));
  model->reload_input();
  expect_same_values(read_back(table), expected(kind::text, 50));
}

// Columns of 3 and 2 values are refused before any write: the key stays "Unrefrnc", the table
// stays modified and no TABLES cell is used.
TEST_F(TarnoModelTables, RefusedTablesWriteNothing) {
  tarno_table unequal = make_table(kind::two_column);
  unequal.set_float_column("X", {1.0F, 2.0F, 3.0F});
  unequal.set_float_column("Y", {1.0F, 2.0F});
  EXPECT_THROW(peer->save_table(unequal), std::runtime_error);
  EXPECT_EQ(key_of(unequal), "Unrefrnc");
  EXPECT_TRUE(unequal.is_modified());
  EXPECT_EQ(max_cell("TABLES"), 0);

  tarno_table wide = make_table(kind::text);
  // Past the setter, which refuses the wide text: the save guards the file
  // all the same.
  wide.set_string_column("Names", {"fits"});
  // Pushes a 61-character text straight into the data, one more than the widest text texts()
  // makes; the string write throws and no CHARCOLUMNS cell is used.
  wide.get_table_data("Names")->string_data.push_back(std::string(61, 'x'));
  try {
    peer->save_table(wide);
    FAIL() << "saved";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "write_string_elements(): error during strncpy_s");
  }
  EXPECT_EQ(key_of(wide), "Unrefrnc");
  EXPECT_EQ(max_cell("CHARCOLUMNS"), 0);
}

// After close the tables are no longer indexed, and the input is reopened through the file rather
// than the model, so this save must build the index again.
TEST_F(TarnoModelTables, SaveAfterCloseIndexesAgain) {
  tarno_table table = make_table(kind::numeric);
  fill(table, kind::numeric, 5);
  peer->save_table(table);
  model->close();
  peer->input_file().open('u');
  fill(table, kind::numeric, 7);
  peer->save_table(table);
  expect_same_values(read_back(table), expected(kind::numeric, 7));
}

// A key that is absent from the index makes both save and read throw out_of_range from the map
// lookup; the message is checked word for word.
TEST_F(TarnoModelTables, UnknownStoredKeyIsOutOfRange) {
  tarno_table table = make_table(kind::numeric);
  fill(table, kind::numeric, 5);
  table.set_key("Values", "N9999999");
  for (bool saving : {true, false}) {
    try {
      saving ? peer->save_table(table) : peer->read_table(table);
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
  }
  // The failed read kept the values.
  expect_same_values(table, expected(kind::numeric, 5));
}

// The second record's next key is pointed back at the first record and the first count is set to
// 1e9. After a reload the read throws runtime_error and the table keeps its 150 values.
TEST_F(TarnoModelTables, CircularChainIsRefused) {
  tarno_table table = make_table(kind::numeric);
  fill(table, kind::numeric, 150);
  peer->save_table(table);
  const std::vector<int> cells = chain_cells(key_of(table));
  ASSERT_EQ(cells.size(), 2U);
  // A damaged file: the last record leads back to the first, the count is huge.
  peer->input_file().write_string_elements("NUMCOLUMNS", "Column_key_next", cells[1] + 1,
                                           cells[1] + 1, 1, 8, {key_of(table)});
  peer->input_file().write_int_elements("NUMCOLUMNS", "Column_size", cells[0] + 1, cells[0] + 1, 1,
                                        {1000000000});
  model->reload_input();
  EXPECT_THROW(peer->read_table(table), std::runtime_error);
  expect_same_values(table, expected(kind::numeric, 150));
}

// A cell count of -5 sends the next record to a cell the file refuses. The save throws
// vobex_exception, and the chain, the index size and the last record's next key stay as they were.
TEST_F(TarnoModelTables, FailedNewRecordIsNotLinked) {
  tarno_table table = make_table(kind::numeric);
  fill(table, kind::numeric, 100);
  peer->save_table(table);
  const std::vector<int> cells = chain_cells(key_of(table));
  const std::size_t records = peer->table_meta().size();
  // The next record would go to a cell the file refuses.
  peer->numcolumn_cell_count() = -5;
  fill(table, kind::numeric, 250);
  EXPECT_THROW(peer->save_table(table), vobex_exception);
  EXPECT_EQ(chain_cells(key_of(table)), cells);
  EXPECT_EQ(peer->table_meta().size(), records);
  EXPECT_EQ(file_text("NUMCOLUMNS", "Column_key_next", cells[1] + 1), "Unrefrnc");
}

}  // namespace
