/*
 * Checks how the model joins components: pipe points through nodes, control channels through
 * signal lines, and sensors through either a line or a node. The table test connects each pair of
 * the fixture's components and expects a node, a signal line or a given exception. The other tests
 * cover reused nodes and lines, matching items to the case by key, moving points between nodes,
 * channel limits, merging nodes and disconnecting. Each refusal is checked to leave no node, line
 * or record behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tarno_model_edit_test_support.h"

namespace {

using edit_test::message_of;

// Pipes, a control valve, a pump, a heat exchanger (points of another core
// quantity), a PID controller, an adder, a pump speed controller and two
// sensors, none of them connected.
class TarnoModelConnect : public edit_test::edit_case {
 public:
  // The base SetUp runs first, so the components have a model to be added to. EachKindOfConnection
  // calls this SetUp again for every table row and relies on it to start each row unconnected. A
  // pipe and a sensor can both be called "1" because their names carry different prefixes (P 1 and
  // SE 1).
  void SetUp() override {
    edit_case::SetUp();
    pipe1 = &model->add_component("Pipe", {0.0F, 0.0F}, "1");
    pipe2 = &model->add_component("Pipe", {10.0F, 4.0F}, "2");
    pipe3 = &model->add_component("Pipe", {20.0F, 0.0F}, "3");
    valve = &model->add_component("Control valve", {30.0F, 0.0F}, "V");
    pump = &model->add_component("Pump", {40.0F, 0.0F}, "U");
    exchanger = &model->add_component("Heat exchanger", {50.0F, 0.0F}, "X");
    pid = &model->add_component("PID controller", {0.0F, 20.0F}, "C");
    adder = &model->add_component("Signal adder", {10.0F, 20.0F}, "A");
    speed = &model->add_component("Pump speed controller", {20.0F, 20.0F}, "S");
    sensor = &model->add_component("Sensor", {30.0F, 20.0F}, "1");
    sensor2 = &model->add_component("Sensor", {40.0F, 20.0F}, "2");
  }

  // No node, no line, and no record at any component.
  void expect_unconnected() {
    // Checks both sides of every connection: the model's node and line lists, and the records held
    // by each component in both directions.
    EXPECT_TRUE(peer->nodes().empty());
    EXPECT_TRUE(peer->sig_lines().empty());
    EXPECT_TRUE(peer->sig_line_keys().empty());
    for (tarno_component* component : model->get_all_components()) {
      EXPECT_TRUE(component->get_node_records().empty()) << component->get_complete_name_spec();
      EXPECT_TRUE(component->get_sigline_records(true).empty());
      EXPECT_TRUE(component->get_sigline_records(false).empty());
    }
  }

  tarno_component* pipe1 = nullptr;
  tarno_component* pipe2 = nullptr;
  tarno_component* pipe3 = nullptr;
  tarno_component* valve = nullptr;
  tarno_component* pump = nullptr;
  tarno_component* exchanger = nullptr;
  tarno_component* pid = nullptr;
  tarno_component* adder = nullptr;
  tarno_component* speed = nullptr;
  tarno_component* sensor = nullptr;
  tarno_component* sensor2 = nullptr;
};

// node and line mean connect returns that kind of item; invalid and runtime name the type of
// exception connect is expected to throw.
enum class outcome { node, line, invalid, runtime };

// The component fields are pointers to fixture members, so the table can be built before SetUp
// fills them in. Each row looks them up on the current fixture.
struct connection_case {
  const char* label;
  tarno_component* TarnoModelConnect::*first;
  int first_point;
  tarno_component* TarnoModelConnect::*second;
  int second_point;
  outcome expected;
  std::string text;  // the line type, or the exception text
};

using T = TarnoModelConnect;

// The PID controller's first output channel carries position and its second carries signal, so it
// can feed the valve's control point only from channel 1 and the pump's only from channel 2. The
// component that sends comes first, so a physical component given before a controller is refused.
TEST_F(TarnoModelConnect, EachKindOfConnection) {
  const connection_case cases[] = {
      {"pipes", &T::pipe1, 2, &T::pipe2, 1, outcome::node, ""},
      {"heat points", &T::exchanger, 1, &T::exchanger, 2, outcome::invalid,
       "Cannot attach component to itself"},
      {"no point 3", &T::pipe1, 3, &T::pipe2, 1, outcome::invalid,
       "P 1 does not have connection point 3"},
      {"no point 0", &T::pipe1, 1, &T::pipe2, 0, outcome::invalid,
       "P 2 does not have connection point 0"},
      {"core quantities", &T::pipe1, 1, &T::exchanger, 1, outcome::invalid,
       "Connect points are not of the same type of P 1 and HX X"},
      {"controller to valve", &T::pid, 1, &T::valve, 3, outcome::line, "position"},
      {"controller to pump", &T::pid, 2, &T::pump, 3, outcome::line, "signal"},
      {"hydraulic point", &T::pid, 1, &T::valve, 1, outcome::invalid,
       "Control component can only be attached to control connect point of component"},
      {"control types", &T::pid, 2, &T::valve, 3, outcome::invalid,
       "Control connectionpoints are not the same type"},
      {"controllers", &T::pid, 2, &T::adder, 1, outcome::line, "signal"},
      {"channel types", &T::pid, 1, &T::adder, 1, outcome::runtime,
       "It is not possible to connect to different type of components"},
      {"output channel 0", &T::pid, 0, &T::adder, 1, outcome::invalid,
       "PID C has only 2 and not 0"},
      {"input channel 2", &T::pid, 2, &T::adder, 2, outcome::invalid, "AD A has only 1 and not 2"},
      {"sensor at a hydraulic point", &T::pipe1, 1, &T::sensor, 1, outcome::line, "sensor"},
      {"sensor at the control point", &T::pipe1, 3, &T::sensor, 1, outcome::line, "sensor"},
      {"sensor beyond the points", &T::pipe1, 4, &T::sensor, 1, outcome::invalid,
       "P 1 does not have connection point 4"},
      {"sensor at point 0", &T::pipe1, 0, &T::sensor, 1, outcome::invalid,
       "P 1 does not have connection point 0"},
      {"sensor channel 2", &T::pipe1, 1, &T::sensor, 2, outcome::invalid,
       "SE 1 has only 1 and not 2"},
      {"physical to controller", &T::pipe1, 1, &T::pid, 1, outcome::invalid,
       "Invalid components given, cannot connect"},
  };
  // SetUp runs again for every row, so one row's connection never affects the next.
  for (const connection_case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    tarno_component& first = *(this->*c.first);
    tarno_component& second = *(this->*c.second);
    switch (c.expected) {
      case outcome::node: {
        // A node joins both points, and its component list keeps the order in which connect was
        // given them.
        tarno_item& joined = model->connect(first, c.first_point, second, c.second_point);
        ASSERT_EQ(joined.get_item_type(), tarno_type::node);
        auto& node = dynamic_cast<tarno_node&>(joined);
        EXPECT_EQ(&first.get_connected_node(c.first_point), &node);
        EXPECT_EQ(&second.get_connected_node(c.second_point), &node);
        EXPECT_EQ(node.get_connected_components(),
                  (std::vector<tarno_component*>{&first, &second}));
        break;
      }
      case outcome::line: {
        // The first component is the line's sender and the second is its receiver. Each side
        // records the line on its own channel, the sender on the output side (false) and the
        // receiver on the input side (true).
        tarno_item& joined = model->connect(first, c.first_point, second, c.second_point);
        ASSERT_EQ(joined.get_item_type(), tarno_type::signal_line);
        auto& line = dynamic_cast<tarno_sig_line&>(joined);
        EXPECT_EQ(line.get_signal_line_type(), c.text);
        EXPECT_EQ(line.get_output_component(), &first);
        EXPECT_EQ(line.get_output_connection_point(), c.first_point);
        EXPECT_EQ(line.get_input_component(), &second);
        EXPECT_EQ(line.get_input_connection_point(), c.second_point);
        EXPECT_EQ(first.get_connected_sigline(c.first_point, false),
                  std::vector<tarno_sig_line*>{&line});
        EXPECT_EQ(second.get_connected_sigline(c.second_point, true),
                  std::vector<tarno_sig_line*>{&line});
        EXPECT_EQ(peer->sig_line_keys(), std::vector<std::string>{line.get_key_as_string()});
        break;
      }
      // Both kinds of refusal must leave the case as unconnected as SetUp made it.
      case outcome::invalid:
        EXPECT_EQ(message_of<std::invalid_argument>(
                      [&] { model->connect(first, c.first_point, second, c.second_point); }),
                  c.text);
        expect_unconnected();
        break;
      case outcome::runtime:
        EXPECT_EQ(message_of<std::runtime_error>(
                      [&] { model->connect(first, c.first_point, second, c.second_point); }),
                  c.text);
        expect_unconnected();
        break;
    }
  }
}

// The new node sits midway between the two components: (0,0) and (10,4) give (5,2).
TEST_F(TarnoModelConnect, NewNodeIsOfTheCoreQuantityAndMidway) {
  auto& node = dynamic_cast<tarno_node&>(model->connect(*pipe1, 2, *pipe2, 1));
  EXPECT_EQ(node.get_type_name(), "Hydraulic node");
  EXPECT_EQ(node.get_position(), (std::vector<float>{5.0F, 2.0F}));
  EXPECT_TRUE(node.is_new());
  // Joining again returns the node; a third pipe joins it without a new one.
  EXPECT_EQ(&model->connect(*pipe1, 2, *pipe2, 1), &node);
  EXPECT_EQ(&model->connect(*pipe3, 1, *pipe2, 1), &node);
  EXPECT_EQ(peer->nodes().size(), 1U);
  EXPECT_EQ(node.get_connected_components().size(), 3U);

  // Here pipe1's point 2 and valve's point 1 are already on two different nodes, so there is no
  // single node to join them through.
  model->connect(*pipe3, 2, *valve, 1);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pipe1, 2, *valve, 1); }),
            "Both components are already connected to different nodes.");
  // A component holds one node at one point at most.
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pipe1, 1, *pipe3, 1); }),
            "Node " + node.get_complete_name_spec() + " is already connected to component P 1");
  // Because the refusal came before anything was changed, pipe1's first point stays free.
  EXPECT_FALSE(pipe1->is_node_connected(1));
}

// The other case counts keys from the same start, so its second pipe has pipe2's key. connect
// looks up the case's own pipe2 by that key and leaves the stranger without records.
TEST_F(TarnoModelConnect, ItemsAreMatchedToTheCaseByKey) {
  // Another case whose items carry the keys of this one's first two pipes.
  auto other = other_case();
  tarno_component& stranger1 = other->add_component("Pipe", {0.0F, 0.0F});
  tarno_component& stranger2 = other->add_component("Pipe", {0.0F, 0.0F});
  ASSERT_EQ(stranger2.get_key_as_string(), pipe2->get_key_as_string());

  auto& node = dynamic_cast<tarno_node&>(model->connect(*pipe1, 2, stranger2, 1));
  EXPECT_EQ(node.get_connected_components(), (std::vector<tarno_component*>{pipe1, pipe2}));
  EXPECT_TRUE(stranger2.get_node_records().empty());

  // A node copy (as Python may hold one) stands for the case's node.
  tarno_node copy = node;
  // connect looks up the case's node by key from the copy, so the real node gains pipe3 while the
  // copy keeps its own list of two.
  model->connect(*pipe3, 1, copy);
  EXPECT_EQ(&pipe3->get_connected_node(1), &node);
  EXPECT_EQ(copy.get_connected_components().size(), 2U);
  EXPECT_EQ(node.get_connected_components().size(), 3U);
  EXPECT_TRUE(stranger1.get_node_records().empty());
}

// A component point can be on one node at most, a node must match the point's core quantity, only
// physical components join nodes, and a node must exist in this case by key.
TEST_F(TarnoModelConnect, ComponentToNode) {
  tarno_node& first = model->add_node("Hydraulic node", {0.0F, 0.0F});
  tarno_node& second = model->add_node("Hydraulic node", {0.0F, 0.0F});
  tarno_node& heat = model->add_node("Heat node", {0.0F, 0.0F});
  model->connect(*pipe1, 1, first);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pipe1, 2, first); }),
            "Node " + first.get_complete_name_spec() + " is already connected to component P 1");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pipe1, 2, heat); }),
            "Connect points are not of the same type of P 1 and " + heat.get_complete_name_spec());
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pid, 1, first); }),
            "Component PID C is not a physical component in this tarno model");
  auto other = other_case();
  tarno_node& foreign = other->add_node("Hydraulic node", {0.0F, 0.0F});
  // Key 999 does not exist in this case, so the lookup fails.
  foreign.set_comp_key(999);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pipe1, 2, foreign); }),
            "Node " + foreign.get_complete_name_spec() + " is not found in this tarno model");

  // Moving a point to another node: the first lets the component go.
  model->connect(*pipe1, 1, second);
  EXPECT_EQ(&pipe1->get_connected_node(1), &second);
  EXPECT_TRUE(first.get_connected_components().empty());
  EXPECT_EQ(second.get_connected_components(), std::vector<tarno_component*>{pipe1});
}

// Lines are reused only for the same sender channel, receiver and receiver channel. Any other
// combination makes a new line.
TEST_F(TarnoModelConnect, ControlLinesShareOutputsButNotFullInputs) {
  // One output channel feeds two receivers.
  auto& first = dynamic_cast<tarno_sig_line&>(model->connect(*adder, 1, *pid, 1));
  auto& second = dynamic_cast<tarno_sig_line&>(model->connect(*adder, 1, *speed, 1));
  EXPECT_NE(&first, &second);
  EXPECT_EQ(adder->get_connected_sigline(1, false).size(), 2U);
  // The same pair joined twice: the existing line.
  EXPECT_EQ(&model->connect(*adder, 1, *pid, 1), &first);
  // A line to another input channel of the same receiver is a new line.
  auto& third = dynamic_cast<tarno_sig_line&>(model->connect(*adder, 1, *pid, 2));
  EXPECT_NE(&third, &first);
  EXPECT_EQ(third.get_input_connection_point(), 2);
  // A channel that takes one line refuses a second sender.
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*sensor, 1, *pid, 1); }),
            "Connection point 1 of PID Cis already occupied by a signal line");
  // sensor2 is already the receiver of a line from pipe1 and the sender of a line to adder, so
  // joining it to pid would link two lines that are not the same.
  model->connect(*pipe1, 1, *sensor2, 1);
  model->connect(*sensor2, 1, *adder, 1);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*sensor2, 1, *pid, 1); }),
            "Both components are already connected to different signal lines.");
  // Five lines have been made: adder to pid twice, adder to speed, pipe1 to sensor2, and sensor2
  // to adder.
  EXPECT_EQ(peer->sig_lines().size(), 5U);
}

// Four senders fill the channel, and the fifth is refused with the same text used for a channel
// that takes only one line.
TEST_F(TarnoModelConnect, InputChannelTakesNoMoreThanItsMaximum) {
  // The speed controller's channel takes at most 4 lines.
  ASSERT_EQ(speed->get_max_input_channels(1), 4);
  std::vector<tarno_component*> senders;
  for (int i = 0; i < 5; ++i) {
    senders.push_back(&add("Signal adder"));
  }
  for (int i = 0; i < 4; ++i) {
    model->connect(*senders[i], 1, *speed, 1);
  }
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*senders[4], 1, *speed, 1); }),
            "Connection point 1 of SC Sis already occupied by a signal line");
  EXPECT_EQ(speed->get_connected_sigline(1, true).size(), 4U);
}

// A sensor that already measures a component refuses a second one and keeps the quantity list it
// took from the first.
TEST_F(TarnoModelConnect, RefusedSensorLineLeavesNoHalfLineAndKeepsTheList) {
  model->connect(*pipe1, 1, *sensor, 1);
  const std::vector<std::string> list = sensor->get_property("Quantity").get_list();
  ASSERT_FALSE(list.empty());
  const std::size_t lines = peer->sig_lines().size();

  EXPECT_EQ(message_of<std::runtime_error>([&] { model->connect(*exchanger, 1, *sensor, 1); }),
            "SE 1 is already connected to a component");
  EXPECT_EQ(sensor->get_property("Quantity").get_list(), list);
  // An input channel the sensor lacks: no line is made, no end recorded.
  EXPECT_NE(message_of<std::invalid_argument>([&] { model->connect(*pipe2, 1, *sensor2, 2); }),
            "<no exception>");
  EXPECT_EQ(peer->sig_lines().size(), lines);
  EXPECT_TRUE(pipe2->get_sigline_records(false).empty());
  EXPECT_TRUE(sensor2->get_sigline_records(true).empty());
  // The quantity list is filled only when a sensor gets a line, so a refused line leaves it empty
  // or absent.
  EXPECT_FALSE(sensor2->contains_property("Quantity") &&
               !sensor2->get_property("Quantity").get_list().empty());
}

// Once a sensor is on a node it refuses lines at its channel, and once it has a line it refuses a
// node.
TEST_F(TarnoModelConnect, SensorMeasuresANodeOrALineNeverBoth) {
  tarno_node& node = model->add_node("Hydraulic node", {0.0F, 0.0F});
  model->connect(*sensor, 1, node);
  EXPECT_EQ(node.get_connected_components(), std::vector<tarno_component*>{sensor});
  EXPECT_EQ(&sensor->get_connected_node(1), &node);
  EXPECT_FALSE(sensor->get_property("Quantity").get_list().empty());
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->connect(*pipe1, 1, *sensor, 1); }),
            "SE 1 is already connected to a component");
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->connect(*sensor, 1, node); }),
            "SE 1 is already connected to a component");

  model->connect(*pipe1, 1, *sensor2, 1);
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->connect(*sensor2, 1, node); }),
            "SE 2 is already connected to a component");
  EXPECT_TRUE(sensor2->get_node_records().empty());
  EXPECT_EQ(node.get_connected_components().size(), 1U);
}

// Every component of the merged node, including the sensor, moves to the kept node in the order it
// was held there. The merged node's key goes to the free list, and its name leaves the index.
TEST_F(TarnoModelConnect, MergeMovesEveryComponentAndDeletesTheMergedNode) {
  tarno_node& kept = dynamic_cast<tarno_node&>(model->connect(*pipe1, 2, *pipe2, 1));
  tarno_node& merged = dynamic_cast<tarno_node&>(model->connect(*pipe3, 2, *valve, 1));
  const int merged_key = merged.get_key();
  const std::string merged_name = merged.get_complete_name_spec();
  model->connect(*sensor, 1, merged);

  model->merge_nodes(kept, merged);
  EXPECT_EQ(peer->nodes().size(), 1U);
  EXPECT_EQ(peer->free_node_numbers(), std::vector<int>{merged_key});
  EXPECT_EQ(peer->node_names().count(merged_name), 0U);
  EXPECT_EQ(&pipe3->get_connected_node(2), &kept);
  EXPECT_EQ(&valve->get_connected_node(1), &kept);
  EXPECT_EQ(&sensor->get_connected_node(1), &kept);
  EXPECT_EQ(kept.get_connected_components(),
            (std::vector<tarno_component*>{pipe1, pipe2, pipe3, valve, sensor}));
  // Deleting a node leaves the count of nodes as it was.
  EXPECT_EQ(peer->num_nodes(), 2);
}

// pipe2 is on kept at point 1 and on merged at point 2, so a merge would put it twice on one node.
// The whole merge is refused before any component moves.
TEST_F(TarnoModelConnect, RefusedMergeChangesNothing) {
  tarno_node& kept = dynamic_cast<tarno_node&>(model->connect(*pipe1, 2, *pipe2, 1));
  tarno_node& merged = dynamic_cast<tarno_node&>(model->connect(*pipe2, 2, *pipe3, 1));
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->merge_nodes(kept, merged); }),
            "Node " + kept.get_complete_name_spec() + " is already connected to component P 2");
  EXPECT_EQ(&pipe2->get_connected_node(2), &merged);
  EXPECT_EQ(&pipe3->get_connected_node(1), &merged);
  EXPECT_EQ(merged.get_connected_components().size(), 2U);

  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->merge_nodes(kept, kept); }),
            "Cannot merge node " + kept.get_complete_name_spec() + " with itself");
  EXPECT_EQ(kept.get_connected_components().size(), 2U);
  EXPECT_EQ(peer->nodes().size(), 2U);
}

// The flag selects the control side. Without it, the component is looked up as a physical one and
// a node point or a line is taken off at its connection point; with it, the component must be a
// control component and the line at its input channel is removed.
TEST_F(TarnoModelConnect, DisconnectAPointOrAChannel) {
  tarno_node& node = dynamic_cast<tarno_node&>(model->connect(*pipe1, 2, *pipe2, 1));
  model->connect(*pid, 1, *valve, 3);
  model->connect(*adder, 1, *pid, 1);

  model->disconnect(*pipe1, 1);  // no node there: nothing happens
  model->disconnect(*pipe1, 2);
  EXPECT_FALSE(pipe1->is_node_connected(2));
  EXPECT_EQ(node.get_connected_components(), std::vector<tarno_component*>{pipe2});
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->disconnect(*pipe1, 3); }),
            "No signal lines connected to this connection point");
  // Disconnecting the valve's control point removes the PID-to-valve line at both of its ends.
  model->disconnect(*valve, 3);
  EXPECT_FALSE(pid->is_sigline_connected(1, false));
  EXPECT_EQ(peer->sig_lines().size(), 1U);

  model->disconnect(*pid, 1, true);
  EXPECT_TRUE(peer->sig_lines().empty());
  EXPECT_FALSE(adder->is_sigline_connected(1, false));
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->disconnect(*pid, 1); }),
            "Component PID C is not found in this tarno model");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->disconnect(*pipe1, 1, true); }),
            "Component P 1 is not found a ctrl component in this tarno model");
}

// A position with one value is refused by the midway-node calculation before any node or record is
// made.
TEST_F(TarnoModelConnect, ShortPositionOfAComponentIsRefusedBeforeAnythingIsMade) {
  pipe2->set_position({1.0F});
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->connect(*pipe1, 2, *pipe2, 1); }),
            "P 2 has a position of fewer than two values");
  expect_unconnected();
}

}  // namespace
