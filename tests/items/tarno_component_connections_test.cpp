// Connection records between components, nodes and signal lines, and the
// sensor choice lists.
#include <gtest/gtest.h>

#include <stdexcept>

#include "item_test_support.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"
#include "items/tarno_sig_line.h"

namespace {

using item_test::control;
using item_test::message_of;
using item_test::physical;
using strings = std::vector<std::string>;

// Members are rebuilt for each test, so no connection made in one test reaches another; keys 10 to
// 21 keep every item distinct.
class ConnectionTest : public item_test::definitions_test {
 public:  // the case table names the members
  tarno_component pipe = physical("PIPE", "P", "p1", 10);
  tarno_component valve = physical("CTRLVLV", "CV", "v1", 11);
  tarno_component pump = physical("PUMP", "PU", "u1", 12);
  tarno_component pid = control("PIDCTRL", "PID", "c1", 13);
  tarno_component sensor = control("SENSOR", "SE", "s1", 14);
  tarno_node first = item_test::node("n1", 20);
  tarno_node second = item_test::node("n2", 21);
};

struct line_case {
  const char* what;
  bool input_end;
  // A pointer to member, resolved against the running fixture with this->* so the table can be
  // built before the fixture exists.
  tarno_component ConnectionTest::*component;
  const char* line_type;
  int point;
  const char* refusal;  // "" when the end is accepted
};

// The line is new for every case but the component is the fixture's, so accepted cases leave
// earlier lines recorded on it; the pid input channel case at point 3 is refused because the
// definitions give it 2 inputs.
TEST_F(ConnectionTest, SignalLineEndsFollowTheTypeRules) {
  const line_case cases[] = {
      {"any type at a 'both' control point", true, &ConnectionTest::pump, "speed", 3, ""},
      {"hydraulic point", true, &ConnectionTest::pump, "speed", 2,
       "Can only connect signal line to control connect point of hydraulic component"},
      {"type before point", true, &ConnectionTest::valve, "signal", 2,
       "Cannot connect signal line of type signal to position connection point"},
      {"matching control input", true, &ConnectionTest::valve, "position", 3, ""},
      {"input channel", true, &ConnectionTest::pid, "signal", 2, ""},
      {"wrong channel type", true, &ConnectionTest::pid, "position", 1,
       "Cannot connect signal line of type position to signal connection point"},
      {"channel beyond the count", true, &ConnectionTest::pid, "signal", 3,
       "PID c1 has only 2 and not 3"},
      {"sensor line from a pipe", false, &ConnectionTest::pipe, "sensor", 1, ""},
      {"other line from a pipe", false, &ConnectionTest::pipe, "signal", 1,
       "Can only attach a sensor to a hydraulic component connect point: P p1 connection point: 1"},
      {"output channel", false, &ConnectionTest::pid, "position", 1, ""},
      {"wrong output channel", false, &ConnectionTest::pid, "position", 2,
       "Cannot connect signal line of type position to signal connection point"},
      {"sensor output", false, &ConnectionTest::sensor, "signal", 1, ""},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.what);
    tarno_sig_line line(30, "s30");
    line.set_signal_line_type(c.line_type);
    tarno_component& component = this->*c.component;
    auto connect = [&] {
      c.input_end ? line.connect_input(component, c.point)
                  : line.connect_output(component, c.point);
    };
    // An empty refusal text marks a case that must be accepted.
    if (*c.refusal == '\0') {
      connect();
      EXPECT_EQ(c.input_end ? line.get_input_component() : line.get_output_component(), &component);
      EXPECT_EQ(
          c.input_end ? line.get_input_connection_point() : line.get_output_connection_point(),
          c.point);
    } else {
      EXPECT_EQ(message_of<std::invalid_argument>(connect), c.refusal);
      // A refused end must leave both ends unset and the input point at 0.
      EXPECT_EQ(line.get_input_component(), nullptr);
      EXPECT_EQ(line.get_output_component(), nullptr);
      EXPECT_EQ(line.get_input_connection_point(), 0);
    }
    // Connecting a line end, accepted or refused, marks neither the line nor the component
    // modified.
    EXPECT_FALSE(line.is_modified());
    EXPECT_FALSE(component.is_modified());
  }
}

TEST_F(ConnectionTest, SignalLinesAreNamedSignal) {
  tarno_sig_line line(7, "s7");
  EXPECT_EQ(line.get_complete_name_spec(), "Signal s7");
  EXPECT_EQ(line.get_class_name(), "Signal");
  EXPECT_EQ(line.get_type_name(), "Signal line");
  // The key text is "S" and the key zero-padded to seven digits, 7 giving S0000007; a default line
  // has the name "empty" and the key text "Unrefrnc".
  EXPECT_EQ(line.get_key_as_string(), "S0000007");
  tarno_sig_line empty;
  EXPECT_EQ(empty.get_name(), "empty");
  EXPECT_EQ(empty.get_key_as_string(), "Unrefrnc");
}

TEST_F(ConnectionTest, NodesJoinPhysicalComponentsAndSensors) {
  pipe.connect(first, 1);
  // A sensor is accepted at a node although it is a control component; the pid is refused.
  sensor.connect(first, 1);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.connect(first, 1); }),
            "Invalid connection: PID c1 and N n1");
  // A node made with this six-argument constructor, with an empty name, is refused too, and the
  // refusal leaves valve unmodified.
  tarno_node odd("HNODE", tarno_type::physical, "N", "Hydraulic node", "", "");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { valve.connect(odd, 1); }),
            "Invalid connection: CV v1 and N ");
  EXPECT_FALSE(valve.is_modified());
  EXPECT_THROW(valve.connect(first, 0), std::invalid_argument);

  // The node keeps components in the order connected and ignores a second connect of the same one
  // without marking itself modified.
  first.connect(pipe);
  first.connect(sensor);
  first.reset_modified();
  first.connect(pipe);
  EXPECT_FALSE(first.is_modified());
  EXPECT_EQ(first.get_connected_components(), (std::vector<tarno_component*>{&pipe, &sensor}));
  EXPECT_EQ(message_of<std::invalid_argument>([&] { first.connect(pid); }),
            "Can only connect physical components");
  // Disconnecting a component the node does not hold is silent and unmodified; removing a held one
  // marks the node modified, and disconnect() with no argument clears the list.
  first.disconnect(valve);
  EXPECT_FALSE(first.is_modified());
  first.disconnect(pipe);
  EXPECT_TRUE(first.is_modified());
  EXPECT_EQ(first.get_connected_components(), std::vector<tarno_component*>{&sensor});
  first.disconnect();
  EXPECT_TRUE(first.get_connected_components().empty());
}

// The occupied point keeps first, yet the refused reconnect still sets the modified flag.
TEST_F(ConnectionTest, AnOccupiedPointKeepsItsNodeButMarksModified) {
  pipe.connect(first, 1);
  pipe.reset_modified();
  pipe.connect(second, 1);
  EXPECT_TRUE(pipe.is_modified());
  EXPECT_EQ(&pipe.get_connected_node(1), &first);
}

TEST_F(ConnectionTest, NodeLookupsAndRemoval) {
  // Point 3 is accepted by connect and seen by is_node_connected, while get_connected_node refuses
  // it as beyond the pipe's connection points.
  pipe.connect(first, 3);
  EXPECT_TRUE(pipe.is_node_connected(3));
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pipe.get_connected_node(3); }),
            "Connect point number greater then number of connection points of component P p1");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pipe.get_connected_node(2); }),
            "No node connected to that connection point");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pipe.disconnect(second); }),
            "Node is not connected to this component");
  pipe.connect(first, 2);
  pipe.disconnect(first);  // the lowest point first
  EXPECT_FALSE(pipe.is_node_connected(2));
  EXPECT_TRUE(pipe.is_node_connected(3));
  pipe.disconnect(3);
  EXPECT_FALSE(pipe.is_node_connected(3));

  pipe.connect(second, 1);
  // The copy refers to the same node object, second, not to a copy of it.
  tarno_component copy(pipe);
  EXPECT_EQ(&copy.get_connected_node(1), &second);
}

// Records come back sorted by point; get_connect_point gives the lowest point of a node, 3 for
// second held at 3 and 7; after removing point 1 and second's point 3, {2, first} and {7, second}
// remain.
TEST_F(ConnectionTest, NodeRecordsRunByPointWhateverTheOrderMade) {
  using records = std::vector<std::pair<int, tarno_node*>>;
  pipe.connect(second, 7);
  pipe.connect(first, 2);
  pipe.connect(second, 3);
  pipe.connect(first, 1);
  pipe.connect(first, 3);  // occupied: keeps its node
  EXPECT_EQ(pipe.get_node_records(),
            (records{{1, &first}, {2, &first}, {3, &second}, {7, &second}}));
  EXPECT_EQ(pipe.get_connect_point(second), 3);
  pipe.disconnect(1);
  pipe.disconnect(second);  // at its lowest point, 3
  EXPECT_EQ(pipe.get_node_records(), (records{{2, &first}, {7, &second}}));
  EXPECT_EQ(pipe.get_connect_point(first), 2);
  const tarno_component copy(pipe);
  EXPECT_EQ(copy.get_node_records(), pipe.get_node_records());
}

TEST_F(ConnectionTest, DisconnectingALineRemovesOnlyItsRecord) {
  tarno_sig_line a(31, "a");
  tarno_sig_line b(32, "b");
  pid.connect(a, 1, false);
  pid.connect(b, 1, false);
  pid.reset_modified();
  // Removing a line by object removes only its own record at that point, so b stays and a second
  // removal of a throws.
  pid.disconnect(a);
  EXPECT_TRUE(pid.is_modified());
  EXPECT_EQ(pid.get_connected_sigline(1, false), std::vector<tarno_sig_line*>{&b});
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.disconnect(a); }),
            "signal line Signal a is not connected to this component");

  pid.connect(a, 2, true);
  pid.connect(b, 2, true);
  EXPECT_EQ(pid.get_connected_sigline(2, true), (std::vector<tarno_sig_line*>{&a, &b}));
  // Removing by point and direction drops every line there, a and b alike, and leaves the other
  // direction's records.
  pid.disconnect(2, true);
  EXPECT_FALSE(pid.is_sigline_connected(2, true));
  EXPECT_TRUE(pid.is_sigline_connected(1, false));
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_connected_sigline(2, true); }),
            "No signal lines connected to this connection point");
  // Point 0 is refused for lines as it is for nodes.
  EXPECT_THROW(pid.connect(a, 0, true), std::invalid_argument);
}

// first held at 1 and 7 gives 1; for the line, the point 3 record made with true is found before
// the point 1 record made with false, so the answer is 3 rather than the lowest point.
TEST_F(ConnectionTest, ConnectPointSearchesNodesThenReceivingThenSendingLines) {
  tarno_sig_line line(33, "l");
  pipe.connect(second, 2);
  pipe.connect(first, 1);
  pipe.connect(first, 2 + 5);
  pipe.connect(line, 1, false);
  pipe.connect(line, 3, true);
  EXPECT_EQ(pipe.get_connect_point(first), 1);
  EXPECT_EQ(pipe.get_connect_point(second), 2);
  EXPECT_EQ(pipe.get_connect_point(line), 3);
  tarno_node stranger = item_test::node("n9", 29);
  EXPECT_EQ(message_of<std::runtime_error>([&] { pipe.get_connect_point(stranger); }),
            "N n9 not connected to component P p1");
}

TEST_F(ConnectionTest, SensorListOfAComponentDependsOnThePoint) {
  // The choices depend on the point: 3 entries at pipe point 1, 5 at point 3, and valve-specific
  // entries at valve point 3; filling does not mark the sensor modified.
  sensor.fill_sensor_list(pipe, 1);
  EXPECT_EQ(sensor.get_property("Quantity").get_list(), (strings{"Head", "Discharge", "Velocity"}));
  sensor.fill_sensor_list(pipe, 3);
  EXPECT_EQ(sensor.get_property("Quantity").get_list(),
            (strings{"Head", "Discharge", "Velocity", "Reynolds number", "Friction head loss"}));
  sensor.fill_sensor_list(valve, 3);
  EXPECT_EQ(sensor.get_property("Quantity").get_list(),
            (strings{"Valve head loss", "Valve position"}));
  EXPECT_FALSE(sensor.is_modified());
}

TEST_F(ConnectionTest, SensorListHoldsOutputIndexesBeyondTheCount) {
  tarno_property extra(0, "Extra output", '0', 'R', "HOS", "dimless", HOS, "EX", 0.0F, 0.0F, 0.0F,
                       "", 0, ' ', 0);
  // HOS index 6 lands at list position 9 after the five point-3 entries; positions between with no
  // property hold empty strings, making the list 10 long.
  extra.set_hos_index(6);
  pipe["Extra output"] = extra;
  sensor.fill_sensor_list(pipe, 3);
  const strings list = sensor.get_property("Quantity").get_list();
  ASSERT_EQ(list.size(), 10U);
  EXPECT_EQ(list[9], "Extra output");
  EXPECT_EQ(list[4], "Friction head loss");
  EXPECT_EQ(list[6], "");
}

TEST_F(ConnectionTest, SensorListOfANodeIsInOutputIndexOrder) {
  // Zeta outflow has index 2 and Alpha outflow index 3, so the list follows output index, not name
  // or insertion order, after the three fixed node entries.
  for (auto [name, index] : {std::pair{"Zeta outflow", 2}, std::pair{"Alpha outflow", 3}}) {
    tarno_property output(0, name, '0', 'R', "NOS", "discharge", NOS, "O", 0.0F, 0.0F, 0.0F, "", 0,
                          ' ', 0);
    output.set_hos_index(index);
    first[name] = output;
  }
  pid.fill_sensor_list(first);  // a missing "Quantity" is made
  EXPECT_EQ(pid.get_property("Quantity").get_list(),
            (strings{"Head", "Pressure", "Node outflow", "Zeta outflow", "Alpha outflow"}));
}

}  // namespace
