// The life of the process-wide database before, during and after its one
// load. One test: the instance is shared by the whole process.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <vobex/vobex.h>

#include "definitions/tarno_definitions.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() /
                       ("tarno_definitions_load_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(DefinitionsLoadTest, LoadsOnceAndOnlyWhenComplete) {
  tarno_definitions& db = tarno_definitions::get_instance();
  EXPECT_EQ(&db, &tarno_definitions::get_instance());

  // Before any load: nothing is known, and class data are refused.
  EXPECT_EQ(db.get_directory(), "./tarnodef.dat");
  EXPECT_FALSE(db.is_phys_comp("PIPE"));
  EXPECT_FALSE(db.is_ctrl_comp("SENSOR"));
  EXPECT_FALSE(db.is_node("HNODE"));
  EXPECT_EQ(db.get_key_of_type("Pipe"), "");
  EXPECT_THROW(db.get_spec_map("PIPE"), std::invalid_argument);
  EXPECT_THROW(db.get_phys_type_name("PIPE"), vobex_exception);
  EXPECT_THROW(db.get_possible_node_type(), vobex_exception);

  // A directory without the file.
  const fs::path empty = fresh_dir("empty");
  EXPECT_THROW(db.load(empty.string()), vobex_exception);
  EXPECT_EQ(db.get_directory(), empty.string() + "/");
  EXPECT_FALSE(db.is_phys_comp("PIPE"));

  // A file without the catalogue groups: the load fails part-way, closes the
  // file and stays unloaded.
  const fs::path broken = fresh_dir("broken");
  int fd = 0;
  ASSERT_EQ(vobex_create(&fd, (broken / "tarnodef.dat").c_str()), 0);
  ASSERT_EQ(vobex_close(&fd), 0);
  EXPECT_THROW(db.load(broken.string() + "/"), vobex_exception);
  EXPECT_EQ(db.get_directory(), broken.string() + "/");
  EXPECT_THROW(db.get_phys_type_name("PIPE"), vobex_exception);

  // The real one, named without the trailing '/': a later load starts again.
  std::string bin = TARNO_BIN_DIR;
  bin.pop_back();
  db.load(bin);
  EXPECT_EQ(db.get_directory(), bin + "/");
  EXPECT_TRUE(db.is_phys_comp("PIPE"));
  EXPECT_EQ(db.get_phys_type_name("PIPE"), "Pipe");

  // A second load, of any directory, changes nothing.
  db.load(empty.string());
  EXPECT_EQ(db.get_directory(), bin + "/");
  EXPECT_EQ(db.get_key_of_type("Sensor"), "SENSOR");

  fs::remove_all(empty);
  fs::remove_all(broken);
}

}  // namespace
