/*
 * Tests how tarno_model finds components, nodes, signal lines and properties, lists them, filters
 * them by keyword, checks name clashes, counts time steps and detects changed global variables.
 * The fixture fills the model's maps directly through the test peer. Each item goes into its keyed
 * map first, then its complete name goes into the matching name index, which points at the stored
 * element. The index is keyed by the name at insertion, so a later rename through the item leaves
 * it stale, and several tests rely on that. Every test starts from a fresh copy of the template
 * case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "tarno_model_test_support.h"

namespace {

// A case of two pipes, a valve, a controller, two nodes and a signal line,
// put straight into the model's maps as the case reader would.
class TarnoModelLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    // The peer reaches the model's private maps, so it is made after the model; being declared
    // later, it is also destroyed first.
    model = std::make_unique<tarno_model>(dir.copy_template("net.tri"), TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
    add_physical(1, "PIPE", "1", "PIPE");
    add_physical(2, "PIPE", "2", "PIPE");
    add_physical(3, "CTRLVLV", "3", "VALVE");
    // The reference comes from the element the map holds, so the name index below points at that
    // element and not at the temporary passed to emplace.
    tarno_component& controller =
        peer->ctrl_comps()
            .emplace("C0000004", tarno_component(4, "PIDCTRL", "PIDCTRL", "PID", "4",
                                                 tarno_type::control, "CTR", "controller"))
            .first->second;
    // The controller's complete name, "PID 4" as the lookups expect, is indexed only in the
    // control-component index.
    peer->ctrl_comp_names().emplace(controller.get_complete_name_spec(), &controller);
    add_node(5, "5");
    add_node(6, "6");
    tarno_sig_line& line =
        peer->sig_lines().emplace("S0000007", tarno_sig_line(7, "7")).first->second;
    peer->sig_line_names().emplace(line.get_complete_name_spec(), &line);
    // Components 1 and 3, node 5 and the controller carry "main"; the keyword tests show which of
    // these each query reports.
    component("H0000001").add_keyword("main");
    component("H0000003").add_keyword("main");
    peer->nodes().at("N0000005").add_keyword("main");
    peer->ctrl_comps().at("C0000004").add_keyword("main");
  }

  void add_physical(int key, const std::string& sort_key, const std::string& name,
                    const std::string& type) {
    // Prefix and digits give seven-digit keys only for one-digit numbers such as 1 to "H0000001";
    // 12 would give "H00000012".
    const std::string key_text = "H000000" + std::to_string(key);
    // The sort key doubles as class and type name; the prefix "P" and the name give complete names
    // such as "P 1".
    auto [it, added] = peer->phys_comps().emplace(
        key_text,
        tarno_component(key, sort_key, sort_key, "P", name, tarno_type::physical, type, sort_key));
    peer->phys_comp_names().emplace(it->second.get_complete_name_spec(), &it->second);
  }

  void add_node(int key, const std::string& name) {
    const std::string key_text = "N000000" + std::to_string(key);
    auto [it, added] =
        peer->nodes().emplace(key_text, tarno_node(key, "HNODE", "HNODE", "N", name, "node"));
    peer->node_names().emplace(it->second.get_complete_name_spec(), &it->second);
  }

  // at throws std::out_of_range for a key the map lacks.
  tarno_component& component(const std::string& key) { return peer->phys_comps().at(key); }

  // operator[] creates the variable when absent and otherwise overwrites it. As
  // GlobVarModifiedSeesValuesAndTables shows, set_scalar also marks it modified.
  tarno_property& variable(const std::string& description, float value) {
    tarno_property& property = peer->glob_vars()[description];
    property.set_scalar(value);
    return property;
  }

  // Sorting makes the comparisons independent of the order in which the model lists names.
  static std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  temp_case_dir dir;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

// Any other exception type passes through and fails the test; the marker text makes "no throw"
// compare unequal to every expected message.
std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "(no invalid_argument)";
}

// get_component tries the name index and then scans items by their current name. "P renamed" is
// found only by the scan, and the stale "P 2" entry still resolves. The error message joins the
// name and the text with no space.
TEST_F(TarnoModelLookups, ComponentByIndexThenByScan) {
  EXPECT_EQ(&model->get_component("P 1"), &component("H0000001"));
  EXPECT_EQ(&model->get_component("PID 4"), &peer->ctrl_comps().at("C0000004"));
  // A rename through the item itself: the index still has the old name.
  component("H0000002").set_name("renamed");
  EXPECT_EQ(&model->get_component("P renamed"), &component("H0000002"));
  EXPECT_EQ(&model->get_component("P 2"), &component("H0000002"));
  EXPECT_EQ(message_of([&] { model->get_component("P 9"); }),
            "P 9does not exist in TarnoModel object");
}

// get_node uses only the index, so a renamed node is not found under its new name. Signal lines
// and properties each fail with their own message form.
TEST_F(TarnoModelLookups, NodeOnlyByIndexAndTheOtherTexts) {
  EXPECT_EQ(&model->get_node("N 5"), &peer->nodes().at("N0000005"));
  peer->nodes().at("N0000006").set_name("renamed");
  EXPECT_EQ(message_of([&] { model->get_node("N renamed"); }),
            "N renameddoes not exist in TarnoModel object");
  const std::string line = peer->sig_lines().at("S0000007").get_complete_name_spec();
  EXPECT_EQ(&model->get_signal_line(line), &peer->sig_lines().at("S0000007"));
  EXPECT_EQ(message_of([&] { model->get_signal_line("S 9"); }), "S 9 not found");
  EXPECT_EQ(message_of([&] { model->get_property("Nothing"); }),
            "Nothing does not exist in TarnoModel object");
}

// get_property looks in both the global variables and the mode options. switch_control writes 1 or
// 0 into "Control", and switch_cavitation throws when "Cavitation" is absent.
TEST_F(TarnoModelLookups, PropertiesOfBothKinds) {
  tarno_property& step = variable("Time step", 0.1F);
  peer->mode_options()["Transient mode"].set_scalar(1.0F);
  peer->mode_options()["Control"].set_scalar(0.0F);
  EXPECT_EQ(&model->get_property("Time step"), &step);
  EXPECT_EQ(&model->get_property("Transient mode"), &peer->mode_options().at("Transient mode"));
  EXPECT_TRUE(model->has_property("Time step"));
  EXPECT_TRUE(model->has_property("Transient mode"));
  EXPECT_FALSE(model->has_property("Nothing"));

  model->switch_control(true);
  EXPECT_EQ(peer->mode_options().at("Control").get_scalar_float(), 1.0F);
  model->switch_control(false);
  EXPECT_EQ(peer->mode_options().at("Control").get_scalar_float(), 0.0F);
  // A case that lacks the flag.
  peer->mode_options().erase("Cavitation");
  EXPECT_THROW(model->switch_cavitation(true), std::invalid_argument);
}

// Lookup by name covers physical and control components but not nodes. Lookup by object compares
// only the key: "stranger" has key 3 and a foreign name, yet it is found.
TEST_F(TarnoModelLookups, MembershipByNameAndByKey) {
  EXPECT_TRUE(model->component_exists("P 1"));
  EXPECT_TRUE(model->component_exists("PID 4"));
  EXPECT_FALSE(model->component_exists("N 5"));
  // Only the key counts: another object carrying a case key is present.
  tarno_component stranger(3, "PIPE", "PIPE", "P", "x", tarno_type::physical, "PIPE", "PIPE");
  EXPECT_TRUE(model->component_exists(stranger));
  tarno_component absent(9, "PIPE", "PIPE", "P", "x", tarno_type::physical, "PIPE", "PIPE");
  EXPECT_FALSE(model->component_exists(absent));
  EXPECT_TRUE(model->node_exists(peer->nodes().at("N0000005")));
  EXPECT_FALSE(model->node_exists(tarno_node(9, "HNODE", "HNODE", "N", "9", "node")));
  EXPECT_TRUE(model->sig_line_exists(tarno_sig_line(7, "other")));
  EXPECT_FALSE(model->sig_line_exists(tarno_sig_line(8, "7")));
}

// Components, nodes and signal lines are listed once each; pipes are the components whose type
// text is "PIPE", so the valve is left out.
TEST_F(TarnoModelLookups, ListsAndKeywordQueries) {
  EXPECT_EQ(sorted(model->get_all_components_str()),
            (std::vector<std::string>{"P 1", "P 2", "P 3", "PID 4"}));
  // Physical components come first.
  EXPECT_EQ(model->get_all_components().back(), &peer->ctrl_comps().at("C0000004"));
  EXPECT_EQ(sorted(model->get_all_nodes_str()), (std::vector<std::string>{"N 5", "N 6"}));
  EXPECT_EQ(model->get_all_signal_lines().size(), 1U);
  EXPECT_EQ(model->get_all_pipes().size(), 2U);
  // The type text is compared exactly.
  component("H0000002").set_physcomp_type("Pipe");
  EXPECT_EQ(model->get_all_pipes(), (std::vector<tarno_component*>{&component("H0000001")}));

  // Keyword queries match exactly and case-sensitively, and over physical components only: the
  // controller also has "main" but is absent, and "mai" and "Main" match nothing.
  EXPECT_EQ(sorted(model->get_components_name_with_keyword("main")),
            (std::vector<std::string>{"P 1", "P 3"}));
  EXPECT_EQ(model->get_components_with_keyword("main").size(), 2U);
  EXPECT_EQ(model->get_node_names_with_keyword("main"), (std::vector<std::string>{"N 5"}));
  EXPECT_EQ(model->get_nodes_with_keyword("mai").size(), 0U);
  EXPECT_EQ(model->get_components_with_keyword("Main").size(), 0U);
}

// check_name returns true on a clash. An own key exempts the controller and the signal line from
// clashing with themselves, but not the physical component "P 1" or the node "N 5". A name held
// under another key clashes, and an unused name never clashes.
TEST_F(TarnoModelLookups, CheckNameExemptsTheOwnKeyOnlyWhereItScans) {
  const std::string line = peer->sig_lines().at("S0000007").get_complete_name_spec();
  struct name_case {
    std::string name;
    std::string own_key;
    bool clashes;
  };
  const name_case cases[] = {
      {"P 1", "H0000001", true},
      {"P 1", "", true},
      {"PID 4", "C0000004", false},
      {"PID 4", "H0000001", true},
      {"N 5", "N0000005", true},
      {line, "S0000007", false},
      {line, "", true},
      {"P 9", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(peer->check_name(c.name, c.own_key), c.clashes) << c.name << " / " << c.own_key;
  }
  // With no own key given, any existing name clashes, including node and signal-line names.
  EXPECT_TRUE(peer->check_name("N 6"));
  EXPECT_TRUE(peer->check_name(line));
  EXPECT_FALSE(peer->check_name("P 9"));
}

// The count is (simulation time / time step) / output increment + 1. For example, 10 / 0.1 = 100
// steps; at increment 1 that gives 101, and at increment 5 it gives 100 / 5 + 1 = 21. A zero
// simulation time gives just the single starting step.
TEST_F(TarnoModelLookups, NumberOfTimeSteps) {
  struct steps_case {
    float simulation, step, increment;
    int steps;
  };
  const steps_case cases[] = {
      {10.0F, 0.1F, 1.0F, 101}, {10.0F, 0.1F, 5.0F, 21}, {0.0F, 0.5F, 1.0F, 1}};
  for (const auto& c : cases) {
    variable("Simulation time", c.simulation);
    variable("Time step", c.step);
    variable("Output increment", c.increment);
    EXPECT_EQ(model->get_num_time_steps(), c.steps) << c.simulation << " " << c.increment;
  }
}

// Zero divisors are refused with the variable named. A quotient that is not a finite count in
// range is refused with "Simulation time / Time step" in the message: 1e30 / 1e-6 = 1e36, NaN,
// infinity, or a huge negative value. Messages are matched by substring.
TEST_F(TarnoModelLookups, NumberOfTimeStepsRefusesWhatIsNoCount) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct refused {
    float simulation, step, increment;
    std::string named;
  };
  const refused cases[] = {{10.0F, 0.0F, 1.0F, "Time step is 0"},
                           {10.0F, 0.1F, 0.0F, "Output increment is 0"},
                           {1.0e30F, 1.0e-6F, 1.0F, "Simulation time / Time step"},
                           {nan, 0.1F, 1.0F, "Simulation time / Time step"},
                           {inf, 0.1F, 1.0F, "Simulation time / Time step"},
                           {-1.0e30F, 1.0F, 1.0F, "Simulation time / Time step"}};
  for (const auto& c : cases) {
    variable("Simulation time", c.simulation);
    variable("Time step", c.step);
    variable("Output increment", c.increment);
    try {
      model->get_num_time_steps();
      // Reached only if nothing was thrown; ADD_FAILURE records the case label and lets the loop
      // continue.
      ADD_FAILURE() << c.named;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

// The lookup that fails still leaves an "Output increment" entry behind in the global variables.
TEST_F(TarnoModelLookups, NumberOfTimeStepsAddsAMissingVariable) {
  variable("Simulation time", 10.0F);
  variable("Time step", 0.1F);
  peer->glob_vars().erase("Output increment");
  EXPECT_THROW(model->get_num_time_steps(), std::runtime_error);
  EXPECT_TRUE(peer->glob_vars().contains("Output increment"));
}

// glob_var_modified is true when any variable's modified flag is set. For a table, defining a
// column does not count but filling it with values does. Each flag is cleared before the next
// check.
TEST_F(TarnoModelLookups, GlobVarModifiedSeesValuesAndTables) {
  EXPECT_FALSE(peer->glob_var_modified());
  variable("Time step", 0.1F).set_modified(false);
  EXPECT_FALSE(peer->glob_var_modified());
  variable("Time step", 0.2F);
  EXPECT_TRUE(peer->glob_var_modified());
  peer->glob_vars().at("Time step").set_modified(false);

  tarno_property& table = peer->glob_vars()["Temp.dep. properties"];
  table.set_property_spec_inp_fld('N');
  table.get_table().add_column("Temperature", "temperature", "Unrefrnc", 'N', 1, 0, "", 'r');
  EXPECT_FALSE(peer->glob_var_modified());
  table.get_table().set_float_column("Temperature", {1.0F});
  EXPECT_TRUE(peer->glob_var_modified());
}

}  // namespace
