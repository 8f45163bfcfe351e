/*
 * Tests the two checks of tarno_model. validate_model_input maps each item name to the inputs it
 * is missing or has out of range. validate_connectivity maps each item name to the point numbers
 * it has left unlinked. Each test builds a small net through the fixture's model and then compares
 * the maps it gets back. Disused items are expected in neither map. A property lookup that fails
 * during the input check is expected to surface as std::invalid_argument, with the item's complete
 * name put before the message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tarno_model_edit_test_support.h"

namespace {

using input_report = std::unordered_map<std::string, std::vector<std::string>>;
using point_report = std::unordered_map<std::string, std::vector<int>>;

// Descriptions come in property map order.
std::vector<std::string> sorted(std::vector<std::string> texts) {
  // Sorting makes the comparison independent of map order, so {"Length", "Inner diameter"} becomes
  // {"Inner diameter", "Length"}.
  std::sort(texts.begin(), texts.end());
  return texts;
}

class TarnoModelValidate : public edit_test::edit_case {
 protected:
  // A pipe in "Length" mode with every required input.
  tarno_component& pipe(const std::string& name, float x = 0.0F) {
    // The given name becomes part of the report key: a pipe named "lone" is reported as "P lone".
    tarno_component& made = model->add_component("Pipe", {x, 0.0F}, name);
    made.get_property("Length").set_scalar(100.0F);
    made.get_property("Inner diameter").set_scalar(0.3F);
    return made;
  }
};

TEST_F(TarnoModelValidate, ACompleteRingWithASensorOnANodeReportsNothing) {
  tarno_component& a = pipe("A");
  tarno_component& b = pipe("B", 10.0F);
  // Linking two component points gives back the item that joins them. The cast to tarno_node
  // throws std::bad_cast if that item is not a node, and the node is needed here so the sensor can
  // be linked to it directly.
  auto& node = dynamic_cast<tarno_node&>(model->connect(a, 2, b, 1));
  model->connect(b, 2, a, 1);
  tarno_component& on_node = add("Sensor");
  model->connect(on_node, 1, node);
  tarno_component& on_pipe = add("Sensor");
  // Point 3 of a pipe takes a sensor line, so this sensor counts as linked as well.
  model->connect(a, 3, on_pipe, 1);

  // Point 2 of each pipe is joined to point 1 of the other, closing the ring, so no pipe end is
  // left open.
  EXPECT_EQ(model->validate_model_input(), input_report{});
  // The node link stands for the sensor's input line.
  EXPECT_EQ(model->validate_connectivity(), point_report{});
}

// The case-wide time step, under the engine's name of the case-wide item:
// reported when it is not positive and finite or has no value.
TEST_F(TarnoModelValidate, ATimeStepThatIsNotPositiveAndFiniteIsReported) {
  // The case-wide time step is reported under the item key "GENERAL".
  const input_report reported{{"GENERAL", {"Time step"}}};
  tarno_property& time_step = model->get_property("Time step");
  // Zero, a negative value, NaN and infinity must each be reported on their own; streaming the
  // value names the one that failed.
  for (const float bad : {0.0F, -0.01F, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
    time_step.set_scalar(bad);
    EXPECT_EQ(model->validate_model_input(), reported) << bad;
  }
  // With the spec status cleared the value counts as absent, and that is reported the same way as
  // a bad value.
  time_step.set_spec_status(false);
  EXPECT_EQ(model->validate_model_input(), reported);
  // The empty report here shows that setting a good scalar also makes the value count as given
  // again.
  time_step.set_scalar(0.01F);
  EXPECT_EQ(model->validate_model_input(), input_report{});
}

TEST_F(TarnoModelValidate, OpenPointsChannelsAndEmptyNodes) {
  pipe("lone");
  tarno_component& half = pipe("half");
  tarno_component& other = pipe("other");
  model->connect(half, 1, other, 2);
  tarno_component& third = pipe("third");
  tarno_component& fourth = pipe("fourth");
  model->connect(third, 2, fourth, 1);
  // The node is taken before the links are removed, because afterwards the pipe no longer leads to
  // it. The node stays in the model with no links and is reported under point 0.
  tarno_node& left = third.get_connected_node(2);
  model->disconnect(third, 2);
  model->disconnect(fourth, 1);
  tarno_component& controller = add("PID controller");
  controller.set_name("C");
  controller.get_property("Integral time").set_scalar(1.0F);
  controller.get_property("Setpoint").set_scalar(0.5F);
  add("Sensor").set_name("idle");

  const point_report report = model->validate_connectivity();
  // "lone" has both ends open. "half" and "other" share a single joint, so each of them keeps only
  // one open end.
  EXPECT_EQ(report.at("P lone"), (std::vector<int>{1, 2}));
  EXPECT_EQ(report.at("P half"), (std::vector<int>{2}));
  EXPECT_EQ(report.at("P other"), (std::vector<int>{1}));
  EXPECT_EQ(report.at(left.get_complete_name_spec()), (std::vector<int>{0}));
  // Channel 2 of the controller needs no line.
  EXPECT_EQ(report.at("PID C"), (std::vector<int>{1}));
  EXPECT_EQ(report.at("SE idle"), (std::vector<int>{1}));
  // Eight keys: lone, half, other, third, fourth, the empty node, C and idle; third and fourth
  // have both ends open again.
  EXPECT_EQ(report.size(), 8U);
  // Complete inputs: nothing to report there, open points or not.
  EXPECT_EQ(model->validate_model_input(), input_report{});
}

TEST_F(TarnoModelValidate, MissingInputsAndDisusedItems) {
  // add_component is called directly, so Length and Inner diameter are never set.
  tarno_component& bare = model->add_component("Pipe", {0.0F, 0.0F}, "bare");
  tarno_component& specified = pipe("specified");
  // The "Specified" mode makes "Specified wave speed" required, and it is the only thing this
  // otherwise complete pipe lacks.
  specified.get_property("Wave speed mode").set_scalar(std::string("Specified"));
  tarno_component& controller = add("PID controller");
  controller.set_name("C");

  input_report report = model->validate_model_input();
  EXPECT_EQ(sorted(report.at("P bare")), (std::vector<std::string>{"Inner diameter", "Length"}));
  EXPECT_EQ(report.at("P specified"), std::vector<std::string>{"Specified wave speed"});
  EXPECT_EQ(sorted(report.at("PID C")), (std::vector<std::string>{"Integral time", "Setpoint"}));
  EXPECT_EQ(report.size(), 3U);

  // Disused items are in neither map.
  bare.set_disused(true);
  controller.set_disused(true);
  specified.set_disused(true);
  // A node with no links would otherwise be reported at point 0; being disused keeps it out.
  tarno_node& node = model->add_node("Hydraulic node", {0.0F, 0.0F});
  node.set_disused(true);
  EXPECT_EQ(model->validate_model_input(), input_report{});
  EXPECT_EQ(model->validate_connectivity(), point_report{});
}

TEST_F(TarnoModelValidate, AFailingCheckNamesTheItem) {
  tarno_component& broken = pipe("broken");
  // An input whose visibility hangs on a property the pipe lacks.
  broken["Orphan"] = tarno_property(0, "Orphan", 'C', 'R', "HIS", "dimless", HIS, "OR", -999.0F,
                                    0.0F, 1.0F, "Missing", 1, 'U', 5);
  // message_of returns the text of the thrown exception, which must begin with the item's complete
  // name "P broken: ".
  EXPECT_EQ(edit_test::message_of<std::invalid_argument>([&] { model->validate_model_input(); }),
            "P broken: Property doesn't exist: Missing");
}

}  // namespace
