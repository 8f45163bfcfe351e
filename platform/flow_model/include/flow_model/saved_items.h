#ifndef FLOW_MODEL_SAVED_ITEMS_H_
#define FLOW_MODEL_SAVED_ITEMS_H_

#include <string>
#include <vector>

#include "flow_model/flow_case.h"

// The items of a saved case as its item groups (H_COMPONENTS, C_COMPONENTS,
// H_NODES) list them, the cells of deleted items left out: the one list the
// flow model, the output layout and the programs' test switches start from.
namespace flow_model {

struct saved_item {
  std::string key;
  std::string class_key;  // physical: Class_sort_key; control and node: Class_name
  std::string name;
  std::string keywords;  // the keyword list text
  int cell = 0;          // 1-based cell of its group
  int elements = 0;      // N_elements as saved; 0 for control components and nodes
  bool disused = false;
};

struct saved_items {
  std::vector<saved_item> physical, control, nodes;  // each in cell order
};

// Whether an item cell of that kind holds a deleted item, by the rule the
// case model's loader skips cells with: a node cell whose key is "Free", a
// component cell whose key contains "Free". Every other cell is an item.
bool is_free_cell(item_kind kind, const std::string& key);

// Reads the item groups of the case file at case_path, read-only; the file is
// closed again before it returns. flow_error naming the file and the group
// when it cannot be read.
saved_items read_saved_items(const std::string& case_path);

}  // namespace flow_model

#endif  // FLOW_MODEL_SAVED_ITEMS_H_
