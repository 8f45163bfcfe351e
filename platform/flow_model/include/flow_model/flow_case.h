#ifndef FLOW_MODEL_FLOW_CASE_H_
#define FLOW_MODEL_FLOW_CASE_H_

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// A saved case as the simple flow model sees it: every physical component,
// control component and node with the quantities its class gives it, and the
// case-wide item "GENERAL". Read once from the case file and the definitions
// database; both files are closed again before load returns.
namespace flow_model {

// A file that cannot be read or holds what the model cannot use.
class flow_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class quantity_kind {
  input,          // a scalar input specification (or a case-wide variable) with its saved value
  element_count,  // "Pipe element count": the saved element count of a pipe
  output,         // a computed quantity (calculated, output series and values, core quantities)
};

struct quantity {
  std::string name;  // the item's property description ("Head 1", "Length", ...)
  quantity_kind kind = quantity_kind::output;
  int ordinal = 0;     // outputs: 1-based position among the item's outputs
  int point = 0;       // outputs at a connection point: 1 to 4; else 0
  int species = 0;     // compositions: the species number; else 0
  bool along = false;  // an output along a pipe: element count + 1 values
  int input = -1;      // inputs: position among the item's saved inputs
};

// The quantities of one class, shared by all its items: inputs first.
struct quantity_list {
  std::vector<quantity> quantities;
  std::unordered_map<std::string, int> by_name;
  int input_count = 0;

  // Position of a quantity by name, or -1.
  int find(const std::string& quantity_name) const;
};

enum class item_kind { general, physical, control, node };

struct item {
  item_kind kind = item_kind::general;
  std::string key;        // case-file key; "GENERAL" for the case-wide item
  std::string class_key;  // sort key (physical) or class key
  std::string prefix;     // name prefix; "GENERAL" for the case-wide item
  std::string name;
  int elements = 0;  // element count of a pipe; 0 for everything else
  const quantity_list* list = nullptr;
  std::vector<double> saved;  // saved inputs by quantity::input; NaN for none

  const std::vector<quantity>& quantities() const { return list->quantities; }
  const quantity& at(int q) const { return list->quantities[static_cast<std::size_t>(q)]; }
  int find(const std::string& quantity_name) const { return list->find(quantity_name); }
  // The saved value of an input (NaN when it has none); NaN for other quantities.
  double saved_value(int q) const;
  // Sum of the saved inputs that have a value (0 when none has).
  double saved_input_sum() const;
};

struct case_times {
  double start = 0.0;
  double end = 0.0;
  double delta_t = 0.0;
  int output_increment = 1;
};

class flow_case {
 public:
  // Reads case_path (a .tri file) and, for the class data, tarnodef.dat of
  // bin_dir (with or without a trailing '/'), both read-only. flow_error
  // naming the file and what is wrong when either cannot be read.
  static flow_case load(const std::string& case_path, const std::string& bin_dir);

  // items()[0] is "GENERAL"; then physical components, control components and
  // nodes, each in case-file order.
  const std::vector<item>& items() const { return items_; }
  const case_times& times() const { return times_; }
  // A component (physical or control) or "GENERAL" by name prefix and name;
  // -1 when the case has none (nodes are not components).
  int find_component(const std::string& prefix, const std::string& name) const;
  // A node by name prefix and name; -1 when none.
  int find_node(const std::string& prefix, const std::string& name) const;

 private:
  friend class case_builder;
  std::vector<std::unique_ptr<quantity_list>> lists_;
  std::vector<item> items_;
  case_times times_;
  std::unordered_map<std::string, int> components_;  // prefix + ' ' + name
  std::unordered_map<std::string, int> nodes_;
};

// Largest species number of the composition quantities.
inline constexpr int max_species = 20;
// Largest element count of a pipe that a case may hold.
inline constexpr int max_elements = 1000000;

}  // namespace flow_model

#endif  // FLOW_MODEL_FLOW_CASE_H_
