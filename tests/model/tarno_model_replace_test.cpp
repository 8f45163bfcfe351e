// Type and name changes: a new item of another class takes the old one's
// place with its values, texts, nodes, lines, name and index, and keeps them
// through a save and a reopen; a refused change leaves the case as it was.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "definitions/tarno_definitions.h"
#include "tarno_model_edit_test_support.h"
#include "tarno_model_test_support.h"

namespace {

using edit_test::edit_case;
using edit_test::message_of;

// Both record and the checks after the reopen use this test, so only properties that are inputs in
// the old class and again in the new one are compared.
bool is_input(const tarno_property& property) {
  const tarno_property_types type = property.get_property_type();
  return type == HIS || type == CIS || type == NIS;
}

// What a component had before the change, to be found again afterwards.
struct before_change {
  // This is the bare name without the class prefix; the test joins it to the new class's prefix to
  // find the replacement.
  std::string name;
  std::map<std::string, float> scalars;  // specified scalar inputs
  std::map<int, std::string> nodes;      // point -> node key
  std::vector<std::string> line_keys;
};

// Takes a snapshot before change_comp_type. A scalar is kept only if it is a specified input whose
// input field is not 'N', 'S' or 'T', so get_scalar_float is only asked of those.
before_change record(tarno_component& component) {
  before_change seen{component.get_name(), {}, {}, {}};
  for (auto& [description, property] : component) {
    const char field = property.get_property_spec_inp_fld();
    if (is_input(property) && property.get_spec_status() && field != 'N' && field != 'S' &&
        field != 'T') {
      seen.scalars[description] = property.get_scalar_float();
    }
  }
  // Nodes are keyed by connect point, so after the change only points the new class still has can
  // be compared.
  for (const auto& [point, node] : component.get_node_records()) {
    seen.nodes[point] = node->get_key_as_string();
  }
  // The input side comes first and then the output side, in one flat list. Order does not matter
  // because each key is later found with std::find.
  for (bool input_side : {true, false}) {
    for (const auto& [point, line] : component.get_sigline_records(input_side)) {
      seen.line_keys.push_back(line->get_key_as_string());
    }
  }
  return seen;
}

struct type_change {
  const char* from;
  const char* to;
  // Lines the new class takes of those the old one had.
  std::size_t lines_kept;
  // Labels take the form "in 1" or "out 2" and are listed in sorted order, because the test sorts
  // the labels it builds from the reopened item before comparing.
  std::vector<std::string> lines_at;  // point or channel of each kept line
};

class TarnoModelReplace : public edit_case, public ::testing::WithParamInterface<type_change> {
 protected:
  // head - subject - flow, a sensor measuring the subject, a controller.
  tarno_component& build(const std::string& type) {
    // Six items are added for every row. When the subject is itself the PID controller, no extra
    // subject is added and pid is returned, so the time table always feeds its input 2.
    tarno_component& head = add("Fixed head", 0, 0);
    tarno_component& flow = add("Discharge boundary", 20, 0);
    tarno_component& pid = add("PID controller", 10, 20);
    tarno_component& sensor = add("Sensor", 10, 10);
    tarno_component& timetab = add("Time table", 20, 20);
    tarno_component& valve = add("Control valve", 30, 0);
    model->connect(flow, 1, valve, 1);
    model->connect(timetab, 1, pid, 2);
    // Here the controller gets in 1 from the sensor, in 2 from the time table and out 1 to valve
    // point 3: three lines, of which the row expects only "in 1" to stay.
    if (type == "PID controller") {
      model->connect(sensor, 1, pid, 1);
      model->connect(pid, 1, valve, 3);
      pid.set_comment("controls the valve");
      pid.get_property("Gain").set_scalar(2.5F);
      pid.get_property("Integral time").set_scalar(4.0F);
      return pid;
    }
    // The flow boundary and the sensor both join subject point 2, so the sensor line leaves from
    // that point and is listed as "out 2".
    tarno_component& subject = add(type, 10, 0);
    model->connect(head, 1, subject, 1);
    model->connect(subject, 2, flow, 1);
    model->connect(subject, 2, sensor, 1);
    model->connect(sensor, 1, pid, 1);
    // Only a class that is_controlable receives the controller's line at point 3. Control valve
    // does; Pipe does not.
    if (subject.is_controlable()) {
      model->connect(pid, 1, subject, 3);
    }
    // Texts, layout and sequence number are given values that differ from a fresh item, so that
    // keeping them can be seen after the change.
    subject.set_comment("the subject");
    subject.add_keyword("main line");
    subject.set_user_name("tester");
    subject.set_angle(0.5F);
    subject.set_flipped(true);
    subject.set_sequence_number(7);
    // A description is set only where this class has it, so every row builds without a
    // missing-property error.
    for (const char* description : {"Inner diameter", "Length", "Local loss coefficient"}) {
      if (subject.contains_property(description)) {
        subject.get_property(description).set_scalar(0.25F);
      }
    }
    return subject;
  }
};

TEST_P(TarnoModelReplace, TheNewItemTakesValuesTextsConnectionsAndNameThroughASave) {
  const type_change& row = GetParam();
  tarno_component& old = build(row.from);
  const before_change seen = record(old);
  const int old_key = old.get_key();
  // The new prefix is learned by adding one item of the target class to a separate model at
  // probe.tri. For Pipe to Rectangular conduit, a pipe named P1 is then looked up as "RC P1".
  const std::string new_prefix = tarno_model(dir.path() + "probe.tri", TARNO_BIN_DIR)
                                     .add_component(row.to, {0, 0})
                                     .get_name_prefix();
  // The count of names in the index must stay the same: the old name leaves it and the new one
  // enters it.
  const std::size_t names_before = peer->phys_comp_names().size();
  model->change_comp_type(old.get_complete_name_spec(), row.to);

  const std::string complete = new_prefix + " " + seen.name;
  tarno_component& fresh = model->get_component(complete);
  // The replacement is a new item with a key of its own, not the old item with its class
  // relabelled.
  EXPECT_NE(fresh.get_key(), old_key);
  EXPECT_EQ(fresh.get_type_name(), row.to);
  EXPECT_EQ(peer->phys_comp_names().size(), names_before);
  EXPECT_EQ(fresh.get_comment(),
            row.from == std::string("PID controller") ? "controls the valve" : "the subject");
  // Saving and closing before reopening from disk checks that everything carried over also
  // persists, not just what is held in memory.
  model->save_model_input();
  model->close();

  tarno_model opened(model->get_case_path(), TARNO_BIN_DIR);
  tarno_component& again = opened.get_component(complete);
  // The reopened item must keep the key the replacement was given in memory.
  EXPECT_EQ(again.get_key(), fresh.get_key());
  EXPECT_EQ(again.get_type_name(), row.to);
  EXPECT_EQ(again.get_comment(), fresh.get_comment());
  EXPECT_EQ(again.get_keywords(), fresh.get_keywords());
  EXPECT_EQ(again.get_angle_rad(), fresh.get_angle_rad());
  EXPECT_EQ(again.get_is_flipped(), fresh.get_is_flipped());
  // Each shared input in the new class's own property.
  for (const auto& [description, value] : seen.scalars) {
    // Descriptions that the new class lacks, or that are not inputs in it, are skipped rather than
    // failed.
    if (again.contains_property(description) && is_input(again.get_property(description))) {
      ASSERT_TRUE(again.get_property(description).get_spec_status()) << description;
      EXPECT_EQ(again.get_property(description).get_scalar_float(), value) << description;
    }
  }
  for (const auto& [point, node_key] : seen.nodes) {
    // Points beyond the new class's count are skipped; for Pipe to Fixed head, only point 1 is
    // checked.
    if (point <= again.get_number_of_connnect_points()) {
      EXPECT_EQ(again.get_connected_node(point).get_key_as_string(), node_key) << point;
    }
  }
  std::vector<std::string> at;
  for (bool input_side : {true, false}) {
    for (const auto& [point, line] : again.get_sigline_records(input_side)) {
      at.push_back((input_side ? "in " : "out ") + std::to_string(point));
      // A moved line keeps its key.
      EXPECT_NE(std::find(seen.line_keys.begin(), seen.line_keys.end(), line->get_key_as_string()),
                seen.line_keys.end());
    }
  }
  // Sorting makes the comparison independent of side order and record order, matching the sorted
  // lines_at of each row.
  std::sort(at.begin(), at.end());
  EXPECT_EQ(at, row.lines_at);
  EXPECT_EQ(again.get_sigline_records(true).size() + again.get_sigline_records(false).size(),
            row.lines_kept);
  // No node of the reopened case may still list the replaced item among its components.
  for (auto& [key, node] : tarno_model_test_peer(opened).nodes()) {
    for (tarno_component* component : node.get_connected_components()) {
      EXPECT_NE(component->get_key(), old_key);
    }
  }
  // Later deletes are clean, in memory and in the reopened case.
  model->delete_component(fresh);
  opened.delete_component(again);
  opened.close();
  model->save_model_input();
}

// Each row gives the source class, the target class, how many signal lines survive and where they
// sit.
INSTANTIATE_TEST_SUITE_P(ClassPairs, TarnoModelReplace,
                         ::testing::Values(
                             // The sensor line from point 2 moves; a pipe takes no control line.
                             type_change{"Pipe", "Rectangular conduit", 1, {"out 2"}},
                             type_change{"Rectangular conduit", "Pipe", 1, {"out 2"}},
                             // The check valve takes no control line: it is deleted.
                             type_change{"Control valve", "Check valve", 1, {"out 2"}},
                             // One point: the node at point 2 lets go, the sensor line from it is
                             // deleted.
                             type_change{"Pipe", "Fixed head", 0, {}},
                             // Input 1 and the signal output stay; the speed controller has no
                             // second input and sends speed, not position.
                             type_change{"PID controller", "Pump speed controller", 1, {"in 1"}}));

TEST_F(TarnoModelReplace, ANodeChangeMovesEveryComponentAndKeepsItsName) {
  tarno_component& head = add("Fixed head", 0, 0);
  tarno_component& pipe = add("Pipe", 10, 0);
  tarno_component& sensor = add("Sensor", 5, 5);
  // The returned item is cast to a node so that the sensor can join it too, leaving three
  // components on one node.
  tarno_node& node = dynamic_cast<tarno_node&>(model->connect(head, 1, pipe, 1));
  model->connect(sensor, 1, node);
  node.set_comment("junction");
  node.get_property("Elevation").set_scalar(3.5F);
  const std::string name = node.get_complete_name_spec();
  const int old_key = node.get_key();
  // The only other node class of core H is reached by a type name the
  // catalogue also gives a component, so the node keeps its class here.
  model->change_node_type(name, "Hydraulic node");
  tarno_node& fresh = model->get_node(name);
  EXPECT_NE(fresh.get_key(), old_key);
  EXPECT_EQ(fresh.get_comment(), "junction");
  EXPECT_EQ(fresh.get_property("Elevation").get_scalar_float(), 3.5F);
  // The three components are head, pipe and sensor, all of which now point at the new node.
  EXPECT_EQ(fresh.get_connected_components().size(), 3u);
  EXPECT_EQ(&head.get_connected_node(1), &fresh);
  EXPECT_EQ(&pipe.get_connected_node(1), &fresh);
  // A single node name remains in the index: the old entry left and the new one took the same
  // name.
  EXPECT_EQ(peer->node_names().size(), 1u);
  model->save_model_input();
  model->close();
  tarno_model opened(model->get_case_path(), TARNO_BIN_DIR);
  tarno_node& again = opened.get_node(name);
  EXPECT_EQ(again.get_key(), fresh.get_key());
  EXPECT_EQ(again.get_property("Elevation").get_scalar_float(), 3.5F);
  EXPECT_EQ(again.get_connected_components().size(), 3u);
  opened.delete_node(again);
  model->delete_node(fresh);
}

// The what field becomes the test name; text is a substring the thrown message must contain.
struct refusal {
  const char* what;
  bool with_controller;
  std::function<void(tarno_model&)> change;
  const char* text;
};

class TarnoModelReplaceRefusal : public edit_case, public ::testing::WithParamInterface<refusal> {};

// A small case, saved; the refused change must leave memory and the next
// save exactly as they were.
TEST_P(TarnoModelReplaceRefusal, ChangesNothing) {
  // The pipe and the conduit share the name P1 under different prefixes ("P P1" and "RC P1"), so
  // changing the pipe into a conduit clashes.
  tarno_component& head = add("Fixed head", 0, 0);
  tarno_component& pipe = model->add_component("Pipe", {10, 0}, "P1");
  model->add_component("Rectangular conduit", {20, 0}, "P1");
  model->connect(head, 1, pipe, 1);
  if (GetParam().with_controller) {
    add("PID controller", 0, 20);
  }
  model->save_model_input();
  // The saved file, sequence counter, Control mode, item counts and index sizes are all kept, so
  // the test can prove nothing moved.
  const std::string saved = bytes_of(model->get_case_path());
  const int counter = peer->next_seq_nr();
  const float control = mode("Control");
  const auto comps = peer->phys_comps().size() + peer->ctrl_comps().size();
  const auto names = peer->phys_comp_names().size() + peer->node_names().size();

  // If no exception is thrown, this placeholder fails the substring check and is shown in the
  // failure output.
  std::string text = "<no exception>";
  try {
    GetParam().change(*model);
  } catch (const std::exception& error) {
    text = error.what();
  }
  EXPECT_NE(text.find(GetParam().text), std::string::npos) << text;
  EXPECT_EQ(peer->next_seq_nr(), counter);
  EXPECT_EQ(mode("Control"), control);
  EXPECT_EQ(peer->phys_comps().size() + peer->ctrl_comps().size(), comps);
  EXPECT_EQ(peer->phys_comp_names().size() + peer->node_names().size(), names);
  // Head and pipe must still share the node that connect gave them.
  EXPECT_EQ(&head.get_connected_node(1), &pipe.get_connected_node(1));
  model->save_model_input();
  // A second save after the refused change must give byte for byte the same file as the first.
  EXPECT_TRUE(bytes_of(model->get_case_path()) == saved);
}

// The expected message is matched exactly as the model words it.
const std::string kinds = "Cannot convert control component to physical component or visa versa";

INSTANTIATE_TEST_SUITE_P(
    Refusals, TarnoModelReplaceRefusal,
    ::testing::Values(
        refusal{"physical to control, no control yet", false,
                [](tarno_model& m) { m.change_comp_type("P P1", "PID controller"); },
                kinds.c_str()},
        refusal{"control to physical", true,
                [](tarno_model& m) {
                  // This row adds the PID controller; the change is applied to the last entry that
                  // get_all_components lists.
                  m.change_comp_type(m.get_all_components().back()->get_complete_name_spec(),
                                     "Pipe");
                },
                kinds.c_str()},
        refusal{"core quantity of a node", false,
                [](tarno_model& m) { m.change_comp_type("P P1", "Heat exchanger"); },
                "Connect points are not of the same type"},
        refusal{
            "core quantity at a node change", false,
            [](tarno_model& m) { m.change_node_type(m.get_all_nodes_str().front(), "Heat node"); },
            "Connect points are not of the same type"},
        refusal{"name another component holds", false,
                [](tarno_model& m) { m.change_comp_type("P P1", "Rectangular conduit"); },
                "RC P1 already exists"},
        refusal{"unknown component", false,
                [](tarno_model& m) { m.change_comp_type("P nope", "Pipe"); },
                "does not exist in TarnoModel object"},
        refusal{"unknown type", false, [](tarno_model& m) { m.change_comp_type("P P1", "Siphon"); },
                "Siphon is not a Tarno component"},
        refusal{"obsolete type", false,
                [](tarno_model& m) { m.change_comp_type("P P1", "Pipe (old version)"); },
                "is obsolete component"},
        refusal{"obsolete node type", false,
                [](tarno_model& m) {
                  m.change_node_type(m.get_all_nodes_str().front(), "Hydraulic node (old version)");
                },
                "is obsolete component"},
        refusal{"name too long", false,
                [](tarno_model& m) {
                  // The name is 129 characters, one more than the limit the message states.
                  m.change_component_name(m.get_component("P P1"), std::string(129, 'n'));
                },
                "String is longer than 128 characters"}),
    [](const ::testing::TestParamInfo<refusal>& info) {
      // Each character that is not alphanumeric becomes '_' ("name too long" becomes
      // "name_too_long"), because parameterized test names may only hold letters, digits and
      // underscores.
      std::string name = info.param.what;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name;
    });

TEST_F(TarnoModelReplace, ARenameActsOnTheCaseComponentByKeyAndAllowsClashes) {
  tarno_component& pipe = add("Pipe", 0, 0);
  tarno_component& twin = add("Pipe", 10, 0);
  // The copy holds the same key as pipe. Renaming the copy must rename the case's own pipe, found
  // by key, and leave the copy untouched.
  tarno_component copy = pipe;
  model->change_component_name(copy, "main");
  EXPECT_EQ(&model->get_component("P main"), &pipe);
  EXPECT_NE(copy.get_name(), "main");
  EXPECT_EQ(pipe.get_name(), "main");
  // The index leads to the one that took the name last; no stale entry stays.
  model->change_component_name(twin, "main");
  EXPECT_EQ(&model->get_component("P main"), &twin);
  EXPECT_EQ(peer->phys_comp_names().size(), 1u);
  model->delete_component(twin);
  model->delete_component(pipe);
  // After both deletes, no name is left in the index.
  EXPECT_TRUE(peer->phys_comp_names().empty());

  auto other = other_case();
  tarno_component& stranger = other->add_component("Pipe", {0, 0}, "far");
  // Key 900 is held by no item of model, so the rename is refused with a message that uses the
  // stranger's complete name.
  stranger.set_comp_key(900);
  EXPECT_EQ(
      message_of<std::invalid_argument>([&] { model->change_component_name(stranger, "near"); }),
      "P far does not exist in model");
}

}  // namespace
