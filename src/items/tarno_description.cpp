#include "items/tarno_description.h"

#include <mutex>
#include <unordered_set>

// Node-based, so an entry never moves once made; entries are never removed.
class tarno_description::pool {
 public:
  const entry& intern(std::string_view text) {
    std::size_t hash = std::hash<std::string_view>()(text);
    std::lock_guard<std::mutex> guard(lock);
    auto found = entries.find(text);
    if (found == entries.end()) {
      found = entries.insert(entry{std::string(text), hash}).first;
    }
    return *found;
  }

 private:
  struct entry_hash {
    using is_transparent = void;
    std::size_t operator()(const entry& shared) const noexcept { return shared.hash; }
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>()(text);
    }
  };
  struct entry_equal {
    using is_transparent = void;
    bool operator()(const entry& left, const entry& right) const noexcept {
      return left.text == right.text;
    }
    bool operator()(const entry& left, std::string_view right) const noexcept {
      return left.text == right;
    }
    bool operator()(std::string_view left, const entry& right) const noexcept {
      return left == right.text;
    }
  };

  std::mutex lock;
  std::unordered_set<entry, entry_hash, entry_equal> entries;
};

tarno_description::tarno_description(std::string_view text) {
  // Deliberately never destroyed: items torn down at process exit (the
  // definitions' prototypes, cases held by Python) still hold their keys.
  static pool* const texts = new pool();
  shared = &texts->intern(text);
}
