// The route of the physical components that carry a keyword: a chain drawn
// from one end to the other through the nodes they share. Items are told
// apart by identity, not by complete name: names may repeat, and a node
// renamed through its own set_name keeps its old name in the index.
//
// Components and nodes are numbered once, and every table of the walk is a
// vector indexed by those numbers, sized before it is filled: the route of a
// long line costs a few passes over its components, however long it is.

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <stdexcept>

#include "model/tarno_model.h"

namespace {

// A keyword component's nodes at points 1 and 2 (only point 1 for a
// component of one point), as node numbers.
struct component_ends {
  std::array<std::size_t, 2> nodes{};
  std::size_t count = 0;
};

// Nodes numbered in the order first met, each with the numbers of the
// keyword components attached to it in the order met (one flat list, a
// node's entries from first[node] to first[node + 1]); the order makes the
// start reproducible.
struct route_tables {
  std::vector<component_ends> ends;
  std::vector<tarno_node*> nodes;
  std::vector<std::size_t> first;
  std::vector<std::size_t> attached;

  std::size_t attached_count(std::size_t node) const { return first[node + 1] - first[node]; }
};

// Node numbers by node: open addressing in one vector sized once for every
// node the components can name, so that numbering a long line allocates
// nothing per node (a node-based hash map would, once per node).
class node_numbers {
 public:
  explicit node_numbers(std::size_t most) {
    while ((std::size_t{1} << bits) < 2 * most) {
      ++bits;
    }
    slots.resize(std::size_t{1} << bits);
  }

  // The node's number; a node met for the first time takes next.
  std::size_t number(const tarno_node* node, std::size_t next, bool& inserted) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = slot_of(node);
    while (slots[at].node != nullptr && slots[at].node != node) {
      at = (at + 1) & mask;
    }
    inserted = slots[at].node == nullptr;
    if (inserted) {
      slots[at] = {node, next};
    }
    return slots[at].number;
  }

 private:
  struct slot {
    const tarno_node* node = nullptr;
    std::size_t number = 0;
  };

  // Fibonacci hashing: the high bits of the address times 2^64 / phi.
  std::size_t slot_of(const tarno_node* node) const {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
  }

  int bits = 4;
  std::vector<slot> slots;
};

route_tables tables_of(const std::vector<tarno_component*>& components) {
  route_tables tables;
  tables.ends.resize(components.size());
  tables.nodes.reserve(2 * components.size());
  node_numbers numbers(2 * components.size());
  for (std::size_t c = 0; c < components.size(); ++c) {
    tarno_component& component = *components[c];
    const int points = std::min(2, component.get_number_of_connnect_points());
    for (int point = 1; point <= points; ++point) {
      tarno_node* node = &component.get_connected_node(point);
      bool inserted = false;
      const std::size_t number = numbers.number(node, tables.nodes.size(), inserted);
      if (inserted) {
        tables.nodes.push_back(node);
      }
      component_ends& own = tables.ends[c];
      own.nodes[own.count++] = number;
    }
  }
  // Counted first, then filled in the order met.
  tables.first.assign(tables.nodes.size() + 1, 0);
  for (const component_ends& own : tables.ends) {
    for (std::size_t i = 0; i < own.count; ++i) {
      ++tables.first[own.nodes[i] + 1];
    }
  }
  std::partial_sum(tables.first.begin(), tables.first.end(), tables.first.begin());
  tables.attached.resize(tables.first.back());
  std::vector<std::size_t> next(tables.first.begin(), tables.first.end() - 1);
  for (std::size_t c = 0; c < tables.ends.size(); ++c) {
    const component_ends& own = tables.ends[c];
    for (std::size_t i = 0; i < own.count; ++i) {
      tables.attached[next[own.nodes[i]]++] = c;
    }
  }
  return tables;
}

std::runtime_error no_route(const std::string& keyword) {
  return std::runtime_error("No route possible with keyword " + keyword);
}

class route_walk {
 public:
  explicit route_walk(const route_tables& tables)
      : tables(tables),
        seen_components(tables.ends.size(), false),
        seen_nodes(tables.nodes.size(), false) {
    route.reserve(tables.ends.size());
  }

  void start(std::size_t component, std::size_t node) {
    route.push_back(component);
    seen_components[component] = true;
    last_node = node;
    seen_nodes[node] = true;
  }

  // One step: the next node of the last component not yet visited, then the
  // next component at the last visited node. A part that finds nothing new
  // adds nothing.
  void step(std::vector<int>& directions) {
    const component_ends& own = tables.ends[route.back()];
    for (std::size_t i = 0; i < own.count; ++i) {
      if (!seen_nodes[own.nodes[i]]) {
        seen_nodes[own.nodes[i]] = true;
        last_node = own.nodes[i];
        break;
      }
    }
    for (std::size_t at = tables.first[last_node]; at < tables.first[last_node + 1]; ++at) {
      const std::size_t component = tables.attached[at];
      if (!seen_components[component]) {
        seen_components[component] = true;
        route.push_back(component);
        // The lowest point at that node: point 1 when the node is there.
        directions.push_back(tables.ends[component].nodes[0] == last_node ? 1 : -1);
        return;
      }
    }
  }

  std::vector<std::size_t> route;

 private:
  const route_tables& tables;
  std::vector<bool> seen_components;
  std::vector<bool> seen_nodes;
  std::size_t last_node = 0;
};

}  // namespace

std::vector<tarno_component*> tarno_model::get_route(std::string keyword,
                                                     std::vector<int>& directions) {
  const std::vector<tarno_component*> components = get_components_with_keyword(keyword);
  if (components.empty()) {
    throw std::invalid_argument("No components with keyword " + keyword);
  }
  const route_tables tables = tables_of(components);
  std::size_t odd = 0;
  for (std::size_t node = 0; node < tables.nodes.size(); ++node) {
    odd += tables.attached_count(node) % 2;
  }
  if (odd != 0 && odd != 2) {
    throw no_route(keyword);
  }

  route_walk walk(tables);
  if (odd == 2) {
    std::size_t end = 0;
    while (end < tables.nodes.size() && tables.attached_count(end) != 1) {
      ++end;
    }
    if (end == tables.nodes.size()) {
      throw no_route(keyword);
    }
    walk.start(tables.attached[tables.first[end]], end);
  } else if (tables.ends[0].count == 0) {
    // A ring whose first component has no point to start from.
    throw no_route(keyword);
  } else {
    walk.start(0, tables.ends[0].nodes[0]);
  }
  // As many steps as components with a node to walk through.
  const auto steps = std::count_if(tables.ends.begin(), tables.ends.end(),
                                   [](const component_ends& own) { return own.count != 0; });
  // The caller's vector is extended only once the route is known.
  std::vector<int> found;
  found.reserve(components.size());
  for (std::ptrdiff_t i = 0; i < steps; ++i) {
    walk.step(found);
  }
  directions.insert(directions.end(), found.begin(), found.end());
  std::vector<tarno_component*> route;
  route.reserve(walk.route.size());
  for (std::size_t component : walk.route) {
    route.push_back(components[component]);
  }
  // Earlier entries of the caller's vector count as well; the directions
  // themselves keep the walk's order.
  if (std::accumulate(directions.begin(), directions.end(), 0LL) < 0) {
    std::reverse(route.begin(), route.end());
  }
  return route;
}
