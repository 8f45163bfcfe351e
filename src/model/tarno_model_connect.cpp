// Joining the items of a case: physical components through nodes, control
// components through signal lines, a controller to a physical component's
// control point, a sensor to what it measures; and merging two nodes. Every
// check runs before the first record changes, so a refused connection leaves
// the case as it was. Items given as arguments are matched to the case by
// key, and the case's own item is the one joined.

#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "model/tarno_model.h"

namespace {

// The class sort key that, together with the control item type, marks a component as a sensor in
// is_sensor.
const std::string sensor_key = "SENSOR";
// Every line that connect_sensor makes carries this type, and check_line_ends tests the ends
// against it before the line exists.
const std::string sensor_line_type = "sensor";

// Both tests are needed: a physical component is never a sensor, whatever its class sort key.
bool is_sensor(const tarno_component& component) {
  return component.get_item_type() == tarno_type::control &&
         component.get_class_sort_key() == sensor_key;
}

// Returned rather than thrown, so each caller writes the throw. Used for a point out of range, a
// point without a core quantity, and any sensor point other than 1.
std::invalid_argument missing_point(const tarno_component& component, int point) {
  return std::invalid_argument(component.get_complete_name_spec() +
                               " does not have connection point " + std::to_string(point));
}

std::invalid_argument different_points(const tarno_item& first, const tarno_item& second) {
  return std::invalid_argument("Connect points are not of the same type of " +
                               first.get_complete_name_spec() + " and " +
                               second.get_complete_name_spec());
}

std::invalid_argument already_on_node(const tarno_node& node, const tarno_component& component) {
  return std::invalid_argument("Node " + node.get_complete_name_spec() +
                               " is already connected to component " +
                               component.get_complete_name_spec());
}

// Unlike the other refusals here this is a runtime_error, so a caller that catches only
// invalid_argument will not catch a taken sensor.
std::runtime_error sensor_taken(const tarno_component& sensor) {
  return std::runtime_error(sensor.get_complete_name_spec() +
                            " is already connected to a component");
}

// The core quantity of a hydraulic point; a point the component lacks, or
// one without a quantity, is refused.
std::string core_quant_at(const tarno_component& component, int point) {
  // Hydraulic points run from 1 to the count, so the control point (count + 1) is refused here.
  // For example, with two points, point 3 throws.
  if (point < 1 || point > component.get_number_of_connnect_points()) {
    throw missing_point(component, point);
  }
  std::string quantity;
  // An invalid_argument from the lookup is reported as a missing point; any other exception passes
  // through unchanged.
  try {
    quantity = component.get_core_quants(point);
  } catch (const std::invalid_argument&) {
    throw missing_point(component, point);
  }
  if (quantity.empty()) {
    throw missing_point(component, point);
  }
  return quantity;
}

// Returns the first node recorded at that point, or nullptr when the point is free.
tarno_node* node_at(const tarno_component& component, int point) {
  for (const auto& [at, node] : component.get_node_records()) {
    if (at == point) {
      return node;
    }
  }
  return nullptr;
}

// The lowest point at which the component holds the node (by key), 0 when none.
int point_of_node(const tarno_component& component, const tarno_node& node) {
  // Records are compared by key, not by address, so the case's own node is matched even when the
  // argument is a copy.
  for (const auto& [point, recorded] : component.get_node_records()) {
    if (recorded->get_key() == node.get_key()) {
      return point;
    }
  }
  return 0;
}

bool holds_line(const tarno_component& component, bool input_side) {
  return !component.get_sigline_records(input_side).empty();
}

// Both positions are checked before any index is read. For example, (0,0) and (4,2) give (2,1).
std::vector<float> midpoint(const tarno_item& first, const tarno_item& second) {
  const std::vector<float> a = first.get_position();
  const std::vector<float> b = second.get_position();
  for (const tarno_item* item : {&first, &second}) {
    if (item->get_position().size() < 2) {
      throw std::invalid_argument(item->get_complete_name_spec() +
                                  " has a position of fewer than two values");
    }
  }
  return {(a[0] + b[0]) * 0.5F, (a[1] + b[1]) * 0.5F};
}

// Runs the line's own end checks on a line that is not in the case, so that
// a refusal comes before a line is made.
void check_line_ends(const std::string& type, tarno_component& sender, int output_point,
                     tarno_component& receiver, int input_point) {
  // The probe is dropped when the function returns, so only an exception from its connect calls
  // has any effect.
  tarno_sig_line probe;
  probe.set_signal_line_type(type);
  probe.connect_output(sender, output_point);
  probe.connect_input(receiver, input_point);
}

}  // namespace

// The physical map is searched first, then the control map. The stored object is returned, so
// every later record change lands on the case's item and not on the caller's.
tarno_component& tarno_model::case_component(tarno_component& component) {
  const std::string key = component.get_key_as_string();
  if (auto found = phys_comps.find(key); found != phys_comps.end()) {
    return found->second;
  }
  if (auto found = ctrl_comps.find(key); found != ctrl_comps.end()) {
    return found->second;
  }
  throw std::invalid_argument(component.get_complete_name_spec() +
                              " does not exist in Tarno model");
}

tarno_node& tarno_model::case_node(tarno_node& node) {
  auto found = nodes.find(node.get_key_as_string());
  if (found == nodes.end()) {
    throw std::invalid_argument(node.get_complete_name_spec() + " does not exist in Tarno model");
  }
  return found->second;
}

// Argument order matters. A control sender with a physical receiver, a sensor included, is treated
// as a controller. A physical sender reaches the sensor path only when the receiver is a sensor.
// The result is a node or a signal line, hence the base type.
tarno_item& tarno_model::connect(tarno_component& first, int first_point, tarno_component& second,
                                 int second_point) {
  tarno_component& sender = case_component(first);
  tarno_component& receiver = case_component(second);
  // Compared by key, so two objects that stand for one item are also refused.
  if (sender.get_key_as_string() == receiver.get_key_as_string()) {
    throw std::invalid_argument("Cannot attach component to itself");
  }
  const bool sender_physical = sender.get_item_type() == tarno_type::physical;
  const bool receiver_physical = receiver.get_item_type() == tarno_type::physical;
  if (sender_physical && receiver_physical) {
    return connect_phys_comps(sender, first_point, receiver, second_point);
  }
  if (!sender_physical && !receiver_physical) {
    return connect_ctrl_comps(sender, first_point, receiver, second_point);
  }
  if (!sender_physical) {
    return connect_ctrl2phys_comps(sender, first_point, receiver, second_point);
  }
  if (is_sensor(receiver)) {
    return connect_sensor(sender, first_point, receiver, second_point);
  }
  throw std::invalid_argument("Invalid components given, cannot connect");
}

// Takes the first name in node_type_names order whose class is a node with this core quantity.
// Names that have no key, or are not nodes, are skipped. If no name fits, it throws.
std::string tarno_model::node_type_for(const std::string& core_quant) {
  for (const std::string& type_name : node_type_names) {
    const std::string class_key = definitions->get_key_of_type(type_name);
    if (!class_key.empty() && definitions->is_node(class_key) &&
        definitions->get_node_core_quant(class_key) == core_quant) {
      return type_name;
    }
  }
  throw std::invalid_argument("No node type has the core quantity " + core_quant);
}

tarno_node& tarno_model::connect_phys_comps(tarno_component& c1, int p1, tarno_component& c2,
                                            int p2) {
  // Both points are validated before either node record is read, so a bad point throws before
  // anything is added.
  const std::string q1 = core_quant_at(c1, p1);
  const std::string q2 = core_quant_at(c2, p2);
  if (q1 != q2) {
    throw different_points(c1, c2);
  }
  tarno_node* n1 = node_at(c1, p1);
  tarno_node* n2 = node_at(c2, p2);
  // Neither point is joined yet. The midpoint and the node type are worked out before add_node, so
  // a bad position or an unknown quantity adds no node.
  if (n1 == nullptr && n2 == nullptr) {
    const std::vector<float> position = midpoint(c1, c2);
    tarno_node& node = add_node(node_type_for(q1), position);
    c1.connect(node, p1);
    c2.connect(node, p2);
    node.connect(c1);
    node.connect(c2);
    return node;
  }
  // Asking again for a join that already exists returns the shared node and changes nothing.
  if (n1 != nullptr && n2 != nullptr) {
    if (n1->get_key_as_string() != n2->get_key_as_string()) {
      throw std::invalid_argument("Both components are already connected to different nodes.");
    }
    return *n1;
  }
  // Exactly one side has a node. For example, if c1 holds n1 at p1 and c2 is free at p2, then c2
  // joins n1 at p2.
  tarno_node& node = n1 != nullptr ? *n1 : *n2;
  tarno_component& joining = n1 != nullptr ? c2 : c1;
  const int point = n1 != nullptr ? p2 : p1;
  // A component holds a node at one point at most.
  if (point_of_node(joining, node) != 0) {
    throw already_on_node(node, joining);
  }
  joining.connect(node, point);
  node.connect(joining);
  return node;
}

void tarno_model::connect(tarno_component& component, int point, tarno_node& node) {
  const std::string key = component.get_key_as_string();
  // A control component gets through only if it is a sensor. Whether the node belongs to the case
  // is then checked inside connect_sensor.
  if (!phys_comps.contains(key)) {
    auto control = ctrl_comps.find(key);
    if (control == ctrl_comps.end() || !is_sensor(control->second)) {
      throw std::invalid_argument("Component " + component.get_complete_name_spec() +
                                  " is not a physical component in this tarno model");
    }
    // A sensor has its one point only.
    if (point != 1) {
      throw missing_point(control->second, point);
    }
    connect_sensor(node, control->second);
    return;
  }
  if (!nodes.contains(node.get_key_as_string())) {
    throw std::invalid_argument("Node " + node.get_complete_name_spec() +
                                " is not found in this tarno model");
  }
  tarno_component& own = phys_comps.at(key);
  tarno_node& own_node = nodes.at(node.get_key_as_string());
  if (core_quant_at(own, point) != own_node.get_core_quants()) {
    throw different_points(own, own_node);
  }
  // This check also refuses a repeat of a join that already exists at this same point, unlike
  // connect_phys_comps, which returns the node.
  if (point_of_node(own, own_node) != 0) {
    throw already_on_node(own_node, own);
  }
  // A different node already at this point is replaced. It is detached on both sides only after
  // every check has passed.
  if (tarno_node* previous = node_at(own, point)) {
    previous->disconnect(own);
    own.disconnect(point);
  }
  own.connect(own_node, point);
  own_node.connect(own);
}

tarno_sig_line& tarno_model::make_line(const std::string& type, tarno_component& sender,
                                       int output_point, tarno_component& receiver,
                                       int input_point) {
  // The probe refuses bad ends, and midpoint refuses bad positions, before add_sigline takes a
  // key. The sender records the line on its output side (false) and the receiver on its input side
  // (true).
  check_line_ends(type, sender, output_point, receiver, input_point);
  const std::vector<float> position = midpoint(sender, receiver);
  tarno_sig_line& line = add_sigline(type, position);
  sender.connect(line, output_point, false);
  receiver.connect(line, input_point, true);
  line.connect_output(sender, output_point);
  line.connect_input(receiver, input_point);
  return line;
}

tarno_sig_line& tarno_model::connect_ctrl_comps(tarno_component& sender, int a,
                                                tarno_component& receiver, int b) {
  // The sender's output channel a and the receiver's input channel b must have the same type. That
  // type becomes the type of the new line.
  const std::string type = sender.get_output_channel_type(a);
  if (type != receiver.get_input_channel_type(b)) {
    throw std::runtime_error("It is not possible to connect to different type of components");
  }
  const auto received = receiver.get_sigline_records(true);
  int lines_at_b = 0;
  for (const auto& [point, line] : received) {
    lines_at_b += point == b ? 1 : 0;
  }
  // The sender's output a may already feed other receivers. Only when point b is also in use does
  // the call turn into a lookup for an existing line from a to b.
  if (sender.is_sigline_connected(a, false) && lines_at_b > 0) {
    // Already joined only by a line that arrives at the very channel asked for.
    for (tarno_sig_line* line : sender.get_connected_sigline(a, false)) {
      if (line->get_input_component() != nullptr &&
          line->get_input_component()->get_key_as_string() == receiver.get_key_as_string() &&
          line->get_input_connection_point() == b) {
        return *line;
      }
    }
    throw std::invalid_argument("Both components are already connected to different signal lines.");
  }
  // A point with no line is never refused here. For example, if the maximum at b is 1 and one line
  // already arrives there, a second line is refused.
  if (lines_at_b > 0 && lines_at_b >= receiver.get_max_input_channels(b)) {
    throw std::invalid_argument("Connection point " + std::to_string(b) + " of " +
                                receiver.get_complete_name_spec() +
                                "is already occupied by a signal line");
  }
  return make_line(type, sender, a, receiver, b);
}

tarno_sig_line& tarno_model::connect_ctrl2phys_comps(tarno_component& controller, int a,
                                                     tarno_component& controlled, int b) {
  const std::string type = controller.get_output_channel_type(a);
  const std::string accepted = controlled.get_ctrl_input_type();
  if (type != accepted && accepted != "both") {
    throw std::invalid_argument("Control connectionpoints are not the same type");
  }
  // b must be the control point, one past the hydraulic points. For example, a component with two
  // points is controlled at point 3.
  if (b != controlled.get_number_of_connnect_points() + 1) {
    throw std::invalid_argument(
        "Control component can only be attached to control connect point of component");
  }
  if (!controlled.is_controlable()) {
    throw std::invalid_argument(controlled.get_complete_name_spec() + " is not controlable");
  }
  return make_line(type, controller, a, controlled, b);
}

tarno_item& tarno_model::connect_sensor(tarno_component& measured, int a, tarno_component& sensor,
                                        int b) {
  // The hydraulic points and the control point of the measured component.
  if (a < 1 || a > measured.get_number_of_connnect_points() + 1) {
    throw missing_point(measured, a);
  }
  // A sensor measures one thing: a line into it or a node, never both.
  if (sensor.is_sigline_connected(b, true) || !sensor.get_node_records().empty()) {
    throw sensor_taken(sensor);
  }
  check_line_ends(sensor_line_type, measured, a, sensor, b);
  const std::vector<float> position = midpoint(measured, sensor);
  // The list is filled once every check has passed; the line is made last.
  sensor.fill_sensor_list(measured, a);
  tarno_sig_line& line = add_sigline(sensor_line_type, position);
  measured.connect(line, a, false);
  sensor.connect(line, b, true);
  line.connect_output(measured, a);
  line.connect_input(sensor, b);
  return line;
}

void tarno_model::connect_sensor(tarno_node& node, tarno_component& sensor) {
  auto found = nodes.find(node.get_key_as_string());
  if (found == nodes.end()) {
    throw std::invalid_argument("Node " + node.get_complete_name_spec() +
                                " is not found in this tarno model");
  }
  tarno_node& own_node = found->second;
  // The sensor is joined at point 1, its only point. fill_sensor_list runs before either record
  // changes.
  if (!sensor.get_node_records().empty() || holds_line(sensor, true)) {
    throw sensor_taken(sensor);
  }
  sensor.fill_sensor_list(own_node);
  own_node.connect(sensor);
  sensor.connect(own_node, 1);
}

void tarno_model::merge_nodes(tarno_node& kept, tarno_node& merged) {
  tarno_node& gone = case_node(merged);
  tarno_node& target = case_node(kept);
  if (gone.get_key_as_string() == target.get_key_as_string()) {
    throw std::invalid_argument("Cannot merge node " + target.get_complete_name_spec() +
                                " with itself");
  }
  // Every component must be able to join the kept node before one moves.
  std::vector<std::pair<tarno_component*, int>> moves;
  // A sensor skips the quantity check and the already-joined check. When it moves, connect routes
  // it to connect_sensor, which again requires point 1.
  for (tarno_component* component : gone.get_connected_components()) {
    const int point = point_of_node(*component, gone);
    // A point of 0 means gone lists a component that does not record gone back, and the merge is
    // refused before any move.
    if (point == 0) {
      throw std::runtime_error(gone.get_complete_name_spec() + " not connected to component " +
                               component->get_complete_name_spec());
    }
    if (!is_sensor(*component)) {
      if (core_quant_at(*component, point) != target.get_core_quants()) {
        throw different_points(*component, target);
      }
      if (point_of_node(*component, target) != 0) {
        throw already_on_node(target, *component);
      }
    }
    moves.emplace_back(component, point);
  }
  // The loop walks its own list of moves. Each move detaches both sides and then joins through the
  // public connect, so the per-point checks run again before delete_node removes gone.
  for (auto [component, point] : moves) {
    gone.disconnect(*component);
    component->disconnect(point);
    connect(*component, point, target);
  }
  delete_node(gone);
}
