// Node copies handed out by split_pipe. The copy is an independent node, but
// the copy constructor keeps the case node's component pointers; a component
// deleted or merged away afterwards would leave them dangling.

#include "python/casters.h"
// casters.h first: every use of a caster below must see the module's own.
#include "python/split_copies.h"

#include "python/stale_wrappers.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace py = pybind11;

namespace pytarno {
namespace {

struct split_links {
  // Kept alive by the copy's wrapper (keep_alive on split_pipe).
  tarno_model* model;
  std::vector<std::string> keys;
};

// By the copy's address; an entry goes when the copy's wrapper is
// collected, right after the copy itself.
std::unordered_map<const tarno_node*, split_links>& split_copies() {
  static std::unordered_map<const tarno_node*, split_links> copies;
  return copies;
}

}  // namespace

node_copy split_node_copy(tarno_model& model, const tarno_node& made) {
  auto copy = std::make_unique<tarno_node>(made);
  for (auto& [description, property] : *copy) {
    property.clear_result_links();
  }
  split_links links{&model, {}};
  for (const tarno_component* component : made.get_connected_components()) {
    links.keys.push_back(component->get_key_as_string());
  }
  const tarno_node* address = copy.get();
  py::object wrapper = py::cast(std::move(copy));
  split_copies()[address] = std::move(links);
  when_collected(wrapper, [address] { split_copies().erase(address); });
  return {std::move(wrapper)};
}

std::vector<tarno_component*> connected_components(tarno_node& node) {
  auto found = split_copies().find(&node);
  if (found == split_copies().end()) {
    return node.get_connected_components();
  }
  const split_links& links = found->second;
  std::unordered_map<std::string, tarno_component*> by_key;
  for (tarno_component* component : links.model->get_all_components()) {
    by_key.emplace(component->get_key_as_string(), component);
  }
  std::vector<tarno_component*> live;
  for (const std::string& key : links.keys) {
    auto at = by_key.find(key);
    if (at != by_key.end()) {
      live.push_back(at->second);
    }
  }
  return live;
}

}  // namespace pytarno
