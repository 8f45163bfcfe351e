// Checksum-valid case files with odd values: a stored table key that the
// storage records lack answers with the group, element and cell that name it,
// not with a bare lookup failure; a damaged chain of storage records is
// refused naming the table, its item and the record, never read as values
// of other records.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarno_model_test_support.h"
#include "vobex/vobex.h"

namespace {

namespace fs = std::filesystem;

// Each test damages a copy of one saved case, which holds a single node with a 24-value demand
// pattern table.
class TarnoModelDamagedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    tarno_model model(path, TARNO_BIN_DIR);
    // The table makes the node's specification array hold a stored table key, which the first test
    // rewrites.
    std::vector<float> pattern(24, 1.5F);
    model.add_node("Hydraulic node", {0, 0})
        .get_property("Demand pattern")
        .get_table()
        .set_float_column("Pattern factor", pattern);
    model.save_model_input();
  }

  // A copy of the case with one edit made through the file library, so that
  // every checksum stays valid.
  std::string damaged(const std::function<void(vobex_file&)>& edit) {
    // The counter gives each copy a new name, since fs::copy_file throws when the target already
    // exists.
    const std::string copy = dir.path() + "damaged" + std::to_string(++copies) + ".tri";
    fs::copy_file(path, copy);
    vobex_file file(copy);
    file.open('u');
    edit(file);
    file.close();
    return copy;
  }

  // Opening the case must throw runtime_error with expected inside its message; a model that opens
  // records a failure, and any other exception type fails the test.
  void expect_refused(const std::string& case_path, const std::string& expected) {
    try {
      tarno_model model(case_path, TARNO_BIN_DIR);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
  }

  temp_case_dir dir;
  std::string path;
  int copies = 0;
};

TEST_F(TarnoModelDamagedInput, AStoredKeyWithoutItsRecordNamesWhereItIsStored) {
  int position = -1;
  const std::string copy = damaged([&](vobex_file& file) {
    std::vector<std::string> keys(36);
    file.get_string_element("H_NODES", "Spec_chrval_nis", 1, 1, 1, 16, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Empty slots and the "Unrefrnc" value are left alone; every other slot is rewritten, and
      // position ends as the last one rewritten.
      if (!keys[i].empty() && keys[i] != "Unrefrnc") {
        position = static_cast<int>(i);
        keys[i] = "N9999999";
      }
    }
    file.write_string_elements("H_NODES", "Spec_chrval_nis", 1, 1, 1, 16, keys);
  });
  ASSERT_GE(position, 0);
  expect_refused(copy, "H_NODES/Spec_chrval_nis, cell 1, position " + std::to_string(position) +
                           " names table storage N9999999 that the case file lacks");
}

TEST_F(TarnoModelDamagedInput, AChainWhoseNextRecordIsMissingNamesTheRecordCell) {
  const std::string copy = damaged([](vobex_file& file) {
    // The raised total and the next key together make the first record point on to a key that no
    // record carries; the refusal must name that cell's Column_key_next.
    file.write_int_elements("NUMCOLUMNS", "Column_size", 1, 1, 1, {250});
    file.write_string_elements("NUMCOLUMNS", "Column_key_next", 1, 1, 1, 8, {"N9999998"});
  });
  expect_refused(copy,
                 "NUMCOLUMNS/Column_key_next, cell 1 names table storage N9999998 that the case "
                 "file lacks");
}

// One case file opened through the file library's C API, for edits of
// single records that no model would write.
class c_api_file {
 public:
  // A failed open is recorded but the object is still built; the destructor closes and checks the
  // result, and copying is deleted so the descriptor is closed only once.
  explicit c_api_file(const std::string& path) {
    EXPECT_EQ(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'u'), VOBEX_OK);
  }
  ~c_api_file() { EXPECT_EQ(vobex_close(&fd), VOBEX_OK); }
  c_api_file(const c_api_file&) = delete;
  c_api_file& operator=(const c_api_file&) = delete;

  int cells(const char* group) {
    // Stays 0 if the query fails, so loops over cells then do nothing.
    int count = 0;
    EXPECT_EQ(vobex_max_cell_index(&fd, group, &count), VOBEX_OK);
    return count;
  }
  // The count texts of width of one cell, blanks trimmed.
  std::vector<std::string> texts(const char* group, const char* element, int cell, int count,
                                 int width) {
    // Room for count slots of width characters, all blanks; the index covers the cell alone, and
    // its other twelve entries are zero.
    std::string buffer(static_cast<std::size_t>(count * width), ' ');
    const int index[15] = {cell, cell, 1};
    const int room = static_cast<int>(buffer.size());
    EXPECT_EQ(vobex_get_string_elements(&fd, group, element, index, nullptr, &room, buffer.data()),
              VOBEX_OK);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      std::string text = buffer.substr(static_cast<std::size_t>(i * width), width);
      // An all-blank slot gives find_last_not_of npos, and npos + 1 wraps to 0, so the text
      // becomes empty.
      text.erase(text.find_last_not_of(' ') + 1);
      out.push_back(text);
    }
    return out;
  }
  void put_texts(const char* group, const char* element, int cell,
                 const std::vector<std::string>& values, int width) {
    std::string buffer;
    // Taken by value so that resizing pads or cuts this copy to width, leaving the caller's
    // strings as they were.
    for (std::string value : values) {
      value.resize(static_cast<std::size_t>(width), ' ');
      buffer += value;
    }
    const int index[15] = {cell, cell, 1};
    EXPECT_EQ(vobex_put_elements(&fd, group, element, index, nullptr, buffer.data()), VOBEX_OK);
  }
  void put_int(const char* group, const char* element, int cell, int value) {
    const int index[15] = {cell, cell, 1};
    EXPECT_EQ(vobex_put_elements(&fd, group, element, index, nullptr, &value), VOBEX_OK);
  }

 private:
  // −1 until vobex_open stores the descriptor.
  int fd = -1;
};

// A storage record's key and the NUMCOLUMNS cell where it was found.
struct chain_record {
  std::string key;
  int cell;
};

// A node's "Demand pattern" of 450 values (five records in NUMCOLUMNS) and a
// tank's "Species names" (one record in CHARCOLUMNS).
class TarnoModelDamagedChains : public TarnoModelDamagedInput {
 protected:
  // Replaces the base setup, which is not called, so net.tri is never written here; path now
  // points at chains.tri. The 450 pattern values are 0 to 449; names and keys are read after the
  // save, for comparison with the file.
  void SetUp() override {
    path = dir.path() + "chains.tri";
    tarno_model model(path, TARNO_BIN_DIR);
    tarno_node& node = model.add_node("Hydraulic node", {0, 0});
    for (int i = 0; i < 450; ++i) {
      pattern.push_back(static_cast<float>(i));
    }
    tarno_table& factors = node.get_property("Demand pattern").get_table();
    factors.set_float_column("Pattern factor", pattern);
    tarno_component& tank = model.add_component("Multi species supplier tank", {10, 0});
    tarno_table& species = tank.get_property("Species names").get_table();
    species.set_string_column(species.get_descriptions()[0], {"water", "brine"});
    model.save_model_input();
    node_name = node.get_complete_name_spec();
    tank_name = tank.get_complete_name_spec();
    pattern_key = factors.get_key("Pattern factor");
    species_key = species.get_key(species.get_descriptions()[0]);
  }

  // A copy of the case with records edited through the C API.
  std::string damaged_records(const std::function<void(c_api_file&)>& edit) {
    const std::string copy = dir.path() + "chain" + std::to_string(++copies) + ".tri";
    fs::copy_file(path, copy);
    {
      // The inner scope closes the file, through the destructor, before the path is returned.
      c_api_file file(copy);
      edit(file);
    }
    return copy;
  }

  // The records of the pattern's chain, in chain order.
  std::vector<chain_record> pattern_chain(c_api_file& file) {
    std::vector<chain_record> chain;
    const int cells = file.cells("NUMCOLUMNS");
    // Follows Column_key_next from the pattern's key until "Unrefrnc"; the cap of 10 ends a chain
    // that loops back on itself.
    for (std::string key = pattern_key; key != "Unrefrnc" && chain.size() < 10;) {
      for (int cell = 1; cell <= cells; ++cell) {
        if (file.texts("NUMCOLUMNS", "Column_key", cell, 1, 8)[0] == key) {
          chain.push_back({key, cell});
          key = file.texts("NUMCOLUMNS", "Column_key_next", cell, 1, 8)[0];
          break;
        }
      }
    }
    EXPECT_EQ(chain.size(), 5U);
    return chain;
  }

  // Replaces every stored key from by to in the specification arrays of
  // group (element Spec_chrval_<suffix>).
  static void replace_stored_key(c_api_file& file, const char* group, const char* element,
                                 const std::string& from, const std::string& to) {
    // Each cell holds 36 slots of width 16; only cells where a slot matched are written back.
    for (int cell = 1; cell <= file.cells(group); ++cell) {
      std::vector<std::string> keys = file.texts(group, element, cell, 36, 16);
      bool found = false;
      for (std::string& key : keys) {
        if (key == from) {
          key = to;
          found = true;
        }
      }
      if (found) {
        file.put_texts(group, element, cell, keys, 16);
      }
    }
  }

  // Formats a record the way the refusal messages name it.
  static std::string at(const chain_record& record) {
    return record.key + " (NUMCOLUMNS, cell " + std::to_string(record.cell) + ")";
  }

  std::vector<float> pattern;
  std::string node_name;
  std::string tank_name;
  std::string pattern_key;
  std::string species_key;
};

TEST_F(TarnoModelDamagedChains, AnUndamagedChainReadsBackWhole) {
  // An empty edit still opens and closes the copy through the C API; the model must read all 450
  // values back unchanged and not count as modified.
  tarno_model model(damaged_records([](c_api_file&) {}), TARNO_BIN_DIR);
  EXPECT_EQ(model.get_node(node_name)
                .get_property("Demand pattern")
                .get_table()
                .get_float_column("Pattern factor"),
            pattern);
  EXPECT_FALSE(model.is_modified());
}

TEST_F(TarnoModelDamagedChains, ADamagedChainIsRefusedNamingTheTableAndTheRecord) {
  const std::string pattern_of = "Demand pattern of " + node_name + ": ";
  struct damage {
    const char* name;
    std::function<void(c_api_file&, const std::vector<chain_record>&)> edit;
    std::function<std::string(const std::vector<chain_record>&)> expected;
  };
  // Each expected message is built from the chain found in the same copy, since the cell numbers
  // come from the file. Three records give 300 of the 450 values. Raising the first record's total
  // to 1000 is first seen at the second record, which still holds 450.
  const damage damages[] = {
      {"the fourth record leads back to the second",
       [](c_api_file& file, const std::vector<chain_record>& chain) {
         file.put_texts("NUMCOLUMNS", "Column_key_next", chain[3].cell, {chain[1].key}, 8);
       },
       [&](const std::vector<chain_record>& chain) {
         return pattern_of + "table storage record " + at(chain[3]) + " leads back to record " +
                chain[1].key + ", earlier in its chain";
       }},
      {"the first record's total differs from the others'",
       [](c_api_file& file, const std::vector<chain_record>& chain) {
         file.put_int("NUMCOLUMNS", "Column_size", chain[0].cell, 1000);
       },
       [&](const std::vector<chain_record>& chain) {
         return pattern_of + "table storage record " + at(chain[1]) +
                " holds a total of 450 values where the first record of its chain, " +
                chain[0].key + ", holds 1000";
       }},
      {"a later record's total differs",
       [](c_api_file& file, const std::vector<chain_record>& chain) {
         file.put_int("NUMCOLUMNS", "Column_size", chain[4].cell, 250);
       },
       [&](const std::vector<chain_record>& chain) {
         return pattern_of + "table storage record " + at(chain[4]) +
                " holds a total of 250 values where the first record of its chain, " +
                chain[0].key + ", holds 450";
       }},
      {"the chain ends after its third record",
       [](c_api_file& file, const std::vector<chain_record>& chain) {
         file.put_texts("NUMCOLUMNS", "Column_key_next", chain[2].cell, {"Unrefrnc"}, 8);
       },
       [&](const std::vector<chain_record>& chain) {
         return pattern_of + "the chain of table storage record " + chain[0].key +
                " ends at record " + at(chain[2]) + " with 300 of its 450 values";
       }},
      {"a next key names a record of CHARCOLUMNS",
       [&](c_api_file& file, const std::vector<chain_record>& chain) {
         file.put_texts("NUMCOLUMNS", "Column_key_next", chain[1].cell, {species_key}, 8);
       },
       [&](const std::vector<chain_record>&) {
         return pattern_of + "table storage record " + species_key +
                " lies in CHARCOLUMNS, cell 1, not in NUMCOLUMNS";
       }},
      {"the node's key names a record of CHARCOLUMNS (an S key where an N key belongs)",
       [&](c_api_file& file, const std::vector<chain_record>&) {
         replace_stored_key(file, "H_NODES", "Spec_chrval_nis", pattern_key, species_key);
       },
       [&](const std::vector<chain_record>&) {
         return pattern_of + "table storage record " + species_key +
                " lies in CHARCOLUMNS, cell 1, not in NUMCOLUMNS";
       }},
      {"the tank's key names a record of NUMCOLUMNS (an N key where an S key belongs)",
       [&](c_api_file& file, const std::vector<chain_record>&) {
         replace_stored_key(file, "H_COM_SPEC_VAL", "Spec_chrval_his", species_key, pattern_key);
         replace_stored_key(file, "H_OPE_SPEC_VAL", "Spec_chrval_his", species_key, pattern_key);
       },
       [&](const std::vector<chain_record>& chain) {
         return "Species names of " + tank_name + ": table storage record " + pattern_key +
                " lies in NUMCOLUMNS, cell " + std::to_string(chain[0].cell) +
                ", not in CHARCOLUMNS";
       }},
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::vector<chain_record> chain;
    const std::string copy = damaged_records([&](c_api_file& file) {
      chain = pattern_chain(file);
      // Edits run only on a five-record chain, since they index up to chain[4]; the ASSERT below
      // reports a shorter chain.
      if (chain.size() == 5) {
        d.edit(file, chain);
      }
    });
    ASSERT_EQ(chain.size(), 5U);
    // A second refusal with the same message and an unchanged file size show that refusing a case
    // writes nothing to it.
    const auto before = fs::file_size(copy);
    expect_refused(copy, d.expected(chain));
    // Refused again, and the file is left as it was.
    expect_refused(copy, d.expected(chain));
    EXPECT_EQ(fs::file_size(copy), before);
  }
}

}  // namespace
