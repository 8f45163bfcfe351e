#ifndef TARNO_PYTHON_SPLIT_COPIES_H_
#define TARNO_PYTHON_SPLIT_COPIES_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "items/tarno_component.h"
#include "items/tarno_node.h"
#include "model/tarno_model.h"

namespace pytarno {

// The node copy that split_pipe hands to Python, owned by its wrapper. Its
// result links are dropped (the case drops only its own items' links) and
// its component list, pointers into the case, is remembered by key.
struct node_copy {
  pybind11::object wrapper;
};
node_copy split_node_copy(tarno_model& model, const tarno_node& made);

// A node's components. For a split copy they are looked up in its case by
// key at each call, so one that left the case since is left out and never
// reached in freed memory; any other node answers itself.
std::vector<tarno_component*> connected_components(tarno_node& node);

}  // namespace pytarno

namespace pybind11::detail {

// A node copy is shown in signatures as the node class it is.
template <>
class type_caster<pytarno::node_copy> {
 public:
  PYBIND11_TYPE_CASTER(pytarno::node_copy, make_caster<tarno_node>::name);

  bool load(handle, bool) { return false; }
  static handle cast(const pytarno::node_copy& src, return_value_policy, handle) {
    return src.wrapper.inc_ref();
  }
};

}  // namespace pybind11::detail

#endif  // TARNO_PYTHON_SPLIT_COPIES_H_
