/*
 * Turns a case file's records and the class definitions into a flow_case: a list of items, each
 * with saved input values and a pointer to a quantity list. load reads the case records, closes
 * the case file, opens the definitions and hands both to case_builder. The builder adds the
 * case-wide GENERAL item first, then the physical, control and node items in record order. A
 * quantity list holds the class's scalar inputs, numbered 0 upward, followed by its outputs, and
 * is shared by all items of one class. class_quantities gives the same list for one class without
 * a case.
 */
#include "flow_model/flow_case.h"

#include <cmath>

#include "case_reader.h"
#include "class_reader.h"
#include "flow_errors.h"

namespace flow_model {

int quantity_list::find(const std::string& quantity_name) const {
  const auto found = by_name.find(quantity_name);
  // Returns -1 for a name the list lacks.
  return found == by_name.end() ? -1 : found->second;
}

double item::saved_value(int q) const {
  // A quantity that is not an input has a negative input index and gives NaN.
  const int input = at(q).input;
  return input < 0 ? std::nan("") : saved[static_cast<std::size_t>(input)];
}

double item::saved_input_sum() const {
  double sum = 0.0;
  // NaN marks an input the record did not give, so it is skipped; an item with no given inputs
  // sums to 0.
  for (double value : saved) {
    if (!std::isnan(value)) {
      sum += value;
    }
  }
  return sum;
}

namespace {

// Names to positions; a name that comes again keeps its first position.
void index(quantity_list& list) {
  for (std::size_t q = 0; q < list.quantities.size(); ++q) {
    // emplace leaves an existing key alone, so on a repeated name the first position stays.
    list.by_name.emplace(list.quantities[q].name, static_cast<int>(q));
  }
}

// The one list every item of a class carries: its scalar inputs, then its
// outputs in ordinal order; only pipes carry an element count.
quantity_list quantities_of(const class_data& data) {
  quantity_list list;
  for (const input_slot& slot : data.inputs) {
    quantity q;
    q.name = slot.name;
    q.kind = quantity_kind::input;
    // Input indexes follow data.inputs order, which is the same order add uses to push each item's
    // saved values, so index i reads saved[i].
    q.input = list.input_count++;
    list.quantities.push_back(q);
  }
  for (const quantity& q : data.outputs) {
    // Element counts are kept only for pipes.
    if (q.kind != quantity_kind::element_count || data.pipe) {
      list.quantities.push_back(q);
    }
  }
  return list;
}

quantity_list indexed(quantity_list list) {
  index(list);
  return list;
}

}  // namespace

quantity_list class_quantities(class_list_reader& definitions, item_kind kind,
                               const std::string& key) {
  // Each call builds a new class_reader, so nothing is cached between calls.
  class_reader classes(definitions);
  switch (kind) {
    case item_kind::general:
      throw flow_error("class " + key + ": the case-wide item has no class");
    case item_kind::physical:
      return indexed(quantities_of(classes.physical(key)));
    case item_kind::control:
      return indexed(quantities_of(classes.control(key)));
    case item_kind::node:
      return indexed(quantities_of(classes.node(key)));
  }
  // Reached only when kind holds a value outside the enumerators.
  throw flow_error("class " + key + ": no such kind of item");
}

// Puts the records and the class data together into the items of a case.
// Items of one class share one quantity list.
class case_builder {
 public:
  explicit case_builder(class_reader& classes) : classes_(classes) {}

  flow_case build(const case_records& records) {
    add_general(records.general);
    for (const item_record& r : records.physical) {
      // classes_ caches by class key, so each class is read from the definitions once per build.
      add(item_kind::physical, r, classes_.physical(r.saved.class_key));
    }
    for (const item_record& r : records.control) {
      add(item_kind::control, r, classes_.control(r.saved.class_key));
    }
    for (const item_record& r : records.nodes) {
      add(item_kind::node, r, classes_.node(r.saved.class_key));
    }
    // made_ is moved out, so one builder builds one case.
    return std::move(made_);
  }

 private:
  const quantity_list* keep(std::unique_ptr<quantity_list> list) {
    index(*list);
    made_.lists_.push_back(std::move(list));
    // The list is owned through a unique_ptr in the flow_case, so this pointer stays valid when
    // the case is moved.
    return made_.lists_.back().get();
  }

  void add_general(const std::vector<std::pair<std::string, double>>& variables) {
    auto list = std::make_unique<quantity_list>();
    item general;
    // Key, prefix and name are all "GENERAL", so store files it under "GENERAL GENERAL" among the
    // components.
    general.key = general.prefix = general.name = "GENERAL";
    for (const auto& [name, value] : variables) {
      quantity q;
      q.name = name;
      q.kind = quantity_kind::input;
      q.input = list->input_count++;
      list->quantities.push_back(q);
      general.saved.push_back(value);
    }
    general.list = keep(std::move(list));
    // A variable the case lacks counts as 0.0.
    const auto value_of = [&](const char* name) {
      const int q = general.find(name);
      return q < 0 ? 0.0 : general.saved_value(q);
    };
    made_.times_ = {value_of("Start time"), value_of("Simulation time"), value_of("Time step"),
                    static_cast<int>(value_of("Output increment"))};
    store(std::move(general));
  }

  const quantity_list* list_of(item_kind kind, const std::string& key, const class_data& data) {
    // The kind's enumerator value is put before the key, so equal keys of different kinds get
    // separate lists.
    const std::string id = std::to_string(static_cast<int>(kind)) + key;
    const auto known = lists_.find(id);
    if (known != lists_.end()) {
      return known->second;
    }
    auto list = std::make_unique<quantity_list>(quantities_of(data));
    return lists_.emplace(id, keep(std::move(list))).first->second;
  }

  void add(item_kind kind, const item_record& record, const class_data& data) {
    item made;
    made.kind = kind;
    made.key = record.saved.key;
    made.class_key = record.saved.class_key;
    made.prefix = data.prefix;
    made.name = record.saved.name;
    // Items of classes that are not pipes get 0 elements, whatever the record says.
    made.elements = data.pipe ? record.saved.elements : 0;
    // Counts size the values along a pipe: a damaged one is refused here.
    if (made.elements < 0 || made.elements > max_elements) {
      throw flow_error("Pipe element count " + std::to_string(made.elements) + " of " +
                       made.prefix + " " + made.name + " is not 0 to " +
                       std::to_string(max_elements));
    }
    made.list = list_of(kind, record.saved.class_key, data);
    made.saved.reserve(data.inputs.size());
    for (const input_slot& slot : data.inputs) {
      // Common slots read the record's common arrays; the others read its own arrays.
      const auto& values = slot.common ? record.common_values : record.values;
      const auto& given = slot.common ? record.common_given : record.given;
      const std::size_t at = static_cast<std::size_t>(slot.position);
      // A position past the values, or one not marked given, becomes NaN, which saved_input_sum
      // skips.
      made.saved.push_back(at < values.size() && given[at] ? values[at] : std::nan(""));
    }
    store(std::move(made));
  }

  void store(item made) {
    const int at = static_cast<int>(made_.items_.size());
    const std::string complete = made.prefix + " " + made.name;
    // Nodes and components use separate maps keyed "prefix name"; on a duplicate, emplace keeps
    // the first index.
    if (made.kind == item_kind::node) {
      made_.nodes_.emplace(complete, at);
    } else {
      made_.components_.emplace(complete, at);
    }
    made_.items_.push_back(std::move(made));
  }

  class_reader& classes_;
  flow_case made_;
  std::unordered_map<std::string, const quantity_list*> lists_;
};

flow_case flow_case::load(const std::string& case_path, const std::string& bin_dir) {
  const std::string definitions_path =
      bin_dir + (bin_dir.empty() || bin_dir.back() == '/' ? "" : "/") + "tarnodef.dat";
  // File library errors inside the lambda reach the caller as flow_error.
  return as_flow_error([&] {
    case_records records;
    {
      // The case file is closed before the definitions are opened: nothing
      // holds it while the class data are read.
      const vobex_io::handle case_file = vobex_io::handle::open_read(case_path);
      records = read_case_records(case_file);
    }
    class_list_reader definitions(definitions_path);
    class_reader classes(definitions);
    return case_builder(classes).build(records);
  });
}

int flow_case::find_component(const std::string& prefix, const std::string& name) const {
  // The key is prefix, a blank, then name; -1 means no such component.
  const auto found = components_.find(prefix + " " + name);
  return found == components_.end() ? -1 : found->second;
}

int flow_case::find_node(const std::string& prefix, const std::string& name) const {
  const auto found = nodes_.find(prefix + " " + name);
  return found == nodes_.end() ? -1 : found->second;
}

}  // namespace flow_model
