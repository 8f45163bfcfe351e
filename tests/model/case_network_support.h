/*
 * Supplies test helpers for model cases. expect_same_case walks saved and opened through
 * tarno_model_test_peer, matching physical components, control components, nodes and signal lines
 * by key, and hands each pair down through expect_same_component, expect_same_item,
 * expect_same_property and expect_same_table; it then compares units, case-wide variables and mode
 * options, and compare_options can switch three of these checks off. network_builder fills an
 * empty model in a fixed order: physical components and their joins, free nodes, control
 * components and their joins, then texts and inputs, and last the case settings and the switch to
 * transient mode.
 */
#ifndef TARNO_TESTS_MODEL_CASE_NETWORK_SUPPORT_H_
#define TARNO_TESTS_MODEL_CASE_NETWORK_SUPPORT_H_

// A network holding every class the catalogue offers, joined the ways a
// script joins them, and the item-by-item comparison of two cases that the
// round trips through a save and the upgrade of old cases check with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tarno_model_test_support.h"

namespace case_network {

// What a comparison leaves out: a rebuilt case stores its tables under keys
// of its own and starts from the template's units; a replaced node has a new
// key and is matched by name.
struct compare_options {
  // When true, the storage key of each table column is compared.
  bool storage_keys = true;
  // When true, the case units and unit group are compared.
  bool units = true;
  // When true, connected nodes are matched by key, otherwise by complete name.
  bool node_keys = true;
};

inline bool is_table_field(char field) {
  // A property whose input field has one of these codes is compared as a table instead of as a
  // scalar.
  return field == 'N' || field == 'S' || field == 'T';
}

inline bool same_float(float a, float b) {
  // NaN never equals NaN, so two NaNs count as the same value.
  return a == b || (std::isnan(a) && std::isnan(b));
}

inline void expect_same_table(const tarno_table& a, const tarno_table& b, const std::string& where,
                              const compare_options& options) {
  // The column lists must match in order, since each column of a is then looked up by name in b; a
  // failed ASSERT returns from this helper only.
  ASSERT_EQ(a.get_descriptions(), b.get_descriptions()) << where;
  for (const std::string& column : a.get_descriptions()) {
    const tarno_table_data& x = *a.get_table_data(column);
    const tarno_table_data& y = *b.get_table_data(column);
    // Both vectors are compared whatever the column's kind, so values in the unused vector count
    // too.
    EXPECT_EQ(x.float_data, y.float_data) << where << " / " << column;
    EXPECT_EQ(x.string_data, y.string_data) << where << " / " << column;
    if (options.storage_keys) {
      EXPECT_EQ(x.key, y.key) << where << " / " << column;
    }
  }
}

// Inputs (specified flag, value, choice, list, table) and calculated values.
inline void expect_same_property(tarno_property& a, tarno_property& b, const std::string& where,
                                 const compare_options& options = {}) {
  // The scalar is compared only when both sides are specified and the field is not a table field.
  EXPECT_EQ(a.get_spec_status(), b.get_spec_status()) << where;
  if (a.get_spec_status() && b.get_spec_status() &&
      !is_table_field(a.get_property_spec_inp_fld())) {
    EXPECT_TRUE(same_float(a.get_scalar_float(), b.get_scalar_float()))
        << where << ": " << a.get_scalar_float() << " vs " << b.get_scalar_float();
  }
  EXPECT_EQ(a.get_selected_item(), b.get_selected_item()) << where;
  EXPECT_EQ(a.get_list(), b.get_list()) << where;
  // The input field of a decides whether the tables are compared.
  if (is_table_field(a.get_property_spec_inp_fld())) {
    expect_same_table(a.get_table(), b.get_table(), where, options);
  }
}

inline void expect_same_item(tarno_item& a, tarno_item& b, const compare_options& options = {}) {
  // Complete name of a, put before each failure message.
  const std::string where = a.get_complete_name_spec();
  EXPECT_EQ(a.get_key_as_string(), b.get_key_as_string()) << where;
  EXPECT_EQ(a.get_complete_name_spec(), b.get_complete_name_spec());
  EXPECT_EQ(a.get_class_name(), b.get_class_name()) << where;
  EXPECT_EQ(a.get_class_sort_key(), b.get_class_sort_key()) << where;
  EXPECT_EQ(a.get_type_name(), b.get_type_name()) << where;
  EXPECT_EQ(a.get_comment(), b.get_comment()) << where;
  EXPECT_EQ(a.get_user_name(), b.get_user_name()) << where;
  EXPECT_EQ(a.get_date_mod(), b.get_date_mod()) << where;
  EXPECT_EQ(a.get_model_name(), b.get_model_name()) << where;
  EXPECT_EQ(a.get_ref_id(), b.get_ref_id()) << where;
  EXPECT_EQ(a.get_material_name(), b.get_material_name()) << where;
  EXPECT_EQ(a.get_keywords(), b.get_keywords()) << where;
  // The case file holds no position of a signal line.
  if (a.get_item_type() != tarno_type::signal_line) {
    EXPECT_EQ(a.get_position(), b.get_position()) << where;
  }
  EXPECT_EQ(a.get_sequence_number(), b.get_sequence_number()) << where;
  EXPECT_EQ(a.is_disused(), b.is_disused()) << where;
  if (a.has_action_table()) {
    EXPECT_EQ(a.is_action_table_used(), b.is_action_table_used()) << where;
  }
  // Only properties of the types HIS, CIS, NIS and HCS are compared; the rest are skipped.
  for (auto& [description, property] : a) {
    const tarno_property_types type = property.get_property_type();
    if (type != HIS && type != CIS && type != NIS && type != HCS) {
      continue;
    }
    // A property that a has and b lacks ends this item's comparison.
    ASSERT_TRUE(b.contains_property(description)) << where << " / " << description;
    expect_same_property(property, b.get_property(description), where + " / " + description,
                         options);
  }
}

inline void expect_same_component(tarno_component& a, tarno_component& b,
                                  const compare_options& options = {}) {
  expect_same_item(a, b, options);
  const std::string where = a.get_complete_name_spec();
  EXPECT_EQ(a.get_physcomp_type(), b.get_physcomp_type()) << where;
  EXPECT_EQ(a.get_num_elements(), b.get_num_elements()) << where;
  EXPECT_EQ(a.get_angle_rad(), b.get_angle_rad()) << where;
  EXPECT_EQ(a.get_is_flipped(), b.get_is_flipped()) << where;
  // Connection points are numbered from 1 up to a's count.
  for (int point = 1; point <= a.get_number_of_connnect_points(); ++point) {
    ASSERT_EQ(a.is_node_connected(point), b.is_node_connected(point)) << where << " " << point;
    if (a.is_node_connected(point)) {
      // With node_keys off, a replaced node is accepted when its complete name matches.
      if (options.node_keys) {
        EXPECT_EQ(a.get_connected_node(point).get_key_as_string(),
                  b.get_connected_node(point).get_key_as_string());
      } else {
        EXPECT_EQ(a.get_connected_node(point).get_complete_name_spec(),
                  b.get_connected_node(point).get_complete_name_spec());
      }
    }
  }
}

// Sorted so the order in which components were joined to the node does not matter.
inline std::vector<std::string> component_keys(const tarno_node& node) {
  std::vector<std::string> keys;
  for (const tarno_component* component : node.get_connected_components()) {
    keys.push_back(component->get_key_as_string());
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

template <typename T>
inline std::vector<T> sorted(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values;
}

inline void expect_same_case(tarno_model& saved, tarno_model& opened,
                             const compare_options& options = {}) {
  tarno_model_test_peer a(saved);
  tarno_model_test_peer b(opened);
  // Equal sizes plus every key of a found in b means both maps hold the same keys; each map below
  // is checked the same way.
  ASSERT_EQ(a.phys_comps().size(), b.phys_comps().size());
  for (auto& [key, component] : a.phys_comps()) {
    ASSERT_TRUE(b.phys_comps().contains(key)) << key;
    expect_same_component(component, b.phys_comps().at(key), options);
  }
  ASSERT_EQ(a.ctrl_comps().size(), b.ctrl_comps().size());
  for (auto& [key, component] : a.ctrl_comps()) {
    ASSERT_TRUE(b.ctrl_comps().contains(key)) << key;
    expect_same_component(component, b.ctrl_comps().at(key), options);
  }
  ASSERT_EQ(a.nodes().size(), b.nodes().size());
  for (auto& [key, node] : a.nodes()) {
    ASSERT_TRUE(b.nodes().contains(key)) << key;
    expect_same_item(node, b.nodes().at(key), options);
    // A node's connections are compared through the sorted keys of its components.
    EXPECT_EQ(component_keys(node), component_keys(b.nodes().at(key))) << key;
  }
  ASSERT_EQ(a.sig_lines().size(), b.sig_lines().size());
  for (auto& [key, line] : a.sig_lines()) {
    ASSERT_TRUE(b.sig_lines().contains(key)) << key;
    tarno_sig_line& other = b.sig_lines().at(key);
    expect_same_item(line, other, options);
    EXPECT_EQ(line.get_signal_line_type(), other.get_signal_line_type()) << key;
    // Both ends of a signal line are matched by component key and connection point.
    EXPECT_EQ(line.get_output_component()->get_key_as_string(),
              other.get_output_component()->get_key_as_string());
    EXPECT_EQ(line.get_input_component()->get_key_as_string(),
              other.get_input_component()->get_key_as_string());
    EXPECT_EQ(line.get_output_connection_point(), other.get_output_connection_point()) << key;
    EXPECT_EQ(line.get_input_connection_point(), other.get_input_connection_point()) << key;
  }
  if (options.units) {
    EXPECT_EQ(sorted(saved.get_case_units()), sorted(opened.get_case_units()));
    EXPECT_EQ(a.unit_group(), b.unit_group());
  }
  // Each case-wide variable of saved must exist in opened and is compared as a property.
  for (auto& [description, variable] : a.glob_vars()) {
    ASSERT_TRUE(b.glob_vars().contains(description)) << description;
    expect_same_property(variable, b.glob_vars().at(description), description, options);
  }
  for (auto& [name, mode] : a.mode_options()) {
    ASSERT_TRUE(b.mode_options().contains(name)) << name;
    // Mode options are compared by their scalar value alone, with plain equality.
    EXPECT_EQ(mode.get_scalar_float(), b.mode_options().at(name).get_scalar_float()) << name;
  }
}

inline std::vector<float> ramp(int n, float start, float step) {
  // ramp(n, start, step) gives start + step·i for i from 0 to n−1; ramp(3, 1, -0.5) gives 1, 0.5,
  // 0.
  std::vector<float> values(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    values[static_cast<std::size_t>(i)] = start + step * static_cast<float>(i);
  }
  return values;
}

// Builds the network into model (a new, empty case).
class network_builder {
 public:
  // Keeps a reference, so the model must outlive the builder.
  explicit network_builder(tarno_model& target) : model(target) {}

  tarno_component& add(const std::string& type, float x, float y) {
    // Places a new component of the given catalogue type at (x, y) and returns it.
    return model.add_component(type, {x, y});
  }

  void build_network() {
    tarno_model& m = model;
    // All physical components are added before any connection, so each connect can name both ends.
    tarno_component& head = add("Fixed head", 0, 0);
    tarno_component& pipe = add("Pipe", 10, 0);
    tarno_component& conduit = add("Rectangular conduit", 20, 0);
    tarno_component& valve = add("Control valve", 30, 0);
    tarno_component& check = add("Check valve", 40, 0);
    tarno_component& pump = add("Pump", 50, 0);
    tarno_component& flow = add("Discharge boundary", 60, 0);
    tarno_component& consumer = add("Consumer", 25, 10);
    tarno_component& tank = add("Tank", 35, 10);
    tarno_component& species = add("Multi species supplier tank", 45, 10);
    tarno_component& heat1 = add("Heat exchanger", 0, 50);
    tarno_component& heat2 = add("Heat exchanger", 10, 50);
    tarno_component& salt = add("Salt leak", 0, 70);
    // Head, pipe, conduit, control valve, check valve, pump and discharge boundary form one chain;
    // consumer, tank and species tank then join points already in it.
    m.connect(head, 1, pipe, 1);
    // The cast throws std::bad_cast if the item returned for the pipe–conduit join is not a node.
    tarno_node& middle = dynamic_cast<tarno_node&>(m.connect(pipe, 2, conduit, 1));
    m.connect(conduit, 2, valve, 1);
    m.connect(valve, 2, check, 1);
    m.connect(check, 2, pump, 1);
    m.connect(pump, 2, flow, 1);
    m.connect(consumer, 1, conduit, 2);
    m.connect(tank, 1, check, 2);
    m.connect(species, 1, pump, 2);
    // The two heat exchangers join only each other, apart from the main chain.
    m.connect(heat1, 2, heat2, 1);
    tarno_node& zout = m.add_node("Zoutlek node", {0, 80});
    // A node added on its own is joined to the salt leak through the overload that takes a node.
    m.connect(salt, 1, zout);
    // Heat node stays unconnected.
    m.add_node("Heat node", {5, 60});

    tarno_component& sensor = add("Sensor", 10, 20);
    tarno_component& node_sensor = add("Sensor", 20, 20);
    tarno_component& pid = add("PID controller", 30, 20);
    tarno_component& adder = add("Signal adder", 40, 20);
    tarno_component& speed = add("Pump speed controller", 50, 20);
    tarno_component& timetab = add("Time table", 60, 20);
    // sensor joins pipe point 1 and node_sensor the middle node; then sensor joins pid, pid the
    // valve's point 3, node_sensor and timetab the adder, the adder the speed controller, and that
    // the pump's point 3.
    m.connect(pipe, 1, sensor, 1);
    m.connect(node_sensor, 1, middle);
    m.connect(sensor, 1, pid, 1);
    m.connect(pid, 1, valve, 3);
    // Two sources share adder point 1.
    m.connect(node_sensor, 1, adder, 1);
    m.connect(timetab, 1, adder, 1);
    m.connect(adder, 1, speed, 1);
    m.connect(speed, 1, pump, 3);

    // Texts come after every connection so that the nodes and signal lines made by connect are
    // filled too.
    fill_texts();
    fill_inputs(pipe, conduit, valve, pump, head, flow, species, middle);
    sensor.get_property("Quantity").set_scalar(std::string("Head"));
    node_sensor.get_property("Quantity").set_scalar(std::string("Head"));
    pid.get_property("Setpoint").set_scalar(12.5F);
    pid.get_property("Setpoint source").set_scalar(2.0F);
    timetab.get_property("Action table")
        .get_table()
        .set_float_data({ramp(120, 0.0F, 0.5F), ramp(120, 1.0F, -0.01F)});
    speed.get_property("Target speed").set_scalar(1450.0F);

    // Settings and the length unit go in before the switch to transient mode, which is the last
    // step.
    m.get_property("Time step").set_scalar(0.02F);
    m.set_unit("length", "ft");
    m.switch_to_transient_mode();
  }

  // Texts, keywords (with and without blanks), disused flags, sequence
  // numbers, rotation and mirroring on items of every kind.
  void fill_texts() {
    // One counter numbers physical components, control components and nodes in that order without
    // gaps.
    int sequence = 1;
    for (tarno_component* component : model.get_all_components()) {
      if (component->get_item_type() != tarno_type::physical)
        continue;
      component->set_comment("comment of " + component->get_name());
      component->set_user_name("tester");
      component->set_date_mod("2026-JAN-02 10:11");
      // A reference text of 120 characters.
      component->set_ref_id(std::string(120, 'r'));
      // The counter advances before the keywords, angle and flip use it: the first component gets
      // number 1 and then works with 2, so main, east, angle 0.5, not flipped; the second gets 2
      // and works with 3, so main line, east side, angle 0.75, flipped.
      component->set_sequence_number(sequence++);
      component->add_keyword(sequence % 2 == 0 ? "main" : "main line");
      component->add_keyword(sequence % 2 == 0 ? "east" : "east side");
      component->set_angle(0.25F * static_cast<float>(sequence));
      component->set_flipped(sequence % 3 == 0);
      component->set_model_name("model " + std::to_string(sequence));
      // Only pipes get a material.
      if (component->is_pipe()) {
        component->set_material_name("steel");
      }
    }
    for (tarno_component* component : control_components()) {
      component->set_comment("control " + component->get_name());
      component->set_ref_id("ref");
      component->set_sequence_number(sequence++);
      component->add_keyword("ctrl");
      component->set_angle(1.5F);
      component->set_flipped(true);
    }
    for (tarno_node* node : model.get_all_nodes()) {
      node->set_comment("node " + node->get_name());
      node->set_user_name("n-user");
      node->set_sequence_number(sequence++);
      node->add_keyword("junction a");
    }
    for (tarno_sig_line* line : model.get_all_signal_lines()) {
      line->set_comment("line");
      line->set_user_name("l-user");
      line->set_date_mod("2026-FEB-03 04:05");
      line->add_keyword("wire");
    }
    // Whichever component comes first in the list is marked disused.
    model.get_all_components().front()->set_disused(true);
  }

  std::vector<tarno_component*> control_components() {
    std::vector<tarno_component*> list;
    // The peer is a temporary; the pointers refer to entries of the model's own control component
    // map.
    for (auto& [key, component] : tarno_model_test_peer(model).ctrl_comps()) {
      list.push_back(&component);
    }
    return list;
  }

  void fill_inputs(tarno_component& pipe, tarno_component& conduit, tarno_component& valve,
                   tarno_component& pump, tarno_component& head, tarno_component& flow,
                   tarno_component& species, tarno_node& middle) {
    // A long l-h profile: its columns need two storage records each.
    pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
    // Filled after the geometry input is set to l-h; 150 rows per column.
    tarno_table& profile = pipe.get_property("Profile").get_table();
    profile.set_float_column("X-distance", ramp(150, 0.0F, 2.0F));
    profile.set_float_column("Height", ramp(150, 5.0F, 0.1F));
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    pipe.get_property("Initial discharge").set_scalar(0.05F);
    conduit.get_property("Length").set_scalar(200.0F);
    conduit.get_property("Inner width").set_scalar(1.0F);
    conduit.get_property("Inner height").set_scalar(0.5F);
    conduit.get_property("Cross section").set_scalar(std::string("Rectangle"));
    valve.get_property("Inner diameter").set_scalar(0.2F);
    valve.get_property("Valve characteristic")
        .get_table()
        .set_float_data({ramp(5, 0.0F, 0.25F), ramp(5, 10.0F, -2.0F)});
    valve.get_property("Action table")
        .get_table()
        .set_float_data({ramp(3, 0.0F, 1.0F), ramp(3, 1.0F, -0.5F)});
    // Turns on the action table filled just above.
    valve.set_use_action_table(true);
    pump.get_property("Pump curve")
        .get_table()
        .set_float_data({ramp(101, 0.0F, 0.01F), ramp(101, 50.0F, -0.3F)});
    pump.get_property("Rated speed").set_scalar(1450.0F);
    head.get_property("Head mode").set_scalar(2.0F);
    head.get_property("Head table")
        .get_table()
        .set_float_data({ramp(4, 0.0F, 10.0F), ramp(4, 20.0F, 1.0F)});
    flow.get_property("Discharge pattern")
        .get_table()
        .set_float_column("Pattern factor", ramp(230, 1.0F, 0.01F));
    std::vector<std::string> names;
    // 105 names, each at least 46 characters: 16 for "species number 0" plus 30.
    for (int i = 0; i < 105; ++i) {
      names.push_back("species number " + std::to_string(i) + std::string(30, 'x'));
    }
    species.get_property("Species names").get_table().set_string_column("Species name", names);
    species.get_property("Species concentrations")
        .get_table()
        .set_float_column("Concentration", ramp(105, 0.1F, 0.1F));
    middle.get_property("Elevation").set_scalar(3.5F);
    // A demand pattern of 24 rows on the middle node.
    middle.get_property("Demand pattern")
        .get_table()
        .set_float_column("Pattern factor", ramp(24, 1.0F, 0.05F));
  }

 private:
  // The case being built; the builder does not own it.
  tarno_model& model;
};

}  // namespace case_network

#endif  // TARNO_TESTS_MODEL_CASE_NETWORK_SUPPORT_H_
