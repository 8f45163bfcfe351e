#ifndef TARNO_PYTHON_SNAPSHOT_ITERATOR_H_
#define TARNO_PYTHON_SNAPSHOT_ITERATOR_H_

// Iteration over a live map of a case (its physical components) or of an
// item (its properties). The walk takes the keys the map had when it began
// and looks each up when it comes to it: a key gone since is skipped, one
// added since is not seen, and a change of the map never leaves the walk on
// a freed position. The owner is reached through its wrapper at every step,
// so an owner that left its case raises its RuntimeError there.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "python/casters.h"

namespace pytarno {

struct snapshot_end {};

template <typename Owner, typename Value>
class snapshot_cursor {
 public:
  snapshot_cursor(pybind11::object owner_wrapper, std::vector<std::string> keys)
      : owner(std::move(owner_wrapper)),
        keys(std::make_shared<const std::vector<std::string>>(std::move(keys))) {}

  snapshot_cursor& operator++() {
    ++at;
    return *this;
  }
  bool operator==(const snapshot_end&) {
    // An ended walk stays ended, even once its owner has left its case.
    if (at >= keys->size()) {
      return true;
    }
    Owner& live = pybind11::cast<Owner&>(owner);
    while (at < keys->size() && live.find((*keys)[at]) == live.end()) {
      ++at;
    }
    return at >= keys->size();
  }
  // Only after == found a live key.
  std::pair<std::string, Value&> operator*() {
    auto found = pybind11::cast<Owner&>(owner).find((*keys)[at]);
    return {found->first, found->second};
  }

 private:
  pybind11::object owner;
  std::shared_ptr<const std::vector<std::string>> keys;
  std::size_t at = 0;
};

// The Python iterator of (key, reference) tuples over owner_wrapper's map.
template <typename Owner, typename Value>
pybind11::iterator make_snapshot_iterator(pybind11::object owner_wrapper) {
  std::vector<std::string> keys;
  for (const auto& entry : pybind11::cast<Owner&>(owner_wrapper)) {
    keys.push_back(entry.first);
  }
  return pybind11::make_iterator<pybind11::return_value_policy::reference_internal>(
      snapshot_cursor<Owner, Value>(std::move(owner_wrapper), std::move(keys)), snapshot_end{});
}

}  // namespace pytarno

#endif  // TARNO_PYTHON_SNAPSHOT_ITERATOR_H_
