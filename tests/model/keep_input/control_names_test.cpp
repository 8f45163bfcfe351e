// The name indexes of control components and signal lines: every edit that
// adds, renames, replaces or deletes one keeps them whole, and a reopened
// case builds them from its file, so names are checked without a scan.

#include "keep_input_support.h"

namespace {

using namespace keep_input;

// Each control component and signal line under its complete name, and
// nothing else.
void expect_indexed(tarno_model& model) {
  // Equal sizes plus every item found at its own address mean each index holds exactly the current
  // items, with no stale names left by a rename or a delete.
  tarno_model_test_peer peer(model);
  EXPECT_EQ(peer.ctrl_comp_names().size(), peer.ctrl_comps().size());
  for (auto& [key, component] : peer.ctrl_comps()) {
    auto entry = peer.ctrl_comp_names().find(component.get_complete_name_spec());
    // ASSERT_NE returns from this helper on a missing name, so the dereference below runs only on
    // a found entry.
    ASSERT_NE(entry, peer.ctrl_comp_names().end()) << component.get_complete_name_spec();
    EXPECT_EQ(entry->second, &component);
  }
  EXPECT_EQ(peer.sig_line_names().size(), peer.sig_lines().size());
  for (auto& [key, line] : peer.sig_lines()) {
    auto entry = peer.sig_line_names().find(line.get_complete_name_spec());
    ASSERT_NE(entry, peer.sig_line_names().end()) << line.get_complete_name_spec();
    EXPECT_EQ(entry->second, &line);
  }
}

class ControlNames : public keep_input::case_test {};

TEST_F(ControlNames, EveryEditKeepsTheIndexes) {
  tarno_component& sensor = model->add_component("Sensor", {0, 0}, "S");
  tarno_component& first = model->add_component("PID controller", {0, 10}, "C");
  // A second control component under a taken name is refused with invalid_argument and this exact
  // message.
  EXPECT_EQ(message_of<std::invalid_argument>([&] {
              model->add_component("PID controller", {0, 20}, "C");
            }),
            "Component with name C already exists");
  tarno_sig_line& line = dynamic_cast<tarno_sig_line&>(model->connect(sensor, 1, first, 1));
  EXPECT_EQ(&model->get_signal_line(line.get_complete_name_spec()), &line);
  expect_indexed(*model);

  // The rename must move the index entry: the new complete name finds the same object, and C
  // becomes free for the add below.
  model->change_component_name(first, "D");
  EXPECT_EQ(&model->get_component("PID D"), &first);
  tarno_component& again = model->add_component("PID controller", {0, 20}, "C");
  // D is now held by the renamed component, so it is refused.
  EXPECT_THROW(model->add_component("PID controller", {0, 30}, "D"), std::invalid_argument);
  EXPECT_EQ(model->add_component(&again, {0, 40}).get_name(), "C_0");
  expect_indexed(*model);

  // After the type change the complete name carries the new type's prefix, so the component is
  // found again by its short name, and the old complete name must no longer resolve.
  model->change_comp_type("PID C_0", "Signal adder");
  tarno_component& adder = named(*model, "C_0");
  EXPECT_EQ(adder.get_type_name(), "Signal adder");
  EXPECT_EQ(&model->get_component(adder.get_complete_name_spec()), &adder);
  EXPECT_THROW(model->get_component("PID C_0"), std::invalid_argument);
  expect_indexed(*model);

  // Read before the deletion, so the later lookup does not go through the deleted line's
  // reference.
  const std::string line_name = line.get_complete_name_spec();
  model->delete_component(again);
  model->delete_sig_line(line);
  // Deleting the component that held C frees the name again.
  EXPECT_NO_THROW(model->add_component("PID controller", {0, 50}, "C"));
  EXPECT_THROW(model->get_signal_line(line_name), std::invalid_argument);
  expect_indexed(*model);

  // The reopened case builds its indexes from the file, so both names in use before are still
  // refused.
  std::unique_ptr<tarno_model> opened = reopen();
  expect_indexed(*opened);
  for (const char* name : {"C", "D"}) {
    EXPECT_THROW(opened->add_component("PID controller", {0, 60}, name), std::invalid_argument)
        << name;
  }
  EXPECT_EQ(opened->get_component("PID D").get_name(), "D");
  // Deleting in the reopened case frees D, as it would in the original.
  opened->delete_component(opened->get_component("PID D"));
  EXPECT_NO_THROW(opened->add_component("PID controller", {0, 70}, "D"));
  expect_indexed(*opened);
}

// Many controllers fed by one sensor: every line and controller has its own
// name, also after a reopen.
TEST_F(ControlNames, ControllersOnOneSensor) {
  tarno_component& sensor = model->add_component("Sensor", {0, 0});
  // The controllers are added without names and at one position, so each must get a generated name
  // of its own.
  for (int i = 0; i < 300; ++i) {
    tarno_component& controller = model->add_component("PID controller", {1, 0});
    model->connect(sensor, 1, controller, 1);
  }
  EXPECT_EQ(model->get_all_signal_lines().size(), 300U);
  expect_indexed(*model);
  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(opened->get_all_signal_lines().size(), 300U);
  // 301 is the 300 controllers plus the sensor.
  EXPECT_EQ(opened->get_all_components().size(), 301U);
  expect_indexed(*opened);
  // Each lookup returning its own line shows that no two of the 300 lines share a name.
  for (tarno_sig_line* line : opened->get_all_signal_lines()) {
    EXPECT_EQ(&opened->get_signal_line(line->get_complete_name_spec()), line);
  }
}

}  // namespace
