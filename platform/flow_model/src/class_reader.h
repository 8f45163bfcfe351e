#ifndef FLOW_MODEL_CLASS_READER_H_
#define FLOW_MODEL_CLASS_READER_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "flow_model/class_lists.h"
#include "flow_model/flow_case.h"

// What the flow model makes of the definitions of one class: the name
// prefix, the scalar inputs with their place in the case file's
// specification arrays, and the outputs in ordinal order.
namespace flow_model {

struct input_slot {
  std::string name;
  bool common = false;  // physical components: the common record, else the operational one
  int position = 0;     // 0-based position in the specification arrays
};

struct class_data {
  std::string prefix;
  bool pipe = false;
  std::vector<input_slot> inputs;
  std::vector<quantity> outputs;  // ordinals 1, 2, ...; "Pipe element count" has none
};

class class_reader {
 public:
  explicit class_reader(class_list_reader& definitions) : lists_(definitions) {}

  // Class data by key, made on first use. flow_error for a key the
  // definitions lack.
  const class_data& physical(const std::string& key);
  const class_data& control(const std::string& key);
  const class_data& node(const std::string& key);

 private:
  class_data make_physical(const std::string& key);
  class_data make_control(const std::string& key);
  class_data make_node(const std::string& key);
  void add_point_quantities(class_data& into, const std::string& symbols, int point);

  class_list_reader& lists_;
  std::unordered_map<std::string, class_data> physical_, control_, node_;
};

}  // namespace flow_model

#endif  // FLOW_MODEL_CLASS_READER_H_
