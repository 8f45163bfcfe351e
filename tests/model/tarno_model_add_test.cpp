/*
 * Checks how the model adds items: keys and default names drawn from one sequence counter, copies
 * of items with suffixed names, and the case-wide modes and species count that some types change.
 * It also checks that refused adds leave the lists, name indexes, counts and counter as they were.
 * Each test works through the edit_case fixture, whose model is the case under test and whose peer
 * reads and sets its internal lists and counters.
 */
#include <gtest/gtest.h>

#include "tarno_model_edit_test_support.h"

namespace {

using edit_test::message_of;

class TarnoModelAdd : public edit_test::edit_case {};

// Components, nodes and the control component all draw on one counter, so a pipe, a node and a
// controller added in turn get 1, 2 and 3 whatever their kind.
TEST_F(TarnoModelAdd, KeysAndDefaultNamesComeFromTheOneCounter) {
  tarno_component& pipe = add("Pipe", 1.0F, 2.0F);
  tarno_node& node = model->add_node("Hydraulic node", {3.0F, 4.0F});
  tarno_component& controller = add("PID controller");

  EXPECT_EQ(pipe.get_key_as_string(), "H0000001");
  EXPECT_EQ(pipe.get_complete_name_spec(), "P P1");
  EXPECT_EQ(node.get_key_as_string(), "N0000002");
  EXPECT_EQ(node.get_complete_name_spec(), "N N2");
  // Prefix "PID": its first letter and the counter.
  EXPECT_EQ(controller.get_key_as_string(), "C0000003");
  EXPECT_EQ(controller.get_name(), "P3");
  EXPECT_EQ(pipe.get_position(), (std::vector<float>{1.0F, 2.0F}));
  // A freshly added item counts as both new and modified, whether it is a component or a node.
  for (tarno_item* item : std::vector<tarno_item*>{&pipe, &node, &controller}) {
    EXPECT_TRUE(item->is_new()) << item->get_complete_name_spec();
    EXPECT_TRUE(item->is_modified()) << item->get_complete_name_spec();
  }
  EXPECT_EQ(&model->get_component("P P1"), &pipe);
  EXPECT_EQ(&model->get_node("N N2"), &node);
  // Each kind goes into its own list with its own count, though they share the counter.
  EXPECT_EQ(peer->num_phys_comps(), 1);
  EXPECT_EQ(peer->num_nodes(), 1);
  EXPECT_EQ(peer->num_ctrl_comps(), 1);
  // Every input is marked for the next save.
  for (auto& [description, property] : pipe) {
    if (property.get_property_type() == HIS) {
      EXPECT_TRUE(property.is_modified()) << description;
    }
  }
}

// The counter holds the last number given out: with 5 set, the next item takes 6 and the one after
// takes 7, which leaves 7 in the counter.
TEST_F(TarnoModelAdd, DefaultNameSkipsANameTakenByHand) {
  peer->next_seq_nr() = 5;
  // Key 6, given by hand the name the next default would take.
  model->add_component("Pipe", {0.0F, 0.0F}, "P7");
  tarno_component& pipe = add("Pipe");
  EXPECT_EQ(pipe.get_key_as_string(), "H0000007");
  // Its key number is 7, but P7 is taken, so the default name moves on to P8 while the key stays
  // H0000007.
  EXPECT_EQ(pipe.get_name(), "P8");
  EXPECT_EQ(peer->next_seq_nr(), 7);
}

// A signal line's number also comes from the shared counter: with 11 set it takes 12, and it
// starts with no receiving component.
TEST_F(TarnoModelAdd, SignalLineTakesKeyAndNameFromTheCounter) {
  peer->next_seq_nr() = 11;
  tarno_sig_line& line = peer->add_sigline("signal", {0.0F, 0.0F});
  EXPECT_EQ(line.get_key_as_string(), "S0000012");
  EXPECT_EQ(line.get_complete_name_spec(), "Signal S12");
  EXPECT_EQ(line.get_signal_line_type(), "signal");
  EXPECT_EQ(peer->sig_line_keys(), std::vector<std::string>{"S0000012"});
  EXPECT_EQ(peer->num_sig_lines(), 1);
  EXPECT_EQ(line.get_input_component(), nullptr);
}

// Adding the first control component turns on transient mode, control and cavitation, and leaves
// engineering mode off.
TEST_F(TarnoModelAdd, FirstControlComponentSwitchesToTransientWithControl) {
  ASSERT_EQ(mode("Control"), 0.0F);
  add("Sensor");
  EXPECT_EQ(mode("Engineering mode"), 0.0F);
  EXPECT_EQ(mode("Transient mode"), 1.0F);
  EXPECT_EQ(mode("Control"), 1.0F);
  EXPECT_EQ(mode("Cavitation"), 1.0F);

  // Once cavitation has been cleared by hand, adding another control component does not turn it on
  // again.
  model->get_property("Cavitation").set_scalar(0.0F);
  add("PID controller");
  EXPECT_EQ(mode("Cavitation"), 0.0F);
}

// A PID controller has two input channels. The first takes exactly one line and the second may
// take none; the output is of position type.
TEST_F(TarnoModelAdd, ControlComponentHasBothChannelLimitsAndTypes) {
  tarno_component& controller = add("PID controller");
  EXPECT_EQ(controller.get_num_input_channels(), 2);
  EXPECT_EQ(controller.get_max_input_channels(1), 1);
  // Validation reads the fewest lines per channel.
  EXPECT_EQ(controller.get_min_input_channels(1), 1);
  EXPECT_EQ(controller.get_min_input_channels(2), 0);
  EXPECT_EQ(controller.get_input_channel_type(2), "signal");
  EXPECT_EQ(controller.get_output_channel_type(1), "position");
  EXPECT_EQ(controller.get_class_sort_key(), "PIDCTRL");
  EXPECT_EQ(controller.get_type_name(), "PID controller");
  // Control components have no name index, but are found by a scan.
  EXPECT_EQ(&model->get_component(controller.get_complete_name_spec()), &controller);
}

// Each tank adds one to the case's species count, and a tank reads the case's count, so the first
// tank reads 2 once a second one is added.
TEST_F(TarnoModelAdd, SpeciesTankCarriesTheCaseSpeciesCount) {
  tarno_component& tank = add("Multi species supplier tank");
  EXPECT_EQ(model->get_number_of_species(), 1);
  EXPECT_EQ(tank.get_number_of_species(), 1);
  add("Multi species supplier tank");
  EXPECT_EQ(tank.get_number_of_species(), 2);
}

// With the limit set to 2, the third tank is refused with a runtime_error and leaves no entry in
// the list, the name index or the count.
TEST_F(TarnoModelAdd, RefusedSpeciesTankLeavesNoTraceAndCountsStay) {
  peer->max_species() = 2;
  add("Multi species supplier tank");
  add("Multi species supplier tank");
  EXPECT_EQ(message_of<std::runtime_error>([&] { add("Multi species supplier tank"); }),
            "Number of different species is greater than the maximum which is 2");
  EXPECT_EQ(peer->phys_comps().size(), 2U);
  EXPECT_EQ(peer->phys_comp_names().size(), 2U);
  EXPECT_EQ(peer->num_phys_comps(), 2);
  EXPECT_EQ(model->get_number_of_species(), 2);
}

// The name given by hand replaces the default name, so the default P1 never enters the name index.
TEST_F(TarnoModelAdd, NameClashChangesNothing) {
  tarno_component& first = model->add_component("Pipe", {0.0F, 0.0F}, "main");
  EXPECT_EQ(first.get_complete_name_spec(), "P main");
  EXPECT_EQ(peer->phys_comp_names().count("P P1"), 0U);
  const int counter = peer->next_seq_nr();

  // A name clash is refused with invalid_argument, and the refused add uses no counter number.
  EXPECT_EQ(message_of<std::invalid_argument>([&] {
              model->add_component("Pipe", {0.0F, 0.0F}, "main");
            }),
            "Component with name main already exists");
  EXPECT_EQ(peer->phys_comps().size(), 1U);
  EXPECT_EQ(peer->phys_comp_names().size(), 1U);
  EXPECT_EQ(peer->num_phys_comps(), 1);
  // A tank refused by name is not counted as a species either.
  model->add_component("Multi species supplier tank", {0.0F, 0.0F}, "feed");
  EXPECT_EQ(message_of<std::invalid_argument>([&] {
              model->add_component("Multi species supplier tank", {0.0F, 0.0F}, "feed");
            }),
            "Component with name feed already exists");
  EXPECT_EQ(model->get_number_of_species(), 1);
  EXPECT_EQ(peer->num_phys_comps(), 2);
  // Only the tank that was added uses a number: two refusals and one success leave the counter one
  // above the value read before them.
  EXPECT_EQ(peer->next_seq_nr(), counter + 1);
}

// The component has already been added when the name check fails, so it is taken out again, and
// the species count it raised goes back to 0.
TEST_F(TarnoModelAdd, NameOverItsLimitTakesTheComponentOutAgain) {
  const std::string long_name(129, 'a');
  EXPECT_EQ(message_of<std::length_error>([&] {
              model->add_component("Multi species supplier tank", {0, 0}, long_name);
            }),
            "String is longer than 128 characters: " + long_name);
  EXPECT_TRUE(peer->phys_comps().empty());
  EXPECT_TRUE(peer->phys_comp_names().empty());
  EXPECT_EQ(peer->num_phys_comps(), 0);
  EXPECT_EQ(model->get_number_of_species(), 0);
}

// The foot-per-metre factor shows that new components and new nodes take the case's units as soon
// as they are added.
TEST_F(TarnoModelAdd, NewItemsShowTheirValuesInTheCaseUnits) {
  model->set_unit("length", "ft");
  model->set_unit("height", "ft");
  tarno_component& pipe = add("Pipe");
  tarno_node& node = model->add_node("Hydraulic node", {0.0F, 0.0F});
  EXPECT_FLOAT_EQ(pipe.get_property("Length").get_unit_factor(), 3.28084F);
  // As a loaded node would, not with its prototype's factor.
  EXPECT_FLOAT_EQ(node.get_property("Elevation").get_unit_factor(), 3.28084F);
}

// A row of the refusal table: node chooses add_node over add_component, and message is the
// expected invalid_argument text.
struct refused_type {
  bool node;
  std::string type_name;
  std::string message;
};

// Unknown names, obsolete versions and types of the wrong kind (a node type given as a component,
// or the other way round) are each refused with their own text.
TEST_F(TarnoModelAdd, TypesThatCannotBeAddedAreRefused) {
  const refused_type cases[] = {
      {false, "No such type", "No such type is not a Tarno component"},
      {false, "Pipe (old version)", "Pipe (old version) is obsolete component"},
      {false, "Hydraulic node", "Hydraulic node is not a Tarno component"},
      {true, "No such type", "No such type is not a Tarno node"},
      {true, "Hydraulic node (old version)", "Hydraulic node (old version) is obsolete component"},
      {true, "Pipe", "Pipe is not a Tarno node"},
  };
  for (const refused_type& c : cases) {
    const std::string message = message_of<std::invalid_argument>([&] {
      if (c.node) {
        model->add_node(c.type_name, {0.0F, 0.0F});
      } else {
        model->add_component(c.type_name, {0.0F, 0.0F});
      }
    });
    EXPECT_EQ(message, c.message) << c.type_name;
  }
  EXPECT_TRUE(peer->phys_comps().empty());
  EXPECT_TRUE(peer->nodes().empty());
  EXPECT_TRUE(peer->ctrl_comps().empty());
}

// Only the throw is checked here, not its text, and no item or counter number is used up.
TEST_F(TarnoModelAdd, PositionsOfFewerThanTwoValuesAreRefused) {
  EXPECT_NE(message_of<std::invalid_argument>([&] { model->add_component("Pipe", {1.0F}); }),
            "<no exception>");
  EXPECT_NE(message_of<std::invalid_argument>([&] { model->add_node("Hydraulic node", {}); }),
            "<no exception>");
  EXPECT_NE(message_of<std::invalid_argument>([&] { peer->add_sigline("signal", {2.0F}); }),
            "<no exception>");
  EXPECT_TRUE(peer->phys_comps().empty());
  EXPECT_TRUE(peer->nodes().empty());
  EXPECT_TRUE(peer->sig_lines().empty());
  EXPECT_EQ(peer->next_seq_nr(), 0);
}

// Copies made in the source's case are named after the source with a suffix counted from 0, and
// they take over its inputs, such as the length of 250.
TEST_F(TarnoModelAdd, CopyWithinTheCaseIsSuffixedAndTakesTheInputs) {
  tarno_component& source = model->add_component("Pipe", {0.0F, 0.0F}, "main");
  source.get_property("Length").set_scalar(250.0F);

  tarno_component& first = model->add_component(&source, {5.0F, 5.0F});
  tarno_component& second = model->add_component(&source, {6.0F, 6.0F});
  EXPECT_EQ(first.get_complete_name_spec(), "P main_0");
  EXPECT_EQ(second.get_complete_name_spec(), "P main_1");
  EXPECT_EQ(first.get_property("Length").get_scalar_float(), 250.0F);
  EXPECT_EQ(first.get_position(), (std::vector<float>{5.0F, 5.0F}));
  EXPECT_EQ(&model->get_component("P main_1"), &second);
  // The default names of the copies are not left in the index.
  EXPECT_EQ(peer->phys_comp_names().size(), 3U);
  EXPECT_EQ(peer->num_phys_comps(), 3);
}

// A copy from another case keeps the source's name when it is free here, and the species count
// goes up only in the receiving case.
TEST_F(TarnoModelAdd, CopyFromAnotherCaseKeepsAFreeName) {
  auto other = other_case();
  tarno_component& source = other->add_component("Multi species supplier tank", {0, 0}, "feed");
  tarno_component& copy = model->add_component(&source, {0.0F, 0.0F});
  EXPECT_EQ(copy.get_complete_name_spec(), "MT feed");
  EXPECT_EQ(model->get_number_of_species(), 1);
  EXPECT_EQ(copy.get_number_of_species(), 1);
  EXPECT_EQ(other->get_number_of_species(), 1);
}

// Node copies count their suffix from 1, unlike component copies, which start at _0.
TEST_F(TarnoModelAdd, NodeCopyIsSuffixedFromOne) {
  tarno_node& source = model->add_node("Hydraulic node", {0.0F, 0.0F});
  source.get_property("Elevation").set_scalar(12.0F);
  tarno_node& copy = model->add_node(&source, {1.0F, 1.0F});
  EXPECT_EQ(copy.get_complete_name_spec(), source.get_complete_name_spec() + "_1");
  EXPECT_EQ(&model->get_node(source.get_complete_name_spec() + "_1"), &copy);
  EXPECT_EQ(copy.get_property("Elevation").get_scalar_float(), 12.0F);
  EXPECT_EQ(peer->node_names().size(), 2U);
  tarno_node& again = model->add_node(&source, {1.0F, 1.0F});
  EXPECT_EQ(again.get_complete_name_spec(), source.get_complete_name_spec() + "_2");
}

}  // namespace
