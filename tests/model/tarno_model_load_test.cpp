// Loading a case: what the readers make of cells they cannot use as they
// stand (missing ends, unknown node keys, missing records, damaged keys) and
// of items in memory that have no cell yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "model/case_file_io.h"
#include "tarno_model_test_support.h"

namespace {

// Each test starts from a model for net.tri in its own temporary directory.
class TarnoModelLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  // Saves the model, closes it and lets edit change the file directly.
  void save_and_edit(const std::function<void(vobex_file&)>& edit) {
    model->save_model_input();
    model.reset();
    vobex_file file(path);
    file.open('u');
    edit(file);
    file.close();
  }

  std::unique_ptr<tarno_model> reopen() {
    return std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
};

TEST_F(TarnoModelLoad, ALineWhoseReceiverIsGoneIsDroppedAndFreedAtTheNextSave) {
  tarno_component& pipe = model->add_component("Pipe", {0, 0});
  tarno_component& sensor = model->add_component("Sensor", {1, 0});
  tarno_component& pid = model->add_component("PID controller", {2, 0});
  model->connect(pipe, 1, sensor, 1);
  model->connect(sensor, 1, pid, 1);
  const std::string sensor_key = sensor.get_key_as_string();
  model->save_model_input();
  // The PID controller's component cell is marked "Free", so the sensor-to-PID line loses its
  // receiver.
  const int cell = pid.get_comp_num() + 1;
  save_and_edit([&](vobex_file& file) {
    case_io::write_text(file, "C_COMPONENTS", "C_comp_key", cell, "Free");
  });

  std::unique_ptr<tarno_model> opened = reopen();
  tarno_model_test_peer peer(*opened);
  ASSERT_EQ(peer.sig_lines().size(), 1U) << "only the sensor line is left";
  // One of two lines is read back, yet the count stays 2, so line numbering does not shift.
  EXPECT_EQ(peer.num_sig_lines(), 2) << "a dropped line still counts";
  tarno_component& read_sensor = peer.ctrl_comps().at(sensor_key);
  // Only one of the sensor's two line ends stays connected.
  EXPECT_FALSE(read_sensor.is_sigline_connected(1, false));
  EXPECT_TRUE(read_sensor.is_sigline_connected(1, true));
  // The dropped line's number goes to the free list, and its key is rebuilt as "S" plus that
  // number.
  ASSERT_EQ(peer.free_line_numbers().size(), 1U);
  const std::string dropped =
      "S" + tarno_model::format_sequence_number(peer.free_line_numbers()[0]);

  // After the save, exactly one key cell reads "Free" and none holds the dropped line's key.
  opened->save_model_input();
  vobex_file& file = peer.input_file();
  const auto keys = case_io::read_texts(file, "SIGNAL_LINES", "Sig_line_key",
                                        case_io::cell_count(file, "SIGNAL_LINES"));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "Free"), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), dropped), 0);
}

TEST_F(TarnoModelLoad, NodeKeysThatNameNoNodeConnectNothing) {
  tarno_component& pipe = model->add_component("Pipe", {0, 0});
  tarno_component& other = model->add_component("Pipe", {1, 0});
  model->connect(pipe, 2, other, 1);
  const std::string key = pipe.get_key_as_string();
  model->save_model_input();
  const int stored = pipe.get_comp_num();
  save_and_edit([&](vobex_file& file) {
    // An unknown node key, a blank and two "Unrefrnc" entries; neither end of the pipe is
    // connected after reading.
    case_io::write_texts(file, "H_COMPONENTS", "H_node_keys", stored,
                         {"N9999999", "", "Unrefrnc", "Unrefrnc"});
  });
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_model_test_peer peer(*opened);
  tarno_component& read = peer.phys_comps().at(key);
  EXPECT_FALSE(read.is_node_connected(1));
  EXPECT_FALSE(read.is_node_connected(2));
  // The unknown key must not create a node, so only the node read from the file remains.
  EXPECT_EQ(peer.nodes().size(), 1U) << "no empty node made under the unknown key";
}

TEST_F(TarnoModelLoad, DamagedCellsAreRefusedWithAClearError) {
  struct damage {
    const char* what;
    const char* group;
    const char* element;
    std::string value;
    std::string message;
  };
  const std::vector<damage> cases = {
      {"missing record", "H_COMPONENTS", "Spec_oper_key", "O9999999",
       "Specification record O9999999"},
      {"key without digits", "H_COMPONENTS", "H_comp_key", "Hxyz", "Invalid item key"},
      {"blank key", "H_NODES", "H_node_key", "", "Invalid item key"},
  };
  model->add_component("Pipe", {0, 0});
  model->add_node("Hydraulic node", {0, 0});
  model->save_model_input();
  model.reset();
  // Each damage is applied to a fresh copy, so one damaged cell never masks another; the check
  // matches the message as a substring.
  for (const damage& entry : cases) {
    SCOPED_TRACE(entry.what);
    temp_case_dir other;
    const std::string copy = other.path() + "net.tri";
    std::filesystem::copy_file(path, copy);
    {
      vobex_file file(copy);
      file.open('u');
      // Cell 1 of the group is the pipe or node saved above.
      case_io::write_text(file, entry.group, entry.element, 1, entry.value);
      file.close();
    }
    try {
      tarno_model opened(copy, TARNO_BIN_DIR);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(entry.message), std::string::npos) << error.what();
    }
  }
}

TEST_F(TarnoModelLoad, TheTwentyFirstSpeciesTankIsRefused) {
  // All 21 pipes get the same class sort key; loading must refuse them with the exact message
  // giving the maximum of 20.
  for (int i = 0; i < 21; ++i) {
    model->add_component("Pipe", {float(i), 0});
  }
  save_and_edit([&](vobex_file& file) {
    for (int cell = 1; cell <= 21; ++cell) {
      case_io::write_text(file, "H_COMPONENTS", "Class_sort_key", cell, "TNK1_MS2");
    }
  });
  try {
    tarno_model opened(path, TARNO_BIN_DIR);
    FAIL() << "loaded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "Number of different species is greater than the maximum which is 20");
  }
}

TEST_F(TarnoModelLoad, APipeWithoutComputedElementsTakesTheStoredCount) {
  tarno_component& pipe = model->add_component("Pipe", {0, 0});
  const std::string key = pipe.get_key_as_string();
  model->save_model_input();
  const int cell = pipe.get_comp_num();
  save_and_edit(
      [&](vobex_file& file) { case_io::write_int(file, "H_COMPONENTS", "N_elements", cell, 7); });
  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(tarno_model_test_peer(*opened).phys_comps().at(key).get_num_elements(), 7);
}

TEST_F(TarnoModelLoad, AReloadKeepsItemsWithoutACellAsTheyAre) {
  model->add_component("Pipe", {0, 0});
  model->save_model_input();
  // Added after the save, this node has no cell yet, so the reload keeps its 9.0.
  tarno_node& node = model->add_node("Hydraulic node", {1, 1});
  node.get_property("Elevation").set_scalar(9.0F);
  model->reload_input();
  EXPECT_EQ(node.get_property("Elevation").get_scalar_float(), 9.0F) << "not read from cell 1";

  // Made since the last save, they have no cell to be read from.
  tarno_component& added = model->add_component("Pipe", {2, 2});
  added.get_property("Length").set_scalar(7.0F);
  tarno_component& control = model->add_component("PID controller", {3, 3});
  // Items made since the last save keep their values, stay new and stay in the model.
  model->reload_input();
  EXPECT_EQ(added.get_property("Length").get_scalar_float(), 7.0F);
  EXPECT_TRUE(added.is_new());
  EXPECT_TRUE(control.is_new());
  EXPECT_TRUE(model->component_exists(control));
}

}  // namespace
