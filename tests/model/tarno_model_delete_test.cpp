/*
 * Tests that deleting components, nodes and signal lines from a tarno_model clears them from the
 * model's name maps, key lists, free-number lists and counters, and from the connection records of
 * the items that remain. Each TarnoModelDelete test starts from the small network built in SetUp
 * and usually ends with expect_records_in_case, which checks that no back-reference still leads to
 * a removed item. TarnoModelRemoval puts a removal_recorder on the same network and checks which
 * item names and property descriptions each removal path reports, including refused edits and
 * reinitialization. The peer object gives read access to the model's internal tables.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tarno_model_edit_test_support.h"

namespace {

using edit_test::message_of;

// Two nodes joined by pipe P 2 (pipes P 1 and P 3 on the outer ends), a
// valve V on the second node steered by controller C, a sensor measuring
// pipe P 1 and feeding the controller, and a sensor on the first node.
class TarnoModelDelete : public edit_test::edit_case {
 public:
  // The base SetUp must run first, because it makes the fresh model and peer that every
  // add_component and connect here uses. The dynamic_cast to a reference throws std::bad_cast if
  // connect returns another kind of item, so a wrong fixture fails at once.
  void SetUp() override {
    edit_case::SetUp();
    pipe1 = &model->add_component("Pipe", {0.0F, 0.0F}, "1");
    pipe2 = &model->add_component("Pipe", {10.0F, 0.0F}, "2");
    pipe3 = &model->add_component("Pipe", {20.0F, 0.0F}, "3");
    valve = &model->add_component("Control valve", {30.0F, 0.0F}, "V");
    controller = &model->add_component("PID controller", {30.0F, 10.0F}, "C");
    sensor = &model->add_component("Sensor", {0.0F, 10.0F}, "1");
    node_sensor = &model->add_component("Sensor", {0.0F, 10.0F}, "2");
    left = &dynamic_cast<tarno_node&>(model->connect(*pipe1, 2, *pipe2, 1));
    right = &dynamic_cast<tarno_node&>(model->connect(*pipe2, 2, *pipe3, 1));
    model->connect(*pipe3, 2, *valve, 1);
    steering = &dynamic_cast<tarno_sig_line&>(model->connect(*controller, 1, *valve, 3));
    measuring = &dynamic_cast<tarno_sig_line&>(model->connect(*pipe1, 1, *sensor, 1));
    feeding = &dynamic_cast<tarno_sig_line&>(model->connect(*sensor, 1, *controller, 1));
    // This connect form attaches the sensor to an existing node, so left lists pipe1, pipe2 and
    // node_sensor.
    model->connect(*node_sensor, 1, *left);
  }

  // Every record of every item leads to an item of the case.
  void expect_records_in_case() {
    // The search compares addresses only and never dereferences the item. A pointer left behind to
    // a deleted item therefore fails the check instead of being read.
    auto in_case = [&](const tarno_item* item) {
      for (tarno_component* component : model->get_all_components())
        if (component == item)
          return true;
      for (tarno_node* node : model->get_all_nodes())
        if (node == item)
          return true;
      for (tarno_sig_line* line : model->get_all_signal_lines())
        if (line == item)
          return true;
      return false;
    };
    for (tarno_component* component : model->get_all_components()) {
      for (const auto& [point, node] : component->get_node_records()) {
        EXPECT_TRUE(in_case(node)) << component->get_complete_name_spec();
      }
      // Both the input side (true) and the output side (false) of each component are walked.
      for (bool input_side : {true, false}) {
        for (const auto& [point, line] : component->get_sigline_records(input_side)) {
          EXPECT_TRUE(in_case(line)) << component->get_complete_name_spec();
        }
      }
    }
    for (tarno_node* node : model->get_all_nodes()) {
      for (tarno_component* component : node->get_connected_components()) {
        EXPECT_TRUE(in_case(component)) << node->get_complete_name_spec();
      }
    }
    for (tarno_sig_line* line : model->get_all_signal_lines()) {
      EXPECT_TRUE(in_case(line->get_input_component()));
      EXPECT_TRUE(in_case(line->get_output_component()));
    }
    for (const auto& [name, component] : peer->phys_comp_names()) {
      EXPECT_TRUE(in_case(component)) << name;
    }
    for (const auto& [name, node] : peer->node_names()) {
      EXPECT_TRUE(in_case(node)) << name;
    }
    // The key list and the line table must match in size, so no stale key stays behind after a
    // line is removed.
    EXPECT_EQ(peer->sig_line_keys().size(), peer->sig_lines().size());
  }

  tarno_component* pipe1 = nullptr;
  tarno_component* pipe2 = nullptr;
  tarno_component* pipe3 = nullptr;
  tarno_component* valve = nullptr;
  tarno_component* controller = nullptr;
  tarno_component* sensor = nullptr;
  tarno_component* node_sensor = nullptr;
  tarno_node* left = nullptr;
  tarno_node* right = nullptr;
  tarno_sig_line* steering = nullptr;
  tarno_sig_line* measuring = nullptr;
  tarno_sig_line* feeding = nullptr;
};

TEST_F(TarnoModelDelete, PipeBetweenTwoNodesLeavesBoth) {
  const int key = pipe2->get_key();
  // pipe1, pipe2, pipe3 and the valve are the four physical components, so one deletion leaves 3.
  // pipe2's key is the only number freed.
  model->delete_component(*pipe2);
  EXPECT_EQ(left->get_connected_components(), (std::vector<tarno_component*>{pipe1, node_sensor}));
  EXPECT_EQ(right->get_connected_components(), std::vector<tarno_component*>{pipe3});
  EXPECT_EQ(peer->free_phys_numbers(), std::vector<int>{key});
  EXPECT_EQ(peer->num_phys_comps(), 3);
  EXPECT_EQ(peer->phys_comp_names().count("P 2"), 0U);
  // The exact exception text of get_component for a missing name is checked.
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->get_component("P 2"); }),
            "P 2does not exist in TarnoModel object");
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, SteeredValveTakesItsLineAlong) {
  const int line_key = steering->get_key();
  // The steering line goes with the valve. This frees the controller's output 1 and puts the
  // line's key into free_line_numbers, and the three lines become two. The controller itself
  // stays, so no control number is freed.
  model->delete_component(*valve);
  EXPECT_FALSE(controller->is_sigline_connected(1, false));
  EXPECT_EQ(peer->free_line_numbers(), std::vector<int>{line_key});
  EXPECT_EQ(peer->sig_lines().size(), 2U);
  EXPECT_EQ(right->get_connected_components(), (std::vector<tarno_component*>{pipe2, pipe3}));
  EXPECT_EQ(peer->free_ctrl_numbers(), std::vector<int>{});
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, MeasuredPipeTakesTheSensorLineAlong) {
  // The measuring line goes with pipe1, while the sensor stays a control component with its input
  // side empty.
  model->delete_component(*pipe1);
  EXPECT_TRUE(peer->ctrl_comps().contains(sensor->get_key_as_string()));
  EXPECT_FALSE(sensor->is_sigline_connected(1, true));
  // The sensor still feeds the controller.
  EXPECT_TRUE(sensor->is_sigline_connected(1, false));
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, ControllerTakesEveryLineAndMarksTheOtherEnds) {
  // Clearing every flag first means is_modified afterwards can only come from the deletion marking
  // the far ends.
  for (tarno_component* component : model->get_all_components()) {
    component->reset_modified();
  }
  // The controller holds feeding as input and steering as output. Both go, which leaves measuring
  // alone out of three lines and drops the control components from 3 to 2.
  model->delete_component(*controller);
  EXPECT_EQ(peer->sig_lines().size(), 1U);  // the measuring line stays
  EXPECT_TRUE(valve->is_modified());
  EXPECT_TRUE(sensor->is_modified());
  EXPECT_FALSE(valve->is_sigline_connected(3, true));
  EXPECT_EQ(peer->num_ctrl_comps(), 2);
  EXPECT_EQ(peer->sig_line_keys(), std::vector<std::string>{measuring->get_key_as_string()});
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, OneOfTwoLinesFromAnOutputChannel) {
  // The adder gives sensor output 1 a second line, so deleting feeding must remove just that one
  // entry from the channel's list.
  tarno_component& adder = model->add_component("Signal adder", {0.0F, 0.0F});
  auto& second = dynamic_cast<tarno_sig_line&>(model->connect(*sensor, 1, adder, 1));
  // num_sig_lines is compared with its own earlier value, not with the size of the line table.
  const int lines = peer->num_sig_lines();
  model->delete_sig_line(*feeding);
  EXPECT_EQ(sensor->get_connected_sigline(1, false), std::vector<tarno_sig_line*>{&second});
  EXPECT_FALSE(controller->is_sigline_connected(1, true));
  // Deleting a line leaves the count of lines as it was.
  EXPECT_EQ(peer->num_sig_lines(), lines);
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, RenamedPipeIsGoneUnderBothNames) {
  // After the rename, lookups under the old name and the new name must both throw. The name map
  // drops from 4 entries to 3, so exactly one entry was removed.
  pipe3->set_name("renamed");
  model->delete_component(*pipe3);
  EXPECT_NE(message_of<std::invalid_argument>([&] { model->get_component("P 3"); }),
            "<no exception>");
  EXPECT_NE(message_of<std::invalid_argument>([&] { model->get_component("P renamed"); }),
            "<no exception>");
  EXPECT_EQ(peer->phys_comp_names().size(), 3U);
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, SensorOnANodeLeavesTheNodeList) {
  model->delete_component(*node_sensor);
  // The remaining components keep their original order in the node's list.
  EXPECT_EQ(left->get_connected_components(), (std::vector<tarno_component*>{pipe1, pipe2}));
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, NodeLetsItsComponentsGoAndKeepsTheCount) {
  const int key = left->get_key();
  const std::string name = left->get_complete_name_spec();
  // Deleting a node frees both pipe points and node_sensor's node record, and releases the node's
  // name and key number. num_nodes is then expected to be 3.
  model->delete_node(*left);
  EXPECT_FALSE(pipe1->is_node_connected(2));
  EXPECT_FALSE(pipe2->is_node_connected(1));
  EXPECT_TRUE(node_sensor->get_node_records().empty());
  EXPECT_EQ(peer->free_node_numbers(), std::vector<int>{key});
  EXPECT_EQ(peer->node_names().count(name), 0U);
  EXPECT_EQ(peer->num_nodes(), 3);
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, SpeciesTankLowersTheSpeciesCount) {
  tarno_component& tank = add("Multi species supplier tank");
  add("Multi species supplier tank");
  // With two tanks, deleting one lowers the species count from 2 to 1.
  model->delete_component(tank);
  EXPECT_EQ(model->get_number_of_species(), 1);
}

TEST_F(TarnoModelDelete, ItemsOfNoKeyOfTheCaseAreRefused) {
  auto other = other_case();
  tarno_component& component = other->add_component("Pipe", {0.0F, 0.0F}, "far");
  // Keys 500, 501 and 502 belong to no item of this case, so each delete must be refused.
  component.set_comp_key(500);
  tarno_node& node = other->add_node("Hydraulic node", {0.0F, 0.0F});
  node.set_comp_key(501);
  // A free-standing line with key 502 and name "far" that no model holds.
  tarno_sig_line line(502, "far");
  const std::size_t components = peer->phys_comps().size();

  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->delete_component(component); }),
            "P far does not exist in Tarno model");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->delete_node(node); }),
            node.get_complete_name_spec() + " does not exist in Tarno model");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->delete_sig_line(line); }),
            "Signal far does not exist in Tarno model");
  // A refused delete must leave the tables and every free-number list untouched.
  EXPECT_EQ(peer->phys_comps().size(), components);
  EXPECT_TRUE(peer->free_phys_numbers().empty());
  EXPECT_TRUE(peer->free_node_numbers().empty());
  EXPECT_TRUE(peer->free_line_numbers().empty());
}

TEST_F(TarnoModelDelete, ItemOfAnotherCaseWithACaseKeyDeletesTheCaseItem) {
  auto other = other_case();
  tarno_component& stranger = other->add_component("Pipe", {0.0F, 0.0F});
  // Deletion finds the item by key, so a component of another case that carries pipe2's key
  // removes pipe2 here. The other case keeps its own component.
  stranger.set_comp_key(pipe2->get_key());
  model->delete_component(stranger);
  EXPECT_FALSE(peer->phys_comps().contains("H0000002"));
  EXPECT_EQ(other->get_all_components().size(), 1U);
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, AddAndDeleteRoundTripLeavesTheCaseConsistent) {
  const std::size_t names = peer->phys_comp_names().size();
  const std::size_t node_names = peer->node_names().size();
  tarno_component& tank = model->add_component("Multi species supplier tank", {0, 0}, "feed");
  // Copying the tank adds a second species, which is checked on the next lines.
  tarno_component& copy = model->add_component(&tank, {1.0F, 1.0F});
  tarno_node& node = model->add_node("Hydraulic node", {0.0F, 0.0F});
  model->connect(copy, 1, node);
  EXPECT_EQ(model->get_number_of_species(), 2);
  const std::vector<int> numbers{tank.get_key(), copy.get_key()};

  model->delete_component(tank);
  model->delete_component(copy);
  model->delete_node(node);
  EXPECT_EQ(peer->phys_comp_names().size(), names);
  EXPECT_EQ(peer->node_names().size(), node_names);
  // Freed numbers are listed in deletion order: the tank first, then the copy.
  EXPECT_EQ(peer->free_phys_numbers(), numbers);
  EXPECT_EQ(peer->free_node_numbers().size(), 1U);
  EXPECT_EQ(model->get_number_of_species(), 0);
  EXPECT_EQ(peer->num_phys_comps(), static_cast<int>(peer->phys_comps().size()));
  expect_records_in_case();
}

TEST_F(TarnoModelDelete, DeletingEverythingLeavesAnEmptyCase) {
  // Deleting every component removes all three signal lines, which leaves 3 freed line numbers.
  // The nodes are deleted afterwards.
  for (tarno_component* component : model->get_all_components()) {
    model->delete_component(*component);
  }
  for (tarno_node* node : model->get_all_nodes()) {
    model->delete_node(*node);
  }
  EXPECT_TRUE(peer->sig_lines().empty());
  EXPECT_TRUE(peer->sig_line_keys().empty());
  EXPECT_TRUE(peer->phys_comp_names().empty());
  EXPECT_TRUE(peer->node_names().empty());
  EXPECT_EQ(peer->free_line_numbers().size(), 3U);
  EXPECT_EQ(peer->num_phys_comps(), 0);
  EXPECT_EQ(peer->num_ctrl_comps(), 0);
}

// Removal notification: what each removal path reports, heard while the item
// is still whole (its name readable).
class removal_recorder : public tarno_model::removal_listener {
 public:
  // Copies the name at call time, which works because the item is reported while it is still
  // whole. Both callbacks are noexcept, so recording must not throw.
  void item_removed(tarno_item& item) noexcept override {
    items.push_back(item.get_complete_name_spec());
  }
  void property_removed(tarno_property& property) noexcept override {
    properties.push_back(property.get_description());
  }
  // Works on a sorted copy, because the order of several reports from one edit is not checked.
  std::vector<std::string> sorted_items() const {
    std::vector<std::string> names = items;
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> items;
  std::vector<std::string> properties;
};

class TarnoModelRemoval : public TarnoModelDelete {
 public:
  void SetUp() override {
    TarnoModelDelete::SetUp();
    model->set_removal_listener(&recorder);
  }
  // The recorder is a member of this derived fixture, so it is destroyed before the model in the
  // base. Detaching the listener here keeps the model from holding a pointer to a destroyed
  // recorder.
  void TearDown() override { model->set_removal_listener(nullptr); }

  // Names are read before each edit, because the item may be gone afterwards.
  std::string name_of(const tarno_item* item) { return item->get_complete_name_spec(); }

  removal_recorder recorder;
};

TEST_F(TarnoModelRemoval, DeletesReportTheItemAndTheLinesTheyTakeAlong) {
  // Sorted so the comparison does not depend on whether the line or the valve is reported first.
  std::vector<std::string> valve_and_line = {name_of(steering), name_of(valve)};
  std::sort(valve_and_line.begin(), valve_and_line.end());
  model->delete_component(*valve);
  EXPECT_EQ(recorder.sorted_items(), valve_and_line);

  recorder.items.clear();
  const std::string line = name_of(feeding);
  model->delete_sig_line(*feeding);
  EXPECT_EQ(recorder.items, std::vector<std::string>{line});

  recorder.items.clear();
  const std::string node = name_of(right);
  model->delete_node(*right);
  EXPECT_EQ(recorder.items, std::vector<std::string>{node});
  EXPECT_TRUE(recorder.properties.empty());
}

TEST_F(TarnoModelRemoval, MergeAndDisconnectReportWhatLeaves) {
  tarno_node& spare = model->add_node("Hydraulic node", {5.0F, 5.0F});
  const std::string merged = name_of(&spare);
  // Merging spare into left reports only spare, the node that leaves.
  model->merge_nodes(*left, spare);
  EXPECT_EQ(recorder.items, std::vector<std::string>{merged});

  recorder.items.clear();
  const std::string line = name_of(feeding);
  // Disconnecting controller input 1 removes feeding, so that line is what gets reported.
  model->disconnect(*controller, 1, true);
  EXPECT_EQ(recorder.items, std::vector<std::string>{line});

  recorder.items.clear();
  // A hydraulic point leaving its node deletes nothing.
  model->disconnect(*pipe2, 1);
  EXPECT_TRUE(recorder.items.empty());
}

TEST_F(TarnoModelRemoval, RefusedEditsReportNothing) {
  auto other = other_case();
  tarno_component& stranger = other->add_component("Pipe", {0.0F, 0.0F}, "stranger");
  stranger.set_comp_key(999999);
  // Key 999999 matches no item, and a node merged with itself is refused. Neither call may report
  // anything.
  EXPECT_THROW(model->delete_component(stranger), std::invalid_argument);
  EXPECT_THROW(model->merge_nodes(*left, *left), std::invalid_argument);
  EXPECT_TRUE(recorder.items.empty());
}

TEST_F(TarnoModelRemoval, InitializeAndNewCaseReportEveryItemAndCaseWideProperty) {
  // Saving first lets initialize reload the same network from the file. Every loaded item and
  // every case-wide variable and mode option is reported as it is dropped.
  model->save_model_input();
  const std::size_t item_count = peer->phys_comps().size() + peer->ctrl_comps().size() +
                                 peer->nodes().size() + peer->sig_lines().size();
  const std::size_t property_count = peer->glob_vars().size() + peer->mode_options().size();
  model->initialize(model->get_case_path());
  EXPECT_EQ(recorder.items.size(), item_count);
  EXPECT_EQ(recorder.properties.size(), property_count);

  recorder.items.clear();
  recorder.properties.clear();
  // A new case drops the same items again, plus more properties than before.
  model->new_tarno_case(dir.path() + "fresh.tri");
  EXPECT_EQ(recorder.items.size(), item_count);
  // The template's modes are dropped too when the defaults replace them.
  EXPECT_GT(recorder.properties.size(), property_count);
}

}  // namespace
