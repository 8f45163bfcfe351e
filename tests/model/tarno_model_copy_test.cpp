/*
 * Tests copy_all_from_model, which copies every item of one case into another. SetUp builds a
 * small network in a second case, and the tests copy that case into the fixture's case. They check
 * counts, names, placement, rewired nodes and signal lines, table keys and the source left as it
 * was. They also cover a case copied into itself and a species limit that refuses the copy before
 * anything changes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tarno_model_edit_test_support.h"

namespace {

using edit_test::message_of;

// A small network in a second case: two pipes on a node, a valve steered
// by a controller, a sensor measuring a pipe and feeding the controller, a
// sensor on the node, and a pipe with a profile table.
class TarnoModelCopy : public edit_test::edit_case {
 public:
  // The base setup runs first, since everything below uses the cases it provides.
  void SetUp() override {
    edit_case::SetUp();
    source = other_case();
    tarno_component& pipe1 = source->add_component("Pipe", {0.0F, 100.0F}, "1");
    tarno_component& pipe2 = source->add_component("Pipe", {10.0F, 120.0F}, "2");
    tarno_component& valve = source->add_component("Control valve", {20.0F, 100.0F}, "V");
    tarno_component& controller = source->add_component("PID controller", {20.0F, 90.0F}, "C");
    tarno_component& sensor = source->add_component("Sensor", {0.0F, 90.0F}, "1");
    tarno_component& node_sensor = source->add_component("Sensor", {5.0F, 90.0F}, "2");
    pipe1.get_property("Length").set_scalar(75.0F);
    source->connect(pipe1, 2, pipe2, 1);
    source->connect(pipe2, 2, valve, 1);
    source->connect(controller, 1, valve, 3);
    source->connect(pipe1, 1, sensor, 1);
    source->connect(sensor, 1, controller, 1);
    source->connect(node_sensor, 1, pipe1.get_connected_node(2));
  }

  std::unique_ptr<tarno_model> source;
};

TEST_F(TarnoModelCopy, SmallNetworkIntoAnEmptyCase) {
  model->copy_all_from_model(*source);
  EXPECT_EQ(model->get_all_components().size(), 6U);
  EXPECT_EQ(model->get_all_nodes().size(), 2U);
  EXPECT_EQ(model->get_all_signal_lines().size(), 3U);

  // Names are free here, so the component copies keep them; node copies
  // carry "_1".
  tarno_component& pipe1 = model->get_component("P 1");
  tarno_component& pipe2 = model->get_component("P 2");
  tarno_component& valve = model->get_component("CV V");
  tarno_component& controller = model->get_component("PID C");
  tarno_component& sensor = model->get_component("SE 1");
  tarno_component& node_sensor = model->get_component("SE 2");
  // An empty target shifts every copy by −10 in y, so pipe 1 moves from 100 to 90.
  EXPECT_EQ(pipe1.get_position(), (std::vector<float>{0.0F, 90.0F}));
  EXPECT_EQ(pipe1.get_property("Length").get_scalar_float(), 75.0F);
  EXPECT_TRUE(pipe1.is_new());

  // The joint is reached from the copied pipe, so these checks show that the copies are wired to
  // each other and not to the source's nodes.
  tarno_node& joint = pipe1.get_connected_node(2);
  EXPECT_EQ(&pipe2.get_connected_node(1), &joint);
  EXPECT_EQ(&node_sensor.get_connected_node(1), &joint);
  EXPECT_EQ(&valve.get_connected_node(1), &pipe2.get_connected_node(2));
  // Components keep free names, but the node copy still gets "_1" after its source name.
  EXPECT_EQ(joint.get_complete_name_spec(),
            source->get_component("P 1").get_connected_node(2).get_complete_name_spec() + "_1");

  // With false the test reads the line that leaves the point (the valve is its input component);
  // with true, the line that arrives (pipe 1 is its output component).
  const tarno_sig_line& steering = *controller.get_connected_sigline(1, false).front();
  EXPECT_EQ(steering.get_input_component(), &valve);
  EXPECT_EQ(steering.get_signal_line_type(), "position");
  const tarno_sig_line& measuring = *sensor.get_connected_sigline(1, true).front();
  EXPECT_EQ(measuring.get_output_component(), &pipe1);
  EXPECT_EQ(measuring.get_signal_line_type(), "sensor");
  EXPECT_EQ(sensor.get_connected_sigline(1, false).front()->get_input_component(), &controller);

  // Every copied item is this case's; the source is unchanged.
  for (tarno_component* component : model->get_all_components()) {
    // Each node a copy points to must be the very object this case holds under that key, so no
    // pointer reaches back into the source case.
    for (const auto& [point, node] : component->get_node_records()) {
      EXPECT_TRUE(peer->nodes().contains(node->get_key_as_string()));
      EXPECT_EQ(&peer->nodes().at(node->get_key_as_string()), node);
    }
  }
  EXPECT_EQ(source->get_all_components().size(), 6U);
  EXPECT_EQ(source->get_all_signal_lines().size(), 3U);
}

TEST_F(TarnoModelCopy, PlacedTenBelowTheLowestComponent) {
  // The lowest y in the target is 50, so the shift is 50 − 10 = 40.
  model->add_component("Pipe", {0.0F, 50.0F}, "low");
  model->add_component("Pipe", {0.0F, 70.0F}, "high");
  model->copy_all_from_model(*source);
  // The source's pipe 1 lies at y = 100, now 100 + 50 - 10.
  EXPECT_EQ(model->get_component("P 1").get_position(), (std::vector<float>{0.0F, 140.0F}));
}

// The source table gets an explicit storage key before the copy; every column of the copy then
// reports the key compared below, and the table counts as modified.
TEST_F(TarnoModelCopy, TablesLoseTheirStorageKeys) {
  tarno_component& pipe = source->get_component("P 2");
  tarno_table& profile = pipe.get_property("Profile").get_table();
  profile.set_keys("N0000099");
  model->copy_all_from_model(*source);
  tarno_table& copied = model->get_component("P 2").get_property("Profile").get_table();
  for (const std::string& column : copied.get_descriptions()) {
    EXPECT_EQ(copied.get_key(column), "Unrefrnc") << column;
  }
  EXPECT_TRUE(copied.is_modified());
}

// Doubling to 12 components and 6 lines shows that copies made during the copy are not copied
// again; the copies take "_0" because the names are taken, and they share one copied joint.
TEST_F(TarnoModelCopy, IntoItselfCopiesTheNetworkOnce) {
  source->copy_all_from_model(*source);
  EXPECT_EQ(source->get_all_components().size(), 12U);
  EXPECT_EQ(source->get_all_signal_lines().size(), 6U);
  EXPECT_EQ(&source->get_component("P 1_0").get_connected_node(2),
            &source->get_component("P 2_0").get_connected_node(1));
}

// A limit of zero with a multi species tank in the source must throw before any component or node
// is added.
TEST_F(TarnoModelCopy, TooManySpeciesAreRefusedBeforeAnythingIsCopied) {
  source->add_component("Multi species supplier tank", {0.0F, 0.0F});
  peer->max_species() = 0;
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->copy_all_from_model(*source); }),
            "Number of different species is greater than the maximum which is 0");
  EXPECT_TRUE(model->get_all_components().empty());
  EXPECT_TRUE(model->get_all_nodes().empty());
}

}  // namespace
