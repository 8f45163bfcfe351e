// Cells of deleted items: the flow model, the output layout and the test
// switches of the programs leave out exactly the cells that the case model's
// loader skips (a node whose key is "Free", a component whose key contains
// it) and list every other cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../model/tarno_model_test_support.h"
#include "file_access/vobex_file.h"
#include "flow_model/flow_case.h"
#include "model/case_file_io.h"
#include "model/tarno_model.h"
#include "tarno_output/output_writer.h"

namespace {

// Every path below is built by appending a file name, so this value must end in a separator.
const std::string bin_dir = TARNO_BIN_DIR;

// Two items of each kind, every component asking the steady program for a
// message.
std::string make_case(const temp_case_dir& dir) {
  const std::string path = dir.path() + "base.tri";
  tarno_model model(path, bin_dir);
  for (float x : {0.0F, 1.0F}) {
    // Each of the four components asks for one message, so the steady program writes one message
    // per component that is kept.
    model.add_component("Pipe", {x, 0.0F}).add_keyword("lomar:message=W");
    model.add_component("PID controller", {x, 1.0F}).add_keyword("lomar:message=W");
    model.add_node("Hydraulic node", {x, 2.0F});
  }
  model.save_model_input();
  return path;
}

template <typename Items, typename KeyOf>
int count_key(const Items& items, const std::string& key, KeyOf key_of) {
  return static_cast<int>(
      std::count_if(items.begin(), items.end(), [&](const auto& i) { return key_of(i) == key; }));
}

std::vector<std::string> message_keys(const std::string& output) {
  vobex_file file(output);
  file.open('r');
  // A run with no messages gives 0, and the read is skipped.
  const int n = file.get_maxdim_index("STEADY_MESSAGE");
  std::vector<std::string> keys(static_cast<std::size_t>(n));
  if (n > 0) {
    // Keys are read 8 characters wide.
    file.get_string_element("STEADY_MESSAGE", "Message_comp_key", 1, n, 1, 8, keys);
  }
  file.close();
  return keys;
}

struct cell_case {
  const char* group;
  const char* key_element;
  std::string key;
  bool listed;
};

// Each row rewrites the key of cell 1 of its group in a fresh copy of the case. Components are
// skipped when the key is "Free" or contains it, nodes only when it is exactly "Free", so "xFree"
// is skipped as a component but kept as a node.
TEST(FreeCells, EveryStandInSkipsTheCellsTheLoaderSkips) {
  const cell_case cases[] = {
      {"H_COMPONENTS", "H_comp_key", "Free", false},
      {"H_COMPONENTS", "H_comp_key", "xFree", false},
      {"H_COMPONENTS", "H_comp_key", "", true},
      {"C_COMPONENTS", "C_comp_key", "Free", false},
      {"C_COMPONENTS", "C_comp_key", "xFree", false},
      {"C_COMPONENTS", "C_comp_key", "", true},
      {"H_NODES", "H_node_key", "Free", false},
      {"H_NODES", "H_node_key", "xFree", true},
      {"H_NODES", "H_node_key", "", true},
  };
  temp_case_dir dir;
  const std::string base = make_case(dir);
  for (const cell_case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " \"" + c.key + "\"");
    const std::string path = dir.path() + "net.tri";
    const std::string output = dir.path() + "net.tro";
    // Overwritten on every row, so each row edits an unchanged case.
    std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
    {
      vobex_file file(path);
      file.open('u');
      case_io::write_text(file, c.group, c.key_element, 1, c.key);
      file.close();
    }
    const int expected = c.listed ? 1 : 0;
    const flow_model::flow_case flow = flow_model::flow_case::load(path, bin_dir);
    EXPECT_EQ(count_key(flow.items(), c.key, [](const flow_model::item& i) { return i.key; }),
              expected)
        << "flow model";
    // GENERAL plus six items makes seven; the 6 holds when the edited cell is skipped, and 7 when
    // it is listed.
    EXPECT_EQ(flow.items().size(), 6U + expected) << "flow model";
    const tarno_output::output_layout layout =
        tarno_output::lay_out_output(path, bin_dir + "tarnodef.dat");
    EXPECT_EQ(
        count_key(layout.items, c.key, [](const tarno_output::output_item& i) { return i.key; }),
        expected)
        << "layout";
    // The layout has no GENERAL item, so its total is one fewer than the flow model's.
    EXPECT_EQ(layout.items.size(), 5U + expected) << "layout";
    tarno_model_test_peer::run_process(bin_dir + "lomar.exe",
                                       {path, output, bin_dir, bin_dir, "net"});
    const std::vector<std::string> keys = message_keys(output);
    const bool component = std::string(c.group) != "H_NODES";
    EXPECT_EQ(count_key(keys, c.key, [](const std::string& k) { return k; }),
              component ? expected : 0)
        << "switches";
    // After a component edit, 3 messages come from the untouched components and one more if the
    // edited one is kept. After a node edit, all 4 components give messages and nodes give none.
    EXPECT_EQ(keys.size(), component ? 3U + expected : 4U) << "switches";
  }
}

}  // namespace
