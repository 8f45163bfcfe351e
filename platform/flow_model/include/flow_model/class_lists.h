#ifndef FLOW_MODEL_CLASS_LISTS_H_
#define FLOW_MODEL_CLASS_LISTS_H_

#include <vobex/vobex_handle.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "flow_model/flow_case.h"

// What the definitions database says of a class, as far as the flow model
// and the output layout need it: its inputs and the lists of its outputs.
namespace flow_model {

// One entry of the definitions' global quantity list.
struct global_quantity {
  std::string symbol;   // one character
  std::string name;     // "Head", "Composition", ...
  std::string postfix;  // the postfix of its groups in the output file
};

// One input specification of a class, in the definitions' order.
struct input_spec {
  std::string name;     // its description
  std::string field;    // input-field code: "R", "I", "C", or a table kind
  bool common = false;  // physical: kept in the common record, else the operational one
  int position = 0;     // 0-based position in its record's specification arrays
};

struct class_lists {
  std::string prefix;
  bool pipe = false;  // physical: a component of type "PIPE"
  // Physical: the quantity symbols of each connection point (0 to 4 of
  // them), the core ones first.
  std::vector<std::string> point_quantities;
  int channels = 0;             // control: output channels, 0 to 16
  std::string node_quantities;  // node: output quantity symbols
  std::vector<input_spec> inputs;
  std::vector<std::string> calculated;  // physical: calculated specifications
  // Descriptions of the output series and the output values.
  std::vector<std::string> series, values;
};

// The classes of the definitions database at a path, each read on first use
// and kept; the file stays open read-only for the reader's life. flow_error
// naming the group for a file that cannot be read, a key the definitions
// lack or a count out of bounds.
class class_list_reader {
 public:
  explicit class_list_reader(const std::string& definitions_path);
  class_list_reader(const class_list_reader&) = delete;
  class_list_reader& operator=(const class_list_reader&) = delete;

  const class_lists& physical(const std::string& key);
  const class_lists& control(const std::string& key);
  const class_lists& node(const std::string& key);
  // The global quantity of a symbol; flow_error when the list has none.
  const global_quantity& quantity(char symbol);

 private:
  std::vector<global_quantity> read_quantities() const;
  class_lists read_physical(const std::string& key) const;
  class_lists read_head(const std::string& group, const std::string& input_count) const;
  void read_series_and_values(class_lists& into, const std::string& key, char letter,
                              const std::string& attribute) const;
  class_lists read_control(const std::string& key) const;
  class_lists read_node(const std::string& key) const;
  std::vector<input_spec> read_inputs(const std::string& group, int count, int common_count,
                                      bool with_code) const;
  std::vector<std::string> read_outputs(const std::string& group,
                                        const std::string& attribute) const;
  void require(const std::string& group) const;

  vobex_io::handle file_;
  std::map<std::pair<item_kind, std::string>, class_lists> classes_;
  std::vector<global_quantity> quantities_;
  bool quantities_read_ = false;
};

// The quantities that every item of a class carries, in the model's order
// (docs/flow-model.md): its scalar inputs, then its outputs with their
// ordinals. flow_error for a key the definitions lack, or the general kind.
quantity_list class_quantities(class_list_reader& definitions, item_kind kind,
                               const std::string& key);

}  // namespace flow_model

#endif  // FLOW_MODEL_CLASS_LISTS_H_
