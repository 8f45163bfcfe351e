#ifndef TARNO_ITEMS_TARNO_NODE_H_
#define TARNO_ITEMS_TARNO_NODE_H_

#include <string>
#include <vector>

#include "items/tarno_item.h"

class tarno_component;

// A node of a case: where physical components (and sensors) meet. Both class
// forms take the node class's properties and core quantity from the
// definitions database; a class it lacks fails there. The component list
// holds non-owning pointers to components of the same case, each at most once.
class tarno_node : public tarno_item {
 public:
  // Key 0, class name "empty", no definitions read, no core quantity.
  tarno_node();
  // Case form.
  tarno_node(int key, std::string class_name, std::string class_sort_key, std::string name_prefix,
             std::string name, std::string type_name);
  // Definition form: a class prototype.
  tarno_node(std::string class_sort_key, tarno_type item_type, std::string name_prefix,
             std::string type_name, std::string default_mask, std::string convert2component);
  tarno_node(const tarno_node&) = default;
  tarno_node(tarno_node&&) = default;
  tarno_node& operator=(const tarno_node&) = default;
  tarno_node& operator=(tarno_node&&) = default;
  ~tarno_node() override = default;

  // The node's core quantity; "" for a node without one.
  std::string get_core_quants() const;
  std::vector<tarno_component*> get_connected_components() const;
  // Physical components and sensors only: invalid_argument "Can only connect
  // physical components". A component already attached changes nothing.
  void connect(tarno_component& component);
  // A component not attached changes nothing.
  void disconnect(tarno_component& component);
  void disconnect();

 private:
  void load_class_data();

  std::vector<tarno_component*> connected_components;
};

#endif  // TARNO_ITEMS_TARNO_NODE_H_
