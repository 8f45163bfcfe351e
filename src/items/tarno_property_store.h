#ifndef TARNO_ITEMS_TARNO_PROPERTY_STORE_H_
#define TARNO_ITEMS_TARNO_PROPERTY_STORE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "items/tarno_block_arena.h"
#include "items/tarno_change_mark.h"
#include "items/tarno_description.h"
#include "items/tarno_property.h"

// An item's property map with the item's change mark: every property in it
// and its table note their changes there, so that the item looks at its
// properties only when one may have changed. The mark lives on the heap, so
// it stays where the properties point when the item is moved; a copy gets
// its own mark. Properties inserted directly are linked on the next test.
// The nodes of one map share one arena (one block for a copied item), so
// making, walking and dropping an item's properties touch few allocations.
// The keys are shared descriptions that carry their hash: a copy allocates
// nothing beyond its block and hashes no text, and the nodes keep no hash.
// Finding by std::string or string_view makes no key.
class tarno_property_store
    : public std::unordered_map<
          tarno_description, tarno_property, tarno_description_hash, tarno_description_equal,
          tarno_arena_allocator<std::pair<const tarno_description, tarno_property>>> {
 public:
  using map_type =
      std::unordered_map<tarno_description, tarno_property, tarno_description_hash,
                         tarno_description_equal,
                         tarno_arena_allocator<std::pair<const tarno_description, tarno_property>>>;
  // The map the definitions give.
  using plain_map = std::unordered_map<std::string, tarno_property>;

  tarno_property_store();
  tarno_property_store(const tarno_property_store& other);
  tarno_property_store(tarno_property_store&& other) noexcept = default;
  tarno_property_store& operator=(const tarno_property_store& other);
  tarno_property_store& operator=(tarno_property_store&& other) noexcept = default;
  // Takes the map's properties in the map's own iteration order.
  tarno_property_store& operator=(plain_map&& map);
  ~tarno_property_store() = default;

  // As the map's own members, by text. operator[] inserts a
  // default-constructed property when the description is absent; at raises
  // out_of_range.
  tarno_property& operator[](std::string_view description);
  tarno_property& at(std::string_view description);
  const tarno_property& at(std::string_view description) const;

  // False only when no property or table of the map was marked modified
  // since clear_changes().
  bool may_have_changed();
  // The caller has just cleared every modified flag of the map.
  void clear_changes();

 private:
  void link_all();

  std::unique_ptr<tarno_change_mark> mark;
  // Size of the map when it was last linked: an insertion shows as a change.
  std::size_t linked_size = 0;
};

#endif  // TARNO_ITEMS_TARNO_PROPERTY_STORE_H_
