#include "items/tarno_property_store.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// One block for a map like the given one: its nodes (value and link) and
// its bucket array.
tarno_property_store::allocator_type allocator_like(std::size_t size, std::size_t buckets) {
  using value_type = tarno_property_store::value_type;
  return tarno_property_store::allocator_type(size * (sizeof(value_type) + sizeof(void*)) +
                                              (buckets + 1) * sizeof(void*));
}

}  // namespace

tarno_property_store::tarno_property_store() : mark(std::make_unique<tarno_change_mark>()) {}

tarno_property_store::tarno_property_store(const tarno_property_store& other)
    : map_type(other, allocator_like(other.size(), other.bucket_count())),
      mark(std::make_unique<tarno_change_mark>()) {
  link_all();
}

tarno_property_store& tarno_property_store::operator=(const tarno_property_store& other) {
  if (this != &other) {
    map_type::operator=(other);
    link_all();
  }
  return *this;
}

tarno_property_store& tarno_property_store::operator=(plain_map&& map) {
  if (map.empty()) {
    // As a moved empty map: one bucket, growth from nothing.
    map_type::operator=(map_type());
    link_all();
    return *this;
  }
  // Same bucket count, and each node goes to the front of its bucket, last
  // node first: the map iterates as the given one did, so items, their
  // copies and every walk over them keep the order they had.
  map_type taken(map.bucket_count(), hasher(), key_equal(),
                 allocator_like(map.size(), map.bucket_count()));
  std::vector<plain_map::iterator> order;
  order.reserve(map.size());
  for (auto at = map.begin(); at != map.end(); ++at) {
    order.push_back(at);
  }
  for (auto at = order.rbegin(); at != order.rend(); ++at) {
    auto node = map.extract(*at);
    taken.emplace(tarno_description(node.key()), std::move(node.mapped()));
  }
  map_type::operator=(std::move(taken));
  link_all();
  return *this;
}

tarno_property& tarno_property_store::operator[](std::string_view description) {
  auto found = find(description);
  if (found != end()) {
    return found->second;
  }
  return emplace(tarno_description(description), tarno_property()).first->second;
}

tarno_property& tarno_property_store::at(std::string_view description) {
  auto found = find(description);
  if (found == end()) {
    throw std::out_of_range("tarno_property_store::at");
  }
  return found->second;
}

const tarno_property& tarno_property_store::at(std::string_view description) const {
  auto found = find(description);
  if (found == end()) {
    throw std::out_of_range("tarno_property_store::at");
  }
  return found->second;
}

bool tarno_property_store::may_have_changed() {
  // A moved-from store has no mark; an insertion has not been linked.
  if (!mark || linked_size != size()) {
    link_all();
  }
  return mark->changed;
}

void tarno_property_store::clear_changes() {
  if (mark) {
    mark->changed = false;
  }
}

void tarno_property_store::link_all() {
  if (!mark) {
    mark = std::make_unique<tarno_change_mark>();
  }
  // Flags set before the properties were linked count as changes.
  bool changed = mark->changed;
  for (auto& [description, property] : *this) {
    property.bind_changes(mark.get());
    changed = changed || property.is_modified();
  }
  mark->changed = changed;
  linked_size = size();
}
