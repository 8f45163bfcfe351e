// Row layout of the output file, from a saved case and the class lists of the
// definitions database.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "flow_model/class_lists.h"
#include "tarno_output/output_writer.h"

namespace tarno_output {

namespace {

// Group names are built as "OUTP_" + postfix and must fit in 16 characters, so check_names accepts
// postfixes of at most 11 characters (5 + 11 = 16).
constexpr int kNameLimit = 16;
// The multi-species supplier tank: each one adds a species to the case.
const std::string species_tank_key = "TNK1_MS2";

// What one class puts into the output: per postfix its kind of rows.
enum class list_kind { quantity, composition, counted, node_quantity };
// One postfix of a class and the way its rows are counted: counted lists carry their row count in
// count, while the other kinds take their row count from the item's points and elements.
struct class_list {
  std::string postfix;
  list_kind kind;
  int count = 0;  // counted lists only
};
// points is the number of connection-point quantity strings of a physical class. It stays 0 for
// control and node classes.
struct output_lists {
  int points = 0;
  std::vector<class_list> lists;
};

// Throws invalid_argument naming the class. For example, a 12-character postfix gives 5 + 12 = 17
// > 16 and is rejected.
void check_names(const std::string& class_key, const std::string& postfix) {
  // "Ndx_" + postfix is shorter than "OUTP_" + postfix.
  if (5 + postfix.size() > static_cast<std::size_t>(kNameLimit)) {
    throw std::invalid_argument("class " + class_key + ": postfix " + postfix +
                                " makes the group name OUTP_" + postfix +
                                " longer than 16 characters");
  }
}

// The output lists of each class, from the definitions' class lists.
class definitions_reader {
 public:
  explicit definitions_reader(const std::string& path) : lists_(path) {}

  // Memoises per (kind, class key), so each class is read and checked once. The returned reference
  // stays valid for the reader's lifetime because std::map nodes do not move on later inserts.
  // Checking comes before caching, so a class with an over-long postfix throws and is never
  // stored.
  const output_lists& lists_of(item_kind kind, const std::string& key) {
    auto found = cache_.find({static_cast<int>(kind), key});
    if (found != cache_.end()) {
      return found->second;
    }
    // Any kind other than physical or control is read as a node class.
    output_lists made = kind == item_kind::physical  ? physical(key)
                        : kind == item_kind::control ? control(key)
                                                     : node(key);
    for (const class_list& list : made.lists) {
      check_names(key, list.postfix);
    }
    return cache_.emplace(std::make_pair(static_cast<int>(kind), key), std::move(made))
        .first->second;
  }

 private:
  // Keeps the first kind recorded for a postfix. A later list with the same postfix is ignored,
  // even if its kind differs.
  static void add_once(output_lists& lists, const std::string& postfix, list_kind kind) {
    for (const class_list& list : lists.lists) {
      if (list.postfix == postfix) {
        return;
      }
    }
    lists.lists.push_back({postfix, kind, 0});
  }

  // An empty specification list adds no list, so that class contributes no group and no rows for
  // this postfix.
  static void add_counted(output_lists& lists, const std::vector<std::string>& specifications,
                          const std::string& postfix) {
    if (!specifications.empty()) {
      lists.lists.push_back({postfix, list_kind::counted, static_cast<int>(specifications.size())});
    }
  }

  // Output series and values: postfixes letter + "OS" and letter + "OV".
  static void add_series_and_values(output_lists& lists, const flow_model::class_lists& defined,
                                    char letter) {
    add_counted(lists, defined.series, std::string(1, letter) + "OS");
    add_counted(lists, defined.values, std::string(1, letter) + "OV");
  }

  // Each string in point_quantities is one connection point, and each character in it is a
  // quantity symbol. For example, {"PQ","PQC"} gives points 2 and one list each for the postfixes
  // of P, Q and C. The quantity named "Composition" becomes a composition list.
  output_lists physical(const std::string& key) {
    const flow_model::class_lists& defined = lists_.physical(key);
    output_lists lists;
    lists.points = static_cast<int>(defined.point_quantities.size());
    for (const std::string& symbols : defined.point_quantities) {
      for (char s : symbols) {
        const flow_model::global_quantity& quantity = lists_.quantity(s);
        add_once(lists, quantity.postfix,
                 quantity.name == "Composition" ? list_kind::composition : list_kind::quantity);
      }
    }
    add_series_and_values(lists, defined, 'H');
    return lists;
  }

  output_lists control(const std::string& key) {
    const flow_model::class_lists& defined = lists_.control(key);
    output_lists lists;
    // Only a positive channel count yields CHANNEL rows; zero or negative adds none.
    if (defined.channels > 0) {
      lists.lists.push_back({"CHANNEL", list_kind::counted, defined.channels});
    }
    add_series_and_values(lists, defined, 'C');
    return lists;
  }

  output_lists node(const std::string& key) {
    const flow_model::class_lists& defined = lists_.node(key);
    output_lists lists;
    // One list per quantity symbol; repeated symbols collapse through add_once.
    for (char s : defined.node_quantities) {
      add_once(lists, lists_.quantity(s).postfix, list_kind::node_quantity);
    }
    add_series_and_values(lists, defined, 'N');
    return lists;
  }

  flow_model::class_list_reader lists_;
  std::map<std::pair<int, std::string>, output_lists> cache_;
};

// Negative element counts are clamped to 0. points stays 0 here and is filled from the definitions
// in lay_out_output.
void add_items(const std::vector<flow_model::saved_item>& saved, item_kind kind,
               std::vector<output_item>& items) {
  for (const flow_model::saved_item& item : saved) {
    items.push_back({kind, item.key, item.class_key, 0, std::max(item.elements, 0), item.disused});
  }
}

// Rows of one group, in the order items claim them.
class row_plan {
 public:
  // Groups keep the order in which postfixes are first claimed. position_ maps a postfix to its
  // index in groups_, so the file's group order follows first use, not alphabetical order.
  std::vector<output_row>& rows(const std::string& postfix) {
    auto found = position_.find(postfix);
    if (found == position_.end()) {
      found = position_.emplace(postfix, groups_.size()).first;
      groups_.emplace_back(postfix, std::vector<output_row>{});
    }
    return groups_[found->second].second;
  }
  // Moves the groups out; lay_out_output calls this once, after all rows are added.
  std::vector<std::pair<std::string, std::vector<output_row>>> take() { return std::move(groups_); }

 private:
  std::map<std::string, std::size_t> position_;
  std::vector<std::pair<std::string, std::vector<output_row>>> groups_;
};

// Each row holds a pointer to its item, so layout.items must not be resized once rows exist. Rows
// of one claim are numbered k = 0 .. count-1.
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
  // For example, 2 points and 10 elements give max(1,1)*10+1 = 11 rows, and 3 points with 4
  // elements give 2*4+1 = 9. With no elements, 2 points give 2 rows.
  if (elements > 0) {
    return std::max(points - 1, 1) * elements + 1;
  }
  return points;
}

}  // namespace

// Reads the saved items from the case file, then lays them out like the overload below.
output_layout lay_out_output(const std::string& case_path, const std::string& definitions_path) {
  return lay_out_output(flow_model::read_saved_items(case_path), definitions_path);
}

output_layout lay_out_output(const flow_model::saved_items& saved,
                             const std::string& definitions_path) {
  // Items are ordered physical, then nodes, then control. That order fixes row order within shared
  // groups and the order of entries in the index groups.
  output_layout layout;
  add_items(saved.physical, item_kind::physical, layout.items);
  add_items(saved.nodes, item_kind::node, layout.items);
  add_items(saved.control, item_kind::control, layout.items);
  // The reader must outlive every use of the output_lists references it returns below.
  definitions_reader definitions(definitions_path);
  for (output_item& item : layout.items) {
    const output_lists& lists = definitions.lists_of(item.kind, item.class_key);
    item.points = lists.points;
    // The first item of each (kind, class) fills the class's postfix list; later items of the same
    // class leave it as is.
    std::vector<std::string>& postfixes = layout.class_postfixes[{item.kind, item.class_key}];
    if (postfixes.empty()) {
      for (const class_list& list : lists.lists) {
        postfixes.push_back(list.postfix);
      }
    }
    // Counts every physical item of the species tank class, disused ones included, since disused
    // is not checked.
    if (item.kind == item_kind::physical && item.class_key == species_tank_key) {
      ++layout.species_count;
    }
  }
  row_plan plan;
  // Composition rows: species 1 of every component carrying it, then species 2,
  // and so on; the reader steps between species by the rows of one species.
  std::vector<const output_item*> composed;
  std::string composition_postfix;
  // The first pass claims quantity and counted groups in item order. Composition rows are deferred
  // so they can be ordered species by species.
  for (const output_item& item : layout.items) {
    for (const class_list& list : definitions.lists_of(item.kind, item.class_key).lists) {
      switch (list.kind) {
        case list_kind::quantity:
          add_rows(plan.rows(list.postfix), item, list.postfix,
                   quantity_rows(item.points, item.elements), 0);
          break;
        case list_kind::composition:
          composed.push_back(&item);
          // All composition rows go to the postfix of the last composition list seen.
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
  // Take composed components A and B with species_count 2: the rows are A s1, B s1, A s2, B s2.
  // With species_count 0, the group is still created but holds no rows.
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
    // Each node adds one row per node-quantity postfix. Because this runs after the component
    // passes, node rows follow any component rows in a shared group.
    for (const class_list& list : definitions.lists_of(item.kind, item.class_key).lists) {
      if (list.kind == list_kind::node_quantity) {
        add_rows(plan.rows(list.postfix), item, list.postfix, 1, 0);
      }
    }
  }
  layout.groups = plan.take();
  // Collects the distinct postfixes of components and of nodes in first-seen order; the writer
  // uses them as the columns of the H index groups. Controls are skipped because their index
  // columns are fixed.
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
