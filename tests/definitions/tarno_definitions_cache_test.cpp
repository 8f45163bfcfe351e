// What the database caches and what it reads again: the definitions file is
// changed under it through a second descriptor (one image per process).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"
#include "file_access/vobex_file.h"

namespace {

namespace fs = std::filesystem;

// The directory name carries the process id so parallel test processes do not share a copy, and
// the edits below reach only this copy, never the file in TARNO_BIN_DIR. The copied directory
// takes effect only if this is the process's first load.
TEST(DefinitionsCacheTest, PhysicalAndNodeMapsAreKeptControlMapsRebuilt) {
  const fs::path dir =
      fs::temp_directory_path() / ("tarno_definitions_cache_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(TARNO_BIN_DIR) + "tarnodef.dat", dir / "tarnodef.dat");
  tarno_definitions& db = tarno_definitions::get_instance();
  db.load(dir.string());
  // The directory is given without a trailing '/' and comes back with one.
  ASSERT_EQ(db.get_directory(), dir.string() + "/");

  // These reads happen before the edits, so the results below can be compared with what the
  // database already returned.
  ASSERT_EQ(db.get_spec_map("PIPE").count("Geometry input"), 1u);
  ASSERT_EQ(db.get_spec_map("HNODE").count("Elevation"), 1u);
  ASSERT_EQ(db.get_spec_map("SENSOR").count("Quantity"), 1u);
  ASSERT_EQ(db.get_ctrl_input_type("CTRLVLV"), "position");

  // A second handle on the same file, opened with 'u', writes behind the loaded database's back.
  vobex_file editor((dir / "tarnodef.dat").string());
  editor.open('u');
  editor.write_string_elements("PIPE_HIS", "Spec_descr", 1, 1, 1, 30, {"Changed"});
  editor.write_string_elements("HNODE_NOD", "Spec_descr", 1, 1, 1, 30, {"Changed"});
  editor.write_string_elements("SENSOR_CTR", "Spec_descr", 1, 1, 1, 30, {"Changed"});
  editor.write_string_elements("CTRLVLV_GEN", "Ctrl_input_type", 1, 1, 1, 8, {"changed"});
  editor.write_string_elements("PIPE_GEN", "Type_name", 1, 1, 1, 48, {"Changed pipe"});

  EXPECT_EQ(db.get_spec_map("PIPE").count("Geometry input"), 1u);
  EXPECT_EQ(db.get_spec_map("PIPE").count("Changed"), 0u);
  EXPECT_EQ(db.get_spec_map("HNODE").count("Elevation"), 1u);
  EXPECT_EQ(db.get_ctrl_input_type("CTRLVLV"), "position");
  // The SENSOR map is built again from the file, so the overwritten first description replaces
  // "Quantity", while the PIPE and HNODE maps above keep their loaded content.
  EXPECT_EQ(db.get_spec_map("SENSOR").count("Changed"), 1u);
  EXPECT_EQ(db.get_cis_specs("SENSOR").count("Quantity"), 0u);
  // Class data are read on every call; the loaded type-name map is not.
  EXPECT_EQ(db.get_phys_type_name("PIPE"), "Changed pipe");
  // Key lookup still finds "Pipe" although the file now names the class "Changed pipe".
  EXPECT_EQ(db.get_key_of_type("Pipe"), "PIPE");

  editor.close();
  fs::remove_all(dir);
}

}  // namespace
