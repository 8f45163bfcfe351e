#include "items/tarno_property_store.h"

#include <utility>

tarno_property_store::tarno_property_store() : mark(std::make_unique<tarno_change_mark>()) {}

tarno_property_store::tarno_property_store(const tarno_property_store& other)
    : map_type(other), mark(std::make_unique<tarno_change_mark>()) {
  link_all();
}

tarno_property_store& tarno_property_store::operator=(const tarno_property_store& other) {
  if (this != &other) {
    map_type::operator=(other);
    link_all();
  }
  return *this;
}

tarno_property_store& tarno_property_store::operator=(map_type&& map) {
  map_type::operator=(std::move(map));
  link_all();
  return *this;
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
