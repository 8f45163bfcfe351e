// The route of the physical components that carry a keyword: a chain drawn
// from one end to the other through the nodes they share. Items are told
// apart by identity, not by complete name: names may repeat, and a node
// renamed through its own set_name keeps its old name in the index.
//
// Components and nodes are numbered once, and every table of the walk is a
// flat vector of 32-bit numbers indexed by them, sized before it is filled:
// past the keyword walk, the route of a long line costs one visit of each
// component and a few passes over small tables, however long it is.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "model/address_table.h"
#include "model/tarno_model.h"

namespace {

// Components and nodes of one route: each component takes over a kilobyte,
// so their count stays far below 2^32.
using item_number = std::uint32_t;
constexpr item_number none = std::numeric_limits<item_number>::max();

// A keyword component's nodes at points 1 and 2 as node numbers; none for a
// point the component lacks.
using component_ends = std::array<item_number, 2>;

// Nodes numbered in the order first met, each with the numbers of the
// keyword components attached to it in the order met (one flat list, a
// node's entries from first[node] to first[node + 1]); the order makes the
// start reproducible.
struct route_tables {
  std::vector<component_ends> ends;
  std::vector<item_number> first;
  std::vector<item_number> attached;
  item_number node_count = 0;
  // Nodes holding an odd number of entries, and components with a node.
  item_number odd = 0;
  item_number walkable = 0;

  item_number attached_count(item_number node) const { return first[node + 1] - first[node]; }
};

// The one visit of each component: its nodes. A point without a node fails
// in get_connected_node, before anything else is done. Kept apart from the
// numbering, whose probes branch unpredictably, so that the visits of many
// components overlap in the processor.
std::vector<std::array<const tarno_node*, 2>> nodes_of(
    const std::vector<tarno_component*>& components) {
  std::vector<std::array<const tarno_node*, 2>> nodes(components.size(), {nullptr, nullptr});
  for (std::size_t c = 0; c < components.size(); ++c) {
    tarno_component& component = *components[c];
    const int points = std::min(2, component.get_number_of_connnect_points());
    for (int point = 1; point <= points; ++point) {
      nodes[c][point - 1] = &component.get_connected_node(point);
    }
  }
  return nodes;
}

void number_nodes(const std::vector<tarno_component*>& components, route_tables& tables) {
  const std::vector<std::array<const tarno_node*, 2>> nodes = nodes_of(components);
  tables.ends.assign(components.size(), {none, none});
  // Sized once for every node the components can name.
  address_table<item_number> numbers(2 * components.size());
  for (std::size_t c = 0; c < components.size(); ++c) {
    for (std::size_t i = 0; i < 2 && nodes[c][i] != nullptr; ++i) {
      bool inserted = false;
      tables.ends[c][i] = numbers.find_or_add(
          nodes[c][i], [&tables] { return tables.node_count; }, inserted);
      tables.node_count += inserted ? 1 : 0;
    }
    tables.walkable += nodes[c][0] != nullptr ? 1 : 0;
  }
}

route_tables tables_of(const std::vector<tarno_component*>& components) {
  route_tables tables;
  number_nodes(components, tables);
  // Each node's count, then the running sum: first[node] is the end of its
  // entries until the fill below steps it back to their start.
  tables.first.assign(tables.node_count + 1, 0);
  for (const component_ends& own : tables.ends) {
    for (item_number node : own) {
      if (node != none) {
        ++tables.first[node];
      }
    }
  }
  for (item_number node = 0; node < tables.node_count; ++node) {
    tables.odd += tables.first[node] % 2;
  }
  std::partial_sum(tables.first.begin(), tables.first.end() - 1, tables.first.begin());
  tables.first.back() = tables.node_count == 0 ? 0 : tables.first[tables.node_count - 1];
  // Filled from the last component back, so that each node's entries stand
  // in the order met.
  tables.attached.resize(tables.first.back());
  for (std::size_t c = components.size(); c-- > 0;) {
    const component_ends& own = tables.ends[c];
    for (std::size_t i = own.size(); i-- > 0;) {
      if (own[i] != none) {
        tables.attached[--tables.first[own[i]]] = static_cast<item_number>(c);
      }
    }
  }
  return tables;
}

std::runtime_error no_route(const std::string& keyword) {
  return std::runtime_error("No route possible with keyword " + keyword);
}

class route_walk {
 public:
  route_walk(const route_tables& tables, const std::vector<tarno_component*>& components)
      : tables(tables),
        components(components),
        seen_components(components.size(), 0),
        seen_nodes(tables.node_count, 0) {
    route.reserve(components.size());
  }

  void start(item_number component, item_number node) {
    visit(component);
    last_node = node;
    seen_nodes[node] = 1;
  }

  // One step: the next node of the last component not yet visited, then the
  // next component at the last visited node. A part that finds nothing new
  // adds nothing. directions has room for every step.
  void step(std::vector<int>& directions) {
    for (item_number node : tables.ends[last_component]) {
      if (node != none && seen_nodes[node] == 0) {
        seen_nodes[node] = 1;
        last_node = node;
        break;
      }
    }
    for (item_number at = tables.first[last_node]; at < tables.first[last_node + 1]; ++at) {
      const item_number component = tables.attached[at];
      if (seen_components[component] == 0) {
        visit(component);
        // The lowest point at that node: point 1 when the node is there.
        directions.push_back(tables.ends[component][0] == last_node ? 1 : -1);
        return;
      }
    }
  }

  std::vector<tarno_component*> route;

 private:
  void visit(item_number component) {
    seen_components[component] = 1;
    last_component = component;
    route.push_back(components[component]);
  }

  const route_tables& tables;
  const std::vector<tarno_component*>& components;
  std::vector<std::uint8_t> seen_components;
  std::vector<std::uint8_t> seen_nodes;
  item_number last_component = 0;
  item_number last_node = 0;
};

}  // namespace

std::vector<tarno_component*> tarno_model::get_route(std::string keyword,
                                                     std::vector<int>& directions) {
  const std::vector<tarno_component*> components = get_components_with_keyword(keyword);
  if (components.empty()) {
    throw std::invalid_argument("No components with keyword " + keyword);
  }
  const route_tables tables = tables_of(components);
  if (tables.odd != 0 && tables.odd != 2) {
    throw no_route(keyword);
  }

  route_walk walk(tables, components);
  if (tables.odd == 2) {
    item_number end = 0;
    while (end < tables.node_count && tables.attached_count(end) != 1) {
      ++end;
    }
    if (end == tables.node_count) {
      throw no_route(keyword);
    }
    walk.start(tables.attached[tables.first[end]], end);
  } else if (tables.ends[0][0] == none) {
    // A ring whose first component has no point to start from.
    throw no_route(keyword);
  } else {
    walk.start(0, tables.ends[0][0]);
  }
  // Room for every step first: once the walk runs, the caller's vector only
  // grows, and a refused route has left it as it was.
  directions.reserve(directions.size() + tables.walkable);
  // As many steps as components with a node to walk through.
  for (item_number i = 0; i < tables.walkable; ++i) {
    walk.step(directions);
  }
  // Earlier entries of the caller's vector count as well; the directions
  // themselves keep the walk's order.
  if (std::accumulate(directions.begin(), directions.end(), 0LL) < 0) {
    std::reverse(walk.route.begin(), walk.route.end());
  }
  return std::move(walk.route);
}
