// The route of the physical components that carry a keyword: a chain drawn
// from one end to the other through the nodes they share. Items are told
// apart by identity, not by complete name: names may repeat, and a node
// renamed through its own set_name keeps its old name in the index.

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "model/tarno_model.h"

namespace {

// Nodes in the order they were first met, each with the keyword components
// attached to it in the order met; the order makes the start reproducible.
struct node_table {
  std::vector<tarno_node*> order;
  std::unordered_map<const tarno_node*, std::vector<tarno_component*>> components;

  void add(tarno_node* node, tarno_component* component) {
    auto [entry, inserted] = components.try_emplace(node);
    if (inserted) {
      order.push_back(node);
    }
    entry->second.push_back(component);
  }
};

int point_at(const tarno_component& component, const tarno_node& node) {
  for (const auto& [point, recorded] : component.get_node_records()) {
    if (recorded == &node) {
      return point;
    }
  }
  throw std::runtime_error(node.get_complete_name_spec() + " not connected to component " +
                           component.get_complete_name_spec());
}

std::runtime_error no_route(const std::string& keyword) {
  return std::runtime_error("No route possible with keyword " + keyword);
}

class route_walk {
 public:
  route_walk(const node_table& table,
             const std::unordered_map<const tarno_component*, std::vector<tarno_node*>>& ends)
      : table(table), ends(ends) {}

  void start(tarno_component* component, tarno_node* node) {
    route.push_back(component);
    seen_components.insert(component);
    last_node = node;
    seen_nodes.insert(node);
  }

  // One step: the next node of the last component not yet visited, then the
  // next component at the last visited node. A part that finds nothing new
  // adds nothing.
  void step(std::vector<int>& directions) {
    for (tarno_node* node : ends.at(route.back())) {
      if (seen_nodes.insert(node).second) {
        last_node = node;
        break;
      }
    }
    for (tarno_component* component : table.components.at(last_node)) {
      if (seen_components.insert(component).second) {
        route.push_back(component);
        directions.push_back(point_at(*component, *last_node) == 1 ? 1 : -1);
        return;
      }
    }
  }

  std::vector<tarno_component*> route;

 private:
  const node_table& table;
  const std::unordered_map<const tarno_component*, std::vector<tarno_node*>>& ends;
  std::unordered_set<const tarno_component*> seen_components;
  std::unordered_set<const tarno_node*> seen_nodes;
  tarno_node* last_node = nullptr;
};

}  // namespace

std::vector<tarno_component*> tarno_model::get_route(std::string keyword,
                                                     std::vector<int>& directions) {
  const std::vector<tarno_component*> components = get_components_with_keyword(keyword);
  if (components.empty()) {
    throw std::invalid_argument("No components with keyword " + keyword);
  }
  node_table table;
  std::unordered_map<const tarno_component*, std::vector<tarno_node*>> ends;
  for (tarno_component* component : components) {
    const int points = std::min(2, component->get_number_of_connnect_points());
    for (int point = 1; point <= points; ++point) {
      tarno_node* node = &component->get_connected_node(point);
      ends[component].push_back(node);
      table.add(node, component);
    }
  }
  const auto odd = std::count_if(table.order.begin(), table.order.end(), [&](tarno_node* node) {
    return table.components.at(node).size() % 2 == 1;
  });
  if (odd != 0 && odd != 2) {
    throw no_route(keyword);
  }

  route_walk walk(table, ends);
  if (odd == 2) {
    auto end = std::find_if(table.order.begin(), table.order.end(), [&](tarno_node* node) {
      return table.components.at(node).size() == 1;
    });
    if (end == table.order.end()) {
      throw no_route(keyword);
    }
    walk.start(table.components.at(*end).front(), *end);
  } else {
    walk.start(components.front(), ends.at(components.front()).front());
  }
  // The caller's vector is extended only once the route is known.
  std::vector<int> found;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    walk.step(found);
  }
  directions.insert(directions.end(), found.begin(), found.end());
  // Earlier entries of the caller's vector count as well; the directions
  // themselves keep the walk's order.
  if (std::accumulate(directions.begin(), directions.end(), 0LL) < 0) {
    std::reverse(walk.route.begin(), walk.route.end());
  }
  return walk.route;
}
