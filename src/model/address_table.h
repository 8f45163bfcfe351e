#ifndef TARNO_MODEL_ADDRESS_TABLE_H_
#define TARNO_MODEL_ADDRESS_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Values by the address of an object, in one open-addressed vector: a walk
// over every item of a case asks once per item, and a node-based hash map
// would allocate per entry and chase a pointer per lookup. Entries are never
// removed; the table doubles when half full. Keys are compared by address
// only, so the objects must stay where they are while the table is used.
template <typename Value>
class address_table {
 public:
  // Room for expected entries without growing.
  explicit address_table(std::size_t expected = 32) {
    while ((std::size_t{1} << bits) < 2 * expected) {
      ++bits;
    }
    slots.resize(std::size_t{1} << bits);
  }

  // The value of key; a key met for the first time takes make() and added
  // says so.
  template <typename Make>
  const Value& find_or_add(const void* key, Make make, bool& added) {
    std::size_t at = slot_of(key);
    added = slots[at].key != key;
    if (!added) {
      return slots[at].value;
    }
    slots[at] = {key, make()};
    if (2 * ++used > slots.size()) {
      grow();
      at = slot_of(key);
    }
    return slots[at].value;
  }

 private:
  struct slot {
    const void* key = nullptr;
    Value value{};
  };

  // The slot that holds key, or the empty one where it would go. Fibonacci
  // hashing: the high bits of the address times 2^64 / phi.
  std::size_t slot_of(const void* key) const {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    std::size_t at = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    while (slots[at].key != nullptr && slots[at].key != key) {
      at = (at + 1) & (slots.size() - 1);
    }
    return at;
  }

  void grow() {
    std::vector<slot> old(slots.size() * 2);
    old.swap(slots);
    ++bits;
    for (slot& entry : old) {
      if (entry.key != nullptr) {
        slots[slot_of(entry.key)] = std::move(entry);
      }
    }
  }

  int bits = 4;
  std::vector<slot> slots;
  std::size_t used = 0;
};

#endif  // TARNO_MODEL_ADDRESS_TABLE_H_
