// Replacing items: a new item of another class takes an old one's place.
// Type changes and the upgrade of obsolete classes share one routine: the new
// item is added and takes the old one's values and texts, every move of a
// node or line is checked against it, and only then do the connections and
// the name move over and the old item go. A refusal takes the new item out
// again and restores the key counter and the modes, so the case is as it was.

#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "model/item_carry.h"
#include "model/tarno_model.h"

namespace {

const std::string sensor_key = "SENSOR";

bool is_sensor(const tarno_component& component) {
  return component.get_item_type() == tarno_type::control &&
         component.get_class_sort_key() == sensor_key;
}

bool is_table_kind(const tarno_property& property) {
  const char field = property.get_property_spec_inp_fld();
  return field == 'N' || field == 'S' || field == 'T';
}

bool is_input_kind(tarno_property_types type) {
  return type == HIS || type == CIS || type == NIS;
}

// The core quantity of a hydraulic point, "" where the class has none.
std::string core_at(const tarno_component& component, int point) {
  try {
    return component.get_core_quants(point);
  } catch (const std::invalid_argument&) {
    return "";
  }
}

std::invalid_argument different_points(const tarno_item& first, const tarno_item& second) {
  return std::invalid_argument("Connect points are not of the same type of " +
                               first.get_complete_name_spec() + " and " +
                               second.get_complete_name_spec());
}

std::invalid_argument lost(const tarno_item& old, const tarno_item& fresh, int point,
                           const tarno_item& connection) {
  return std::invalid_argument("Cannot replace " + old.get_complete_name_spec() + " by " +
                               fresh.get_type_name() + ": it cannot take " +
                               connection.get_complete_name_spec() + " at point " +
                               std::to_string(point));
}

// Runs the line's own end checks on a probe, so nothing is recorded.
bool takes_line(tarno_component& fresh, const tarno_sig_line& line, int point, bool input_side) {
  if (input_side && fresh.get_item_type() == tarno_type::physical && !fresh.is_controlable()) {
    return false;
  }
  tarno_sig_line probe;
  probe.set_signal_line_type(line.get_signal_line_type());
  try {
    if (input_side) {
      probe.connect_input(fresh, point);
    } else {
      probe.connect_output(fresh, point);
    }
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

int point_of(const tarno_component& component, const tarno_node& node) {
  for (const auto& [point, recorded] : component.get_node_records()) {
    if (recorded->get_key() == node.get_key()) {
      return point;
    }
  }
  throw std::runtime_error(node.get_complete_name_spec() + " not connected to component " +
                           component.get_complete_name_spec());
}

void take_values(tarno_item& fresh, tarno_item& old) {
  for (auto& [description, property] : fresh) {
    auto source = old.find(description);
    if (!is_input_kind(property.get_property_type()) || source == old.end()) {
      continue;
    }
    // Values only: the new class keeps its own index, specification code and
    // storage keys, so each value lands at its own position.
    if (is_table_kind(property) && is_table_kind(source->second)) {
      property.get_table().copy_table(source->second.get_table());
    } else if (!is_table_kind(source->second) && source->second.get_spec_status()) {
      property.copy_data(source->second);
    }
    property.set_modified(true);
  }
}

// The replacement takes the old item's place: besides what a copy keeps, its
// editing marks too.
template <typename Item>
void take_texts(Item& fresh, Item& old) {
  item_carry::carry_held(fresh, old);
  fresh.set_user_name(old.get_user_name());
  fresh.set_date_mod(old.get_date_mod());
  fresh.set_sequence_number(old.get_sequence_number());
}

}  // namespace

struct tarno_model::replace_plan {
  // to 0: the connection does not move (a node lets go, a line is deleted).
  struct node_move {
    tarno_node* node;
    int from;
    int to;
  };
  struct line_move {
    tarno_sig_line* line;
    bool input_side;
    int from;
    int to;
  };
  std::vector<node_move> nodes;
  std::vector<line_move> lines;
};

tarno_model::replace_plan tarno_model::plan_component(tarno_component& old, tarno_component& fresh,
                                                      replace_rule rule) {
  const bool physical = old.get_item_type() == tarno_type::physical;
  const int old_points = old.get_number_of_connnect_points();
  const int new_points = fresh.get_number_of_connnect_points();
  // Hydraulic points keep their numbers, the control point moves to the new
  // class's; a control component's channels keep theirs.
  auto target = [&](int point) {
    if (!physical) {
      return point;
    }
    if (point == old_points + 1) {
      return new_points + 1;
    }
    return point <= new_points ? point : 0;
  };
  replace_plan plan;
  for (const auto& [point, node] : old.get_node_records()) {
    int to = physical ? target(point) : (is_sensor(fresh) ? 1 : 0);
    if (to != 0 && physical && core_at(fresh, to) != node->get_core_quants()) {
      throw different_points(fresh, *node);
    }
    if (to == 0 && rule == replace_rule::upgrade) {
      throw lost(old, fresh, point, *node);
    }
    plan.nodes.push_back({node, point, to});
  }
  for (bool input_side : {true, false}) {
    std::unordered_map<int, int> taken;
    for (const auto& [point, line] : old.get_sigline_records(input_side)) {
      int to = target(point);
      if (to != 0 && !takes_line(fresh, *line, to, input_side)) {
        to = 0;
      }
      if (to != 0 && input_side && !physical && ++taken[to] > fresh.get_max_input_channels(to)) {
        to = 0;
      }
      if (to == 0 && rule == replace_rule::upgrade) {
        throw lost(old, fresh, point, *line);
      }
      plan.lines.push_back({line, input_side, point, to});
    }
  }
  return plan;
}

void tarno_model::apply_plan(const replace_plan& plan, tarno_component& old,
                             tarno_component& fresh) {
  for (const auto& move : plan.nodes) {
    move.node->disconnect(old);
    old.disconnect(move.from);
    if (move.to != 0) {
      fresh.connect(*move.node, move.to);
      move.node->connect(fresh);
    }
  }
  std::vector<tarno_sig_line*> dropped;
  for (const auto& move : plan.lines) {
    if (move.to == 0) {
      dropped.push_back(move.line);
      continue;
    }
    // The line keeps its key, name, texts and flags; only the end moves.
    old.disconnect(*move.line);
    if (move.input_side) {
      move.line->connect_input(fresh, move.to);
    } else {
      move.line->connect_output(fresh, move.to);
    }
    fresh.connect(*move.line, move.to, move.input_side);
    move.line->set_modified(true);
  }
  delete_lines(dropped);
}

void tarno_model::check_free_name(const tarno_item& old, const tarno_item& fresh) {
  const std::string complete = fresh.get_name_prefix() + " " + old.get_name();
  // A name the old item shared already is no new clash.
  if (complete != old.get_complete_name_spec() && check_name(complete, fresh.get_key_as_string())) {
    throw std::invalid_argument("An item with name " + complete + " already exists");
  }
}

void tarno_model::rename_replacement(tarno_component& fresh, const std::string& name) {
  // The new component's one entry is its default name.
  auto& index = names_of(fresh);
  erase_name_entry(index, fresh.get_complete_name_spec(), &fresh);
  fresh.set_name(name);
  index[fresh.get_complete_name_spec()] = &fresh;
}

void tarno_model::replace_component(tarno_component& old, const std::string& type_name,
                                    replace_rule rule, bool apply) {
  const std::string class_key = component_class_key(type_name);
  // Checked before anything is made: adding a first control component would
  // switch the modes.
  if (definitions->is_phys_comp(class_key) != (old.get_item_type() == tarno_type::physical)) {
    throw std::invalid_argument(
        "Cannot convert control component to physical component or visa versa");
  }
  const int counter = next_seq_nr;
  const auto modes = mode_options;
  tarno_component& fresh = add_component(type_name, old.get_position());
  const std::string fresh_key = fresh.get_key_as_string();
  auto undo = [&] {
    discard_new_component(fresh_key);
    next_seq_nr = counter;
    for (const auto& [name, flag] : modes) {
      mode_options[name] = flag;
    }
  };
  replace_plan plan;
  try {
    // Species beyond the case's count travel with the values, as in a copy.
    fresh.set_number_of_species(nullptr);
    take_values(fresh, old);
    take_texts(fresh, old);
    if (fresh.get_item_type() == tarno_type::physical) {
      fresh.set_number_of_species(&species_count);
    }
    check_free_name(old, fresh);
    plan = plan_component(old, fresh, rule);
  } catch (...) {
    undo();
    throw;
  }
  if (!apply) {
    undo();
    return;
  }
  apply_plan(plan, old, fresh);
  const std::string name = old.get_name();
  delete_component(old);
  rename_replacement(fresh, name);
}

void tarno_model::replace_node(tarno_node& old, const std::string& type_name, replace_rule rule,
                               bool apply) {
  const int counter = next_seq_nr;
  tarno_node& fresh = add_node(type_name, old.get_position());
  const std::string fresh_key = fresh.get_key_as_string();
  auto undo = [&] {
    erase_name_entry(node_names, fresh.get_complete_name_spec(), &fresh);
    retire_item(nodes, nodes.find(fresh_key));
    --num_nodes;
    next_seq_nr = counter;
  };
  std::vector<std::pair<tarno_component*, int>> moves;
  try {
    take_values(fresh, old);
    take_texts(fresh, old);
    check_free_name(old, fresh);
    // Every component must fit the new node before one moves; sensors
    // measure at any node.
    for (tarno_component* component : old.get_connected_components()) {
      const int point = point_of(*component, old);
      if (!is_sensor(*component) && core_at(*component, point) != fresh.get_core_quants()) {
        throw different_points(*component, fresh);
      }
      moves.emplace_back(component, point);
    }
  } catch (...) {
    undo();
    throw;
  }
  // Both rules move every component: a node has nothing the new class lacks.
  static_cast<void>(rule);
  if (!apply) {
    undo();
    return;
  }
  for (auto [component, point] : moves) {
    old.disconnect(*component);
    component->disconnect(point);
    component->connect(fresh, point);
    fresh.connect(*component);
  }
  const std::string name = old.get_name();
  delete_node(old);
  erase_name_entry(node_names, fresh.get_complete_name_spec(), &fresh);
  fresh.set_name(name);
  node_names[fresh.get_complete_name_spec()] = &fresh;
}

void tarno_model::change_comp_type(std::string name, std::string type_name) {
  replace_component(get_component(name), type_name, replace_rule::type_change, true);
}

void tarno_model::change_node_type(std::string name, std::string type_name) {
  replace_node(get_node(name), type_name, replace_rule::type_change, true);
}

void tarno_model::change_component_name(tarno_component& component, std::string name) {
  const std::string key = component.get_key_as_string();
  tarno_component* own = find_any_component(key);
  if (own == nullptr) {
    throw std::invalid_argument(component.get_complete_name_spec() + " does not exist in model");
  }
  // The setter checks the length before it changes anything.
  own->set_name(name);
  auto& index = names_of(*own);
  erase_name_entries(index, own);
  index[own->get_complete_name_spec()] = own;
}
