#ifndef FLOW_MODEL_CLASS_READER_H_
#define FLOW_MODEL_CLASS_READER_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "flow_model/flow_case.h"
#include "vobex_reads.h"

// What the flow model takes from the definitions database for one class:
// the name prefix, the scalar inputs with their place in the case file's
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
  explicit class_reader(const read_only_file& definitions) : file_(definitions) {}

  // Class data by key, read on first use. flow_error for a key the
  // definitions lack.
  const class_data& physical(const std::string& key);
  const class_data& control(const std::string& key);
  const class_data& node(const std::string& key);

 private:
  struct symbol_names {
    std::vector<std::string> symbols, names;
  };
  class_data read_physical(const std::string& key);
  class_data read_control(const std::string& key);
  class_data read_node(const std::string& key);
  const symbol_names& quantities();
  void add_inputs(class_data& into, const std::string& group, int count, int common_count,
                  bool with_code);
  void add_outputs(class_data& into, const std::string& group, const std::string& attribute);
  void add_point_quantities(class_data& into, const std::string& symbols, int point);
  void add_output(class_data& into, quantity made);
  void require(const std::string& group) const;

  const read_only_file& file_;
  std::unordered_map<std::string, class_data> physical_, control_, node_;
  std::vector<symbol_names> quantities_;  // empty until first read
};

}  // namespace flow_model

#endif  // FLOW_MODEL_CLASS_READER_H_
