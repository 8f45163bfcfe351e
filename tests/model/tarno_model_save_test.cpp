// Saving the case input: cells of new and deleted items, the counter, the
// count attributes, the companion files, the version record and a save that
// fails part-way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "model/case_file_io.h"
#include "tarno_model_test_support.h"

namespace {

// Reads the text of an element in every cell of a group, taking the count of cells from the group
// itself, so cells marked "Free" are returned in place with the rest.
std::vector<std::string> texts(tarno_model& model, const char* group, const char* element) {
  vobex_file& file = tarno_model_test_peer(model).input_file();
  return case_io::read_texts(file, group, element, case_io::cell_count(file, group));
}

// Reads only the first cell of the element and returns its first value.
int int_at(tarno_model& model, const char* group, const char* element) {
  return case_io::read_cell_ints(tarno_model_test_peer(model).input_file(), group, element, 1)[0];
}

// Returns the group's N_group attribute; the tests below compare it with the number of cells a
// save leaves.
int attribute(tarno_model& model, const char* group) {
  return tarno_model_test_peer(model).input_file().get_int_attribute(group, "N_group");
}

// Creates or truncates the file to one byte, so a test can tell whether a later save removed it.
void touch(const std::string& path) {
  std::ofstream(path) << "x";
}

// Each test gets a fresh temporary directory and a model of net.tri in it, with definitions from
// the generated bin directory.
class TarnoModelSave : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  // The first model lets the case go (a case is held by one model at a
  // time) and keeps its items for comparison.
  std::unique_ptr<tarno_model> reopen() {
    model->close();
    return std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  std::string companion(const std::string& extension) const {
    // Swaps the last three characters of the case path, for example net.tri into net.tro, so it
    // expects a three-letter extension.
    return path.substr(0, path.size() - 3) + extension;
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
};

TEST_F(TarnoModelSave, DeletedItemsLeaveFreeCellsThatNewItemsTakeFirst) {
  std::vector<tarno_component*> pipes;
  for (int i = 0; i < 9; ++i) {
    // Nine pipes saved together fill cells 1 to 9.
    pipes.push_back(&model->add_component("Pipe", {float(i), 0}));
  }
  model->save_model_input();
  // Cells follow the map's order; take the components of cells 3 and 7.
  std::sort(pipes.begin(), pipes.end(), [](tarno_component* x, tarno_component* y) {
    return x->get_comp_num() < y->get_comp_num();
  });
  // The key is kept so the reopen can check that no component with it comes back.
  const std::string third = pipes[2]->get_key_as_string();
  model->delete_component(*pipes[2]);
  model->delete_component(*pipes[6]);
  model->save_model_input();
  std::vector<std::string> keys = texts(*model, "H_COMPONENTS", "H_comp_key");
  ASSERT_EQ(keys.size(), 9U);
  // Deleted components keep their cell as "Free" instead of shifting later cells up, so keys[2]
  // and keys[6] are cells 3 and 7.
  EXPECT_EQ(keys[2], "Free");
  EXPECT_EQ(keys[6], "Free");

  tarno_component& a = model->add_component("Pipe", {0, 1});
  tarno_component& b = model->add_component("Pipe", {0, 2});
  tarno_component& c = model->add_component("Pipe", {0, 3});
  model->save_model_input();
  std::vector<int> cells{a.get_comp_num(), b.get_comp_num(), c.get_comp_num()};
  std::sort(cells.begin(), cells.end());
  // Two of the three new pipes fill the free cells 3 and 7, and only the third grows the group to
  // cell 10.
  EXPECT_EQ(cells, (std::vector<int>{3, 7, 10}));
  keys = texts(*model, "H_COMPONENTS", "H_comp_key");
  EXPECT_EQ(keys.size(), 10U);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "Free"), 0);
  // Every component has records of its own: two new ones per new component.
  EXPECT_EQ(case_io::cell_count(tarno_model_test_peer(*model).input_file(), "H_OPE_SPEC_VAL"), 12);
  EXPECT_EQ(attribute(*model, "H_COMPONENTS"), 10);

  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(opened->get_all_components().size(), 10U);
  EXPECT_EQ(tarno_model_test_peer(*opened).phys_comps().count(third), 0U);
}

TEST_F(TarnoModelSave, ANewNodeInAReusedCellStartsFromEmptyInputs) {
  tarno_node& old = model->add_node("Hydraulic node", {0, 0});
  // Both a scalar and a table are given values so that either could leak into a new node in the
  // same cell.
  old.get_property("Elevation").set_scalar(42.0F);
  old.get_property("Demand pattern").get_table().set_float_column("Pattern factor", {1, 2, 3});
  model->save_model_input();
  model->delete_node(old);
  model->save_model_input();
  EXPECT_EQ(texts(*model, "H_NODES", "H_node_key")[0], "Free");

  tarno_node& reused = model->add_node("Heat node", {1, 1});
  const std::string key = reused.get_key_as_string();
  model->save_model_input();
  // The index is 0-based, so the new node sits in the cell the deleted one freed.
  EXPECT_EQ(reused.get_group_index(), 0);
  EXPECT_EQ(attribute(*model, "H_NODES"), 2);
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_node& read = tarno_model_test_peer(*opened).nodes().at(key);
  EXPECT_EQ(read.get_class_sort_key(), "HEATNODE");
  EXPECT_EQ(read.get_property("Elevation").get_scalar_float(), 0.0F);
  // The reused cell's old elevation of 42 must not come back as a specified value.
  EXPECT_FALSE(read.get_property("Elevation").get_spec_status() &&
               read.get_property("Elevation").get_scalar_float() == 42.0F);
}

TEST_F(TarnoModelSave, CounterIsStoredOneAheadAndSavingTwiceStoresTheSameValue) {
  model->add_component("Pipe", {0, 0});
  // The counter is read before the save because the new component has no record keys yet.
  const int counter = tarno_model_test_peer(*model).next_seq_nr();
  model->save_model_input();
  // The new component's two record keys were drawn from the counter.
  const int after = tarno_model_test_peer(*model).next_seq_nr();
  EXPECT_EQ(after, counter + 2);
  // With after at, say, 12, the file holds 13.
  EXPECT_EQ(int_at(*model, "CASE_INFORMATION", "Next_seq_nr"), after + 1);
  model->save_model_input();
  // A save that adds nothing draws no keys, so the stored value does not move.
  EXPECT_EQ(int_at(*model, "CASE_INFORMATION", "Next_seq_nr"), after + 1);
  // A reopened model starts from the stored value, one ahead of the last key drawn.
  EXPECT_EQ(tarno_model_test_peer(*reopen()).next_seq_nr(), after + 1);
}

TEST_F(TarnoModelSave, ASaveDeletesTheOutputAndMarksTheCase) {
  touch(companion("tro"));
  model->save_model_input();
  EXPECT_FALSE(std::filesystem::exists(companion("tro")));
  // Every save writes the case marker and the engine version, and clears the modified state.
  EXPECT_EQ(texts(*model, "CASE_INFORMATION", "Case")[0], "TarnoAPI");
  EXPECT_EQ(texts(*model, "TARNO", "Tarno_version")[0], TARNO_ENGINE_VERSION_TEXT);
  EXPECT_FALSE(model->is_modified());
}

// When the companion file .trx goes: a case with nodes, new or freed items.
TEST_F(TarnoModelSave, CompanionFileGoesOnlyWithAStructuralChange) {
  touch(companion("trx"));
  model->save_model_input();
  // An empty case with nothing added or deleted keeps the file.
  EXPECT_TRUE(std::filesystem::exists(companion("trx"))) << "no node, nothing new or freed";

  tarno_component& sensor = model->add_component("Sensor", {0, 0});
  model->save_model_input();
  EXPECT_FALSE(std::filesystem::exists(companion("trx"))) << "new control component";

  touch(companion("trx"));
  model->delete_component(sensor);
  model->save_model_input();
  EXPECT_FALSE(std::filesystem::exists(companion("trx"))) << "freed control component";

  touch(companion("trx"));
  model->add_node("Hydraulic node", {0, 0});
  model->save_model_input();
  touch(companion("trx"));
  // This second save adds and frees nothing, yet the file still goes because the case holds a
  // node.
  model->save_model_input();
  EXPECT_FALSE(std::filesystem::exists(companion("trx"))) << "a case with a node";
}

TEST_F(TarnoModelSave, AnItemAddedAndDeletedBeforeASaveLeavesNoFreeCell) {
  model->add_component("Pipe", {0, 0});
  model->save_model_input();
  tarno_component& gone = model->add_component("Pipe", {1, 0});
  // The pipe is removed before any save has given it a cell.
  model->delete_component(gone);
  touch(companion("trx"));
  model->save_model_input();
  const std::vector<std::string> keys = texts(*model, "H_COMPONENTS", "H_comp_key");
  EXPECT_EQ(keys.size(), 1U);
  EXPECT_NE(keys[0], "Free");
  // The file still goes on this save, though no free cell is left and the case has no node.
  EXPECT_FALSE(std::filesystem::exists(companion("trx")));
  EXPECT_TRUE(tarno_model_test_peer(*model).free_phys_numbers().empty());
}

// A species name wider than its column stops the save; once mended, the next
// save writes everything. The setter refuses such a name, so it is put
// straight into the column, as a native caller can; the save guards the file
// all the same.
TEST_F(TarnoModelSave, ASaveThatFailsPartWayIsCompletedByTheNextSave) {
  tarno_component& pipe = model->add_component("Pipe", {0, 0});
  pipe.add_keyword("short");
  tarno_component& tank = model->add_component("Multi species supplier tank", {9, 0});
  tarno_table& species = tank.get_property("Species names").get_table();
  // Sixty-one characters, one past the width the column allows.
  species.get_table_data("Species name")->string_data = {std::string(61, 's')};
  // Without the flag the save would not write the table and would not reach the failure.
  species.set_modified(true);
  tarno_node& node = model->add_node("Hydraulic node", {5, 5});
  node.get_property("Elevation").set_scalar(7.0F);
  EXPECT_THROW(model->save_model_input(), std::runtime_error);
  EXPECT_TRUE(model->is_modified());
  // The failed save leaves the node marked new, so the next save still places it.
  EXPECT_TRUE(node.is_new());

  species.set_string_column("Species name", {"salt"});
  model->save_model_input();
  // The first attempt left no extra cell behind, so each component has exactly one cell.
  EXPECT_EQ(texts(*model, "H_COMPONENTS", "H_comp_key").size(), 2U) << "placed once only";
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_model_test_peer peer(*opened);
  EXPECT_EQ(peer.phys_comps().at(pipe.get_key_as_string()).get_keywords(),
            std::vector<std::string>{"short"});
  EXPECT_EQ(peer.nodes().at(node.get_key_as_string()).get_property("Elevation").get_scalar_float(),
            7.0F);
}

TEST_F(TarnoModelSave, ControlComponentsSavedAsNewAreFoundByAReload) {
  tarno_component& sensor = model->add_component("Sensor", {0, 0});
  tarno_component& pid = model->add_component("PID controller", {1, 0});
  model->save_model_input();
  // Control components are numbered from 0, so the two take 0 and 1 and their numbers add up to 1.
  EXPECT_EQ(sensor.get_comp_num() + pid.get_comp_num(), 1) << "cells 0 and 1, 0-based";
  pid.get_property("Gain").set_scalar(3.0F);
  model->reload_input();
  // The reload discards the unsaved gain of 3 and restores what the save stored.
  EXPECT_EQ(pid.get_property("Gain").get_scalar_float(), 1.0F) << "the stored value";
}

TEST_F(TarnoModelSave, ANodeSensorKeepsItsNodeAndSurvivesASecondReload) {
  tarno_node& node = model->add_node("Hydraulic node", {0, 0});
  tarno_component& sensor = model->add_component("Sensor", {1, 0});
  model->connect(sensor, 1, node);
  model->save_model_input();
  model->reload_input();
  model->reload_input();
  // Each reload rebinds the sensor to the node without adding it again, so the node still lists
  // one component.
  EXPECT_EQ(node.get_connected_components().size(), 1U);
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_component& read =
      tarno_model_test_peer(*opened).ctrl_comps().at(sensor.get_key_as_string());
  ASSERT_TRUE(read.is_node_connected(1));
  EXPECT_EQ(read.get_connected_node(1).get_key_as_string(), node.get_key_as_string());
  // The quantity choice read from the file matches the one on the sensor that was saved.
  EXPECT_EQ(read.get_property("Quantity").get_list(), sensor.get_property("Quantity").get_list());
}

TEST_F(TarnoModelSave, AStoredActionTableThatIsSwitchedOffStaysOff) {
  tarno_component& valve = model->add_component("Control valve", {0, 0});
  // Rows {0, 1} and {1, 0} give a Time column of 0 and 1.
  valve.get_property("Action table").get_table().set_float_data({{0, 1}, {1, 0}});
  valve.set_use_action_table(false);
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_component& read = tarno_model_test_peer(*opened).phys_comps().at(valve.get_key_as_string());
  // The switch-off is stored with the table, and the table's data survives too.
  EXPECT_FALSE(read.is_action_table_used());
  EXPECT_EQ(read.get_property("Action table").get_table().get_float_column("Time"),
            (std::vector<float>{0, 1}));
}

}  // namespace
