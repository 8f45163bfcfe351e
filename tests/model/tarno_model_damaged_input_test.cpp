// Checksum-valid case files with odd values: a stored table key that the
// storage records lack answers with the group, element and cell that name it,
// not with a bare lookup failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

class TarnoModelDamagedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    tarno_model model(path, TARNO_BIN_DIR);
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
    const std::string copy = dir.path() + "damaged" + std::to_string(++copies) + ".tri";
    fs::copy_file(path, copy);
    vobex_file file(copy);
    file.open('u');
    edit(file);
    file.close();
    return copy;
  }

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
    file.write_int_elements("NUMCOLUMNS", "Column_size", 1, 1, 1, {250});
    file.write_string_elements("NUMCOLUMNS", "Column_key_next", 1, 1, 1, 8, {"N9999998"});
  });
  expect_refused(copy,
                 "NUMCOLUMNS/Column_key_next, cell 1 names table storage N9999998 that the case "
                 "file lacks");
}

}  // namespace
