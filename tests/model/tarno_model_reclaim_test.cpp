// A closed model coming back to its case: every reopen (a save, a run, the
// upgrade, reload_output) takes the case again, and only while the path still
// names the file the model last read or wrote; a case another model holds or
// saved meanwhile is refused, and stays refused until the case is read again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_access/vobex_exception.h"
#include "model/case_file_io.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string replaced = "was replaced on disk since it was read";
const std::string held = "Case is open in another TarnoModel object: ";

// The element holding each group's own keys.
const std::map<std::string, std::string> key_elements = {{"H_NODES", "H_node_key"},
                                                         {"H_COMPONENTS", "H_comp_key"},
                                                         {"H_OPE_SPEC_VAL", "Spec_oper_key"},
                                                         {"H_COM_SPEC_VAL", "Spec_comm_key"},
                                                         {"C_COMPONENTS", "C_comp_key"},
                                                         {"SIGNAL_LINES", "Sig_line_key"},
                                                         {"TABLES", "Table_key"},
                                                         {"NUMCOLUMNS", "Column_key"},
                                                         {"CHARCOLUMNS", "Column_key"}};

// Every key of every group of the case file in one cell only, read through
// the file library apart from any model.
void expect_keys_in_one_cell(const std::string& path, const std::string& step) {
  SCOPED_TRACE(step);
  vobex_file file(path);
  file.open('r');
  for (const auto& [group, element] : key_elements) {
    std::vector<std::string> keys =
        case_io::read_texts(file, group, element, case_io::cell_count(file, group));
    std::erase_if(keys, [](const std::string& key) { return key == "Free" || key.empty(); });
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << group;
  }
  file.close();
}

// The keys of the physical components the file holds, deleted ones left out.
std::vector<std::string> component_keys(const std::string& path) {
  vobex_file file(path);
  file.open('r');
  std::vector<std::string> keys = case_io::read_texts(file, "H_COMPONENTS", "H_comp_key",
                                                      case_io::cell_count(file, "H_COMPONENTS"));
  file.close();
  std::erase(keys, std::string("Free"));
  return keys;
}

// Nodes a pipe and a valve that the steady program runs; saved.
std::unique_ptr<tarno_model> runnable_case(const std::string& path) {
  auto model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  tarno_node& a = model->add_node("Hydraulic node", {0, 0});
  tarno_node& b = model->add_node("Hydraulic node", {100, 0});
  tarno_node& c = model->add_node("Hydraulic node", {200, 0});
  tarno_component& pipe = model->add_component("Pipe", {50, 0}, "1");
  model->connect(pipe, 1, a);
  model->connect(pipe, 2, b);
  pipe.get_property("Length").set_scalar(100.0F);
  pipe.get_property("Inner diameter").set_scalar(0.5F);
  tarno_component& valve = model->add_component("Check valve", {150, 0}, "1");
  model->connect(valve, 1, b);
  model->connect(valve, 2, c);
  a.set_comment("first");
  model->save_model_input();
  return model;
}

std::string first_comment(tarno_model& model) {
  for (tarno_node* node : model.get_all_nodes()) {
    if (!node->get_comment().empty()) {
      return node->get_comment();
    }
  }
  return "";
}

class TarnoModelReclaim : public ::testing::Test {
 protected:
  // A saves and closes; B opens, adds a pipe, sets the comment, saves, closes.
  void save_b_over_closed_a() {
    a = runnable_case(path);
    a->close();
    tarno_model b(path, TARNO_BIN_DIR);
    b_pipe = b.add_component("Pipe", {300, 0}, "B").get_key_as_string();
    for (tarno_node* node : b.get_all_nodes()) {
      if (node->get_comment() == "first") {
        node->set_comment("by B");
      }
    }
    b.save_model_input();
    b.close();
    expect_keys_in_one_cell(path, "B saved");
  }

  // What B saved is on disk, with every key in one cell.
  void expect_b_stands(const std::string& step) {
    expect_keys_in_one_cell(path, step);
    SCOPED_TRACE(step);
    const std::vector<std::string> keys = component_keys(path);
    EXPECT_EQ(keys.size(), 3U);
    EXPECT_NE(std::find(keys.begin(), keys.end(), b_pipe), keys.end());
    tarno_model reopened(path, TARNO_BIN_DIR);
    EXPECT_EQ(first_comment(reopened), "by B");
    EXPECT_TRUE(reopened.component_exists("P B"));
  }

  temp_case_dir dir;
  std::string path = dir.path() + "net.tri";
  std::unique_ptr<tarno_model> a;
  std::string b_pipe;
};

// A closed model's save wrote its items against the file another model had
// saved since: its new pipe took the key of the other's, whose pipe was lost.
// Every reopen is refused, on every retry, and writes nothing.
TEST_F(TarnoModelReclaim, EveryReopenOfAClosedModelOverAnotherSaveIsRefusedUntilRead) {
  save_b_over_closed_a();
  a->add_node("Hydraulic node", {0, 50});
  a->add_component("Pipe", {0, 60}, "A");
  const std::vector<std::pair<std::string, std::function<void()>>> reopens = {
      {"save", [&] { a->save_model_input(); }},
      {"save again", [&] { a->save_model_input(); }},
      {"steady run", [&] { a->run_steady(); }},
      {"transient run",
       [&] {
         a->switch_to_transient_mode();
         a->run_unsteady();
       }},
      {"upgrade", [&] { a->upgrade_model(); }},
      {"save once more", [&] { a->save_model_input(); }}};
  for (const auto& [label, reopen] : reopens) {
    const std::string error = failure_of(reopen);
    EXPECT_NE(error.find(replaced), std::string::npos) << label << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << label << ": " << error;
    EXPECT_FALSE(fs::exists(dir.path() + "net.tro")) << label;
    expect_b_stands(label);
  }
  // Read again, the case is B's, and a save keeps B's pipe.
  a->initialize(path);
  EXPECT_EQ(first_comment(*a), "by B");
  a->add_component("Pipe", {0, 60}, "A");
  a->save_model_input();
  expect_keys_in_one_cell(path, "after initialize");
  const std::vector<std::string> keys = component_keys(path);
  EXPECT_EQ(keys.size(), 4U);
  EXPECT_NE(std::find(keys.begin(), keys.end(), b_pipe), keys.end());
}

// reload_input re-reads the case too: the values B saved come in and the
// next save goes through.
TEST_F(TarnoModelReclaim, ReloadInputLiftsTheRefusal) {
  save_b_over_closed_a();
  for (tarno_node* node : a->get_all_nodes()) {
    if (node->get_comment() == "first") {
      node->set_comment("by A");
    }
  }
  EXPECT_NE(failure_of([&] { a->save_model_input(); }).find(replaced), std::string::npos);
  a->reload_input();
  EXPECT_EQ(first_comment(*a), "by B");
  a->get_component("P 1").set_comment("pipe by A");
  a->save_model_input();
  expect_keys_in_one_cell(path, "after reload");
  a->close();
  tarno_model reopened(path, TARNO_BIN_DIR);
  EXPECT_EQ(reopened.get_component("P 1").get_comment(), "pipe by A");
  EXPECT_EQ(reopened.get_all_components().size(), 3U);
}

// A pipe A made before B's save took the key B's pipe was stored under:
// reload_input gives A's pipe, never saved, a key beyond those B stored,
// keeping it new, rather than hold two items of one key; the save then
// stores both pipes.
TEST_F(TarnoModelReclaim, ANewItemWhoseKeyAnotherSaveStoredTakesAnotherKeyAtReloadInput) {
  a = runnable_case(path);
  a->close();
  // The stored counter is one ahead of A's: A's second new item meets B's.
  a->add_node("Hydraulic node", {0, 50});
  tarno_component& a_pipe = a->add_component("Pipe", {0, 60}, "A");
  tarno_model b(path, TARNO_BIN_DIR);
  b_pipe = b.add_component("Pipe", {300, 0}, "B").get_key_as_string();
  b.save_model_input();
  b.close();
  ASSERT_EQ(a_pipe.get_key_as_string(), b_pipe);
  a->reload_input();
  EXPECT_EQ(&a->get_component("P A"), &a_pipe);
  EXPECT_TRUE(a_pipe.is_new());
  EXPECT_NE(a_pipe.get_key_as_string(), b_pipe);
  EXPECT_EQ(a->get_component("P B").get_key_as_string(), b_pipe);
  a->save_model_input();
  expect_keys_in_one_cell(path, "saved");
  const std::vector<std::string> keys = component_keys(path);
  EXPECT_EQ(keys.size(), 4U);
  EXPECT_NE(std::find(keys.begin(), keys.end(), b_pipe), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), a_pipe.get_key_as_string()), keys.end());
}

// A file whose stored counter is below its items' keys (another writer's):
// those items are stored, and a deleted one is freed as ever.
TEST_F(TarnoModelReclaim, AnItemKeyedBeyondTheStoredCounterIsFreedWhenDeleted) {
  runnable_case(path);
  {
    vobex_file file(path);
    file.open('u');
    case_io::write_int(file, "CASE_INFORMATION", "Next_seq_nr", 1, 1);
    file.close();
  }
  {
    tarno_model m(path, TARNO_BIN_DIR);
    m.delete_component(m.get_component("P 1"));
    m.save_model_input();
  }
  expect_keys_in_one_cell(path, "deleted");
  tarno_model reopened(path, TARNO_BIN_DIR);
  EXPECT_FALSE(reopened.component_exists("P 1"));
  EXPECT_EQ(component_keys(path).size(), 1U);
}

// A closed model's run ran a case that another model held, whose next save
// was then refused. Every reopen of the closed model is refused instead.
TEST_F(TarnoModelReclaim, AClosedModelDoesNotReopenACaseAnotherModelHolds) {
  a = runnable_case(path);
  a->run_steady();
  a->close();
  tarno_model b(path, TARNO_BIN_DIR);
  const std::vector<std::pair<std::string, std::function<void()>>> reopens = {
      {"steady run", [&] { a->run_steady(); }},
      {"save", [&] { a->save_model_input(); }},
      {"reload_output", [&] { a->reload_output(); }},
      {"upgrade", [&] { a->upgrade_model(); }}};
  for (const auto& [label, reopen] : reopens) {
    EXPECT_EQ(failure_of(reopen), held + path) << label;
    EXPECT_TRUE(fs::exists(dir.path() + "net.tro")) << label;
  }
  b.add_component("Pipe", {300, 0}, "B");
  b.save_model_input();
  b.close();
  expect_keys_in_one_cell(path, "B saved");
  EXPECT_NE(failure_of([&] { a->run_steady(); }).find(replaced), std::string::npos);
}

// What the model's own program writes into the case (its unsteady status)
// is the model's: a closed model runs, closes, runs and saves again. And
// reload_output after close opens the output again, as at an open, holding
// the case again until the next close.
TEST_F(TarnoModelReclaim, AClosedModelTakesItsOwnRunsWritesAndReloadsItsOutput) {
  a = runnable_case(path);
  a->close();
  a->run_steady();
  a->close();
  a->run_steady();
  const std::vector<float> times = a->get_time_steps();
  a->close();
  a->reload_output();
  EXPECT_EQ(a->get_time_steps(), times);
  EXPECT_FALSE(a->get_component("P 1").get_property("Head").get_series(0).empty());
  EXPECT_EQ(failure_of([&] { tarno_model b(path, TARNO_BIN_DIR); }), held + path);
  a->close();
  a->get_component("P 1").set_comment("after the runs");
  a->save_model_input();
  a->close();
  expect_keys_in_one_cell(path, "saved after runs");
  tarno_model reopened(path, TARNO_BIN_DIR);
  EXPECT_EQ(reopened.get_component("P 1").get_comment(), "after the runs");
}

}  // namespace
