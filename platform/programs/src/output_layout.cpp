// Row layout of the output file, from a saved case and the class lists of the
// definitions database.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "tarno_output/output_writer.h"
#include "vobex_handle.h"

namespace tarno_output {

namespace {

constexpr int kMaxPoints = 4;
constexpr int kNameLimit = 16;
// The multi-species supplier tank: each one adds a species to the case.
const std::string species_tank_key = "TNK1_MS2";

// What one class puts into the output: per postfix its kind of rows.
enum class list_kind { quantity, composition, counted, node_quantity };
struct class_list {
  std::string postfix;
  list_kind kind;
  int count = 0;  // counted lists only
};
struct class_lists {
  int points = 0;
  std::vector<class_list> lists;
};

struct quantity_table {
  std::vector<std::string> symbols;
  std::vector<std::string> names;
  std::vector<std::string> postfixes;

  int find(char symbol) const {
    for (std::size_t q = 0; q < symbols.size(); ++q) {
      if (!symbols[q].empty() && symbols[q][0] == symbol) {
        return static_cast<int>(q);
      }
    }
    return -1;
  }
};

void check_names(const std::string& class_key, const std::string& postfix) {
  // "Ndx_" + postfix is shorter than "OUTP_" + postfix.
  if (5 + postfix.size() > static_cast<std::size_t>(kNameLimit)) {
    throw std::invalid_argument("class " + class_key + ": postfix " + postfix +
                                " makes the group name OUTP_" + postfix +
                                " longer than 16 characters");
  }
}

class definitions_reader {
 public:
  explicit definitions_reader(const std::string& path) : file_(vobex_handle::open_read(path)) {
    const std::string g = "GLOBAL_QUANTITIE";
    const int n = file_.int_attribute(g, "N_avail_quants");
    quantities_.symbols = file_.texts(g, "Quantity_symbol", n, 1);
    quantities_.names = file_.texts(g, "Quantity_name", n, 30);
    quantities_.postfixes = file_.texts(g, "TRO_postfix", n, 11);
  }

  const class_lists& lists_of(item_kind kind, const std::string& key) {
    auto found = cache_.find({static_cast<int>(kind), key});
    if (found != cache_.end()) {
      return found->second;
    }
    class_lists made = kind == item_kind::physical  ? physical(key)
                       : kind == item_kind::control ? control(key)
                                                    : node(key);
    for (const class_list& list : made.lists) {
      check_names(key, list.postfix);
    }
    return cache_.emplace(std::make_pair(static_cast<int>(kind), key), std::move(made))
        .first->second;
  }

 private:
  const std::string& postfix_of(char symbol, const std::string& key) const {
    const int q = quantities_.find(symbol);
    if (q < 0) {
      throw std::runtime_error("class " + key + ": no quantity of symbol " +
                               std::string(1, symbol));
    }
    return quantities_.postfixes[static_cast<std::size_t>(q)];
  }

  bool is_composition(char symbol) const {
    return quantities_.names[static_cast<std::size_t>(quantities_.find(symbol))] == "Composition";
  }

  static void add_once(class_lists& lists, const std::string& postfix, list_kind kind) {
    for (const class_list& list : lists.lists) {
      if (list.postfix == postfix) {
        return;
      }
    }
    lists.lists.push_back({postfix, kind, 0});
  }

  void add_counted(class_lists& lists, const std::string& group, const std::string& attribute,
                   const std::string& postfix) {
    const int n = file_.int_attribute(group, attribute);
    if (n > 0) {
      lists.lists.push_back({postfix, list_kind::counted, n});
    }
  }

  class_lists physical(const std::string& key) {
    const std::string gen = key + "_GEN";
    const auto core = file_.cell_texts(gen, "Glob_core_quant", kMaxPoints, 8);
    const auto rest = file_.cell_texts(gen, "Glob_rest_quant", kMaxPoints, 8);
    class_lists lists;
    lists.points = file_.ints(gen, "H_node_count", 1)[0];
    if (lists.points < 0 || lists.points > kMaxPoints) {
      throw std::runtime_error(gen + ": H_node_count is not 0 to 4");
    }
    for (int p = 0; p < lists.points; ++p) {
      for (char s : core[static_cast<std::size_t>(p)] + rest[static_cast<std::size_t>(p)]) {
        add_once(lists, postfix_of(s, key),
                 is_composition(s) ? list_kind::composition : list_kind::quantity);
      }
    }
    add_counted(lists, key + "_HOS", "N_hydr_out_specs", "HOS");
    add_counted(lists, key + "_HOV", "N_hydr_out_specs", "HOV");
    return lists;
  }

  class_lists control(const std::string& key) {
    class_lists lists;
    const int channels = file_.ints(key + "_CTR", "N_output_chanl", 1)[0];
    if (channels > 0) {
      lists.lists.push_back({"CHANNEL", list_kind::counted, channels});
    }
    add_counted(lists, key + "_COS", "N_ctr_out_specs", "COS");
    add_counted(lists, key + "_COV", "N_ctr_out_specs", "COV");
    return lists;
  }

  class_lists node(const std::string& key) {
    class_lists lists;
    const std::string symbols = file_.texts(key + "_NOD", "Node_outp_quant", 1, 16)[0];
    for (char s : symbols) {
      add_once(lists, postfix_of(s, key), list_kind::node_quantity);
    }
    add_counted(lists, key + "_NOS", "N_hydr_out_specs", "NOS");
    add_counted(lists, key + "_NOV", "N_hydr_out_specs", "NOV");
    return lists;
  }

  vobex_handle file_;
  quantity_table quantities_;
  std::map<std::pair<int, std::string>, class_lists> cache_;
};

// Item cells of one group whose key is not free.
void read_items(const vobex_handle& file, item_kind kind, const std::string& group,
                const std::string& key_element, const std::string& class_element,
                std::vector<output_item>& items) {
  const int cells = file.max_cell(group);
  if (cells <= 0) {
    return;
  }
  const auto keys = file.texts(group, key_element, cells, 8);
  const auto classes = file.texts(group, class_element, cells, 8);
  const auto disused = file.ints(group, "Is_disused", cells);
  std::vector<int> elements(static_cast<std::size_t>(cells), 0);
  if (kind == item_kind::physical) {
    elements = file.ints(group, "N_elements", cells);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty() || keys[i].find("Free") != std::string::npos) {
      continue;
    }
    items.push_back({kind, keys[i], classes[i], 0, std::max(elements[i], 0), disused[i] != 0});
  }
}

// Rows of one group, in the order items claim them.
class row_plan {
 public:
  std::vector<output_row>& rows(const std::string& postfix) {
    auto found = position_.find(postfix);
    if (found == position_.end()) {
      found = position_.emplace(postfix, groups_.size()).first;
      groups_.emplace_back(postfix, std::vector<output_row>{});
    }
    return groups_[found->second].second;
  }
  std::vector<std::pair<std::string, std::vector<output_row>>> take() { return std::move(groups_); }

 private:
  std::map<std::string, std::size_t> position_;
  std::vector<std::pair<std::string, std::vector<output_row>>> groups_;
};

void add_rows(std::vector<output_row>& rows, const output_item& item, const std::string& postfix,
              int count, int species) {
  for (int k = 0; k < count; ++k) {
    rows.push_back({&item, postfix, k, species});
  }
}

// Rows of one quantity of a physical component: connection point c starts at
// (c - 1) x elements (x 1 without elements), and a pipe's element points run
// from 0 to its number of elements.
int quantity_rows(int points, int elements) {
  if (elements > 0) {
    return std::max(points - 1, 1) * elements + 1;
  }
  return points;
}

}  // namespace

output_layout lay_out_output(const std::string& case_path, const std::string& definitions_path) {
  output_layout layout;
  {
    const vobex_handle file = vobex_handle::open_read(case_path);
    read_items(file, item_kind::physical, "H_COMPONENTS", "H_comp_key", "Class_sort_key",
               layout.items);
    read_items(file, item_kind::node, "H_NODES", "H_node_key", "Class_name", layout.items);
    read_items(file, item_kind::control, "C_COMPONENTS", "C_comp_key", "Class_name", layout.items);
  }
  definitions_reader definitions(definitions_path);
  for (output_item& item : layout.items) {
    item.points = definitions.lists_of(item.kind, item.class_key).points;
    if (item.kind == item_kind::physical && item.class_key == species_tank_key) {
      ++layout.species_count;
    }
  }
  row_plan plan;
  // Composition rows: species 1 of every component carrying it, then species 2,
  // and so on; the reader steps between species by the rows of one species.
  std::vector<const output_item*> composed;
  std::string composition_postfix;
  for (const output_item& item : layout.items) {
    for (const class_list& list : definitions.lists_of(item.kind, item.class_key).lists) {
      switch (list.kind) {
        case list_kind::quantity:
          add_rows(plan.rows(list.postfix), item, list.postfix,
                   quantity_rows(item.points, item.elements), 0);
          break;
        case list_kind::composition:
          composed.push_back(&item);
          composition_postfix = list.postfix;
          break;
        case list_kind::counted:
          add_rows(plan.rows(list.postfix), item, list.postfix, list.count, 0);
          break;
        case list_kind::node_quantity:
          break;
      }
    }
  }
  if (!composed.empty()) {
    std::vector<output_row>& rows = plan.rows(composition_postfix);
    for (int s = 1; s <= layout.species_count; ++s) {
      for (const output_item* item : composed) {
        add_rows(rows, *item, composition_postfix, quantity_rows(item->points, item->elements), s);
      }
    }
  }
  // Nodes after the components in groups they share.
  for (const output_item& item : layout.items) {
    if (item.kind != item_kind::node) {
      continue;
    }
    for (const class_list& list : definitions.lists_of(item.kind, item.class_key).lists) {
      if (list.kind == list_kind::node_quantity) {
        add_rows(plan.rows(list.postfix), item, list.postfix, 1, 0);
      }
    }
  }
  layout.groups = plan.take();
  for (const output_item& item : layout.items) {
    auto& postfixes =
        item.kind == item_kind::node ? layout.node_postfixes : layout.component_postfixes;
    if (item.kind == item_kind::control) {
      continue;
    }
    for (const class_list& list : definitions.lists_of(item.kind, item.class_key).lists) {
      if (std::find(postfixes.begin(), postfixes.end(), list.postfix) == postfixes.end()) {
        postfixes.push_back(list.postfix);
      }
    }
  }
  return layout;
}

}  // namespace tarno_output
