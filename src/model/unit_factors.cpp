#include "model/unit_factors.h"

#include <cstdint>

unit_factors::unit_factors(const tarno_property::unit_table& units,
                           const tarno_property::unit_selection& selected)
    : slots(64) {
  for (const auto& [dimension, unit] : selected) {
    float factor = 0.0F;
    if (auto table = units.find(dimension); table != units.end()) {
      if (auto found = table->second.find(unit); found != table->second.end()) {
        factor = found->second;
      }
    }
    by_dimension.emplace(dimension, factor);
  }
}

void unit_factors::apply(tarno_item& item) {
  for (auto& [description, property] : item) {
    property.set_unit_factor(of(property.get_unit_dim()));
  }
}

float unit_factors::of(const std::string& dimension) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slot_of(&dimension);
  while (slots[at].text != nullptr) {
    if (slots[at].text == &dimension) {
      return slots[at].factor;
    }
    at = (at + 1) & mask;
  }
  auto found = by_dimension.find(dimension);
  const float factor = found == by_dimension.end() ? 1.0F : found->second;
  slots[at] = {&dimension, factor};
  if (2 * ++used > slots.size()) {
    grow();
  }
  return factor;
}

std::size_t unit_factors::slot_of(const std::string* text) const {
  // Fibonacci hashing of the address; the table's size is a power of two.
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text));
  return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ULL) >> 32) & (slots.size() - 1);
}

void unit_factors::grow() {
  std::vector<slot> old(slots.size() * 2);
  old.swap(slots);
  for (const slot& entry : old) {
    if (entry.text == nullptr) {
      continue;
    }
    std::size_t at = slot_of(entry.text);
    while (slots[at].text != nullptr) {
      at = (at + 1) & (slots.size() - 1);
    }
    slots[at] = entry;
  }
}
