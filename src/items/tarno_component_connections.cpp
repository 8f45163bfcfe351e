/*
 * Keeps a component's connection records: the node at each hydraulic point and the signal lines on
 * the receiving and sending side of each point. Nodes at points 1 and 2 sit in the two-slot
 * end_nodes array and further ones in further_nodes, sorted by point, and node_at and visit_nodes
 * read both in point order. Lines sit in two multimaps keyed by point, several per point in
 * recorded order. connect and disconnect change these records and mark the item modified, the
 * query functions read them, and fill_sensor_list builds a sensor's "Quantity" choices from the
 * definitions and the measured item's output properties.
 */
#include <algorithm>
#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"
#include "items/tarno_sig_line.h"

namespace {

const std::string sensor_key = "SENSOR";

// Lines of one point sit together in the multimap, in recorded order.
bool erase_line(tarno_component::sigline_map& lines, int key) {
  // Lines are matched by key, and only the first matching record on this side is erased.
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->second->get_key() == key) {
      lines.erase(it);
      return true;
    }
  }
  return false;
}

const tarno_sig_line* find_by_name(const tarno_component::sigline_map& lines,
                                   const std::string& complete_name, int& point) {
  // point is written only on a match, so a caller's earlier value survives a miss.
  for (const auto& [at, line] : lines) {
    if (line->get_complete_name_spec() == complete_name) {
      point = at;
      return line;
    }
  }
  return nullptr;
}

}  // namespace

// Points below 1 can never be valid; refusing them keeps records at point 0
// (which lookups treat as none) from existing at all.
void tarno_component::check_point(int point) const {
  // There is no upper bound here: connect records any point from 1 up, and only get_connected_node
  // holds reads to number_of_connect_points.
  if (point < 1) {
    throw std::invalid_argument(
        "Connect point number greater then number of connection points of component " +
        get_complete_name_spec());
  }
}

void tarno_component::connect(tarno_node& node, int point) {
  // A physical component takes only nodes of the node type. A control component takes a node of
  // any type only if it is a sensor.
  bool refused = item_type == tarno_type::physical ? node.get_item_type() != tarno_type::node
                                                   : class_sort_key != sensor_key;
  if (refused) {
    throw std::invalid_argument("Invalid connection: " + get_complete_name_spec() + " and " +
                                node.get_complete_name_spec());
  }
  // This check must come before the index below, since a point of 0 or less would index end_nodes
  // at -1 or below.
  check_point(point);
  // An occupied point keeps its node; the case model checks occupancy first.
  if (point <= 2) {
    if (end_nodes[point - 1] == nullptr) {
      end_nodes[point - 1] = &node;
    }
  } else {
    // lower_bound keeps further_nodes sorted. Example: with records at 3 and 5, connecting at 4
    // inserts between them; connecting at 5 again finds the record and changes nothing.
    auto at =
        std::lower_bound(further_nodes.begin(), further_nodes.end(), point,
                         [](const auto& record, int wanted) { return record.first < wanted; });
    if (at == further_nodes.end() || at->first != point) {
      further_nodes.emplace(at, point, &node);
    }
  }
  modified = true;
}

void tarno_component::connect(tarno_sig_line& line, int point, bool input_side) {
  check_point(point);
  (input_side ? input_siglines : output_siglines).emplace(point, &line);
  modified = true;
}

void tarno_component::disconnect(int point) {
  if (point == 1 || point == 2) {
    end_nodes[point - 1] = nullptr;
  } else {
    // Any other point, including 0 or negative ones, just removes nothing. The item is marked
    // modified either way.
    std::erase_if(further_nodes, [point](const auto& record) { return record.first == point; });
  }
  modified = true;
}

// Of several records the lowest point wins: the first in point order.
void tarno_component::disconnect(tarno_node& node) {
  int found = 0;
  // found is set before each test, so when visit_nodes returns true it holds the point of the node
  // with the same key.
  const bool connected = visit_nodes([&](int point, const tarno_node* recorded) {
    found = point;
    return recorded->get_key() == node.get_key();
  });
  if (!connected) {
    throw std::invalid_argument("Node is not connected to this component");
  }
  disconnect(found);
}

void tarno_component::disconnect(int point, bool input_side) {
  (input_side ? input_siglines : output_siglines).erase(point);
  modified = true;
}

void tarno_component::disconnect(tarno_sig_line& line) {
  // The receiving side is tried first; on a hit the sending side is not searched, so a line
  // recorded on both sides loses only its receiving record.
  if (!erase_line(input_siglines, line.get_key()) && !erase_line(output_siglines, line.get_key())) {
    throw std::invalid_argument("signal line " + line.get_complete_name_spec() +
                                " is not connected to this component");
  }
  modified = true;
}

bool tarno_component::is_node_connected(int point) {
  return node_at(point) != nullptr;
}

bool tarno_component::is_sigline_connected(int point, bool input_side) {
  return (input_side ? input_siglines : output_siglines).contains(point);
}

tarno_node& tarno_component::get_connected_node(int point) {
  // Points above the count throw even if a node is recorded there. Example: with 2 points, point 3
  // throws.
  if (point < 1 || point > number_of_connect_points) {
    throw std::invalid_argument(
        "Connect point number greater then number of connection points of component " +
        get_complete_name_spec());
  }
  tarno_node* node = node_at(point);
  if (node == nullptr) {
    throw std::invalid_argument("No node connected to that connection point");
  }
  return *node;
}

std::vector<tarno_sig_line*> tarno_component::get_connected_sigline(int point, bool input_side) {
  auto [first, last] = (input_side ? input_siglines : output_siglines).equal_range(point);
  std::vector<tarno_sig_line*> lines;
  for (auto it = first; it != last; ++it) {
    lines.push_back(it->second);
  }
  if (lines.empty()) {
    throw std::invalid_argument("No signal lines connected to this connection point");
  }
  return lines;
}

int tarno_component::get_connect_point(tarno_item& item) {
  // Items are matched by complete name, not key; nodes win over lines because of the order of the
  // tests below.
  const std::string wanted = item.get_complete_name_spec();
  int found = 0;
  const bool node_found = visit_nodes([&](int point, const tarno_node* node) {
    found = point;
    return node->get_complete_name_spec() == wanted;
  });
  if (node_found || find_by_name(input_siglines, wanted, found) != nullptr ||
      find_by_name(output_siglines, wanted, found) != nullptr) {
    return found;
  }
  throw std::runtime_error(wanted + " not connected to component " + get_complete_name_spec());
}

std::vector<std::pair<int, tarno_node*>> tarno_component::get_node_records() const {
  std::vector<std::pair<int, tarno_node*>> records;
  visit_nodes([&records](int point, tarno_node* node) {
    records.emplace_back(point, node);
    return false;
  });
  return records;
}

std::vector<std::pair<int, tarno_sig_line*>> tarno_component::get_sigline_records(
    bool input_side) const {
  const sigline_map& lines = input_side ? input_siglines : output_siglines;
  // Each multimap pair of a const int and a line converts into a pair of int and line, in point
  // order.
  return {lines.begin(), lines.end()};
}

void tarno_component::fill_sensor_list(tarno_component measured, int point) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  std::vector<std::string> list;
  // A point beyond the measured component's count asks for its output quantities rather than a
  // connection point's list.
  if (point > measured.number_of_connect_points) {
    if (measured.is_pipe()) {
      // Only a pipe starts from its definition list; any other component starts from an empty one.
      list = definitions.get_sensor_quantities(measured.class_sort_key);
    }
    const std::size_t count = list.size();
    // Sized from the largest output index as well as the count, so an index
    // beyond the count never writes past the list.
    std::size_t size = count + static_cast<std::size_t>(measured.get_number_of_outputs());
    for (const auto& [description, property] : measured.properties) {
      if (property.get_property_type() == HOS && property.get_hos_index() >= 0) {
        size = std::max(size, count + static_cast<std::size_t>(property.get_hos_index()) + 1);
      }
    }
    list.resize(size);
    for (const auto& [description, property] : measured.properties) {
      if (property.get_property_type() == HOS && property.get_hos_index() >= 0) {
        // Example: a pipe with 4 listed quantities and outputs of HOS index 0 to 2 gets size 7,
        // with the output descriptions at 4, 5 and 6. Slots that no output fills stay
        // default-constructed.
        list[count + static_cast<std::size_t>(property.get_hos_index())] = description;
      }
    }
  } else {
    // At a connection point, the list is only what the definitions give for the measured class.
    list = definitions.get_sensor_quantities(measured.class_sort_key);
  }
  (*this)["Quantity"].set_list(std::move(list));
}

void tarno_component::fill_sensor_list(tarno_node measured) {
  std::vector<std::string> list =
      tarno_definitions::get_instance().get_sensor_quantities(measured.get_class_sort_key());
  // The stored choice is a position in this list: a fixed order (output
  // index, then description) keeps saved selections meaning the same.
  std::vector<const tarno_property*> outputs;
  for (const auto& [description, property] : measured) {
    if (property.get_property_type() == NOS) {
      outputs.push_back(&property);
    }
  }
  std::sort(outputs.begin(), outputs.end(), [](const tarno_property* a, const tarno_property* b) {
    if (a->get_hos_index() != b->get_hos_index()) {
      return a->get_hos_index() < b->get_hos_index();
    }
    return a->get_description() < b->get_description();
  });
  for (const tarno_property* output : outputs) {
    list.push_back(output->get_description());
  }
  (*this)["Quantity"].set_list(std::move(list));
}
