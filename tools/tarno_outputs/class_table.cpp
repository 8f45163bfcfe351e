// The table of every class's outputs, from the definitions database through
// the flow model itself, so that it says what the engine and the programs do.
#include "class_table.h"

#include <vobex/vobex_handle.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "flow_model/class_lists.h"
#include "flow_model/saved_items.h"
#include "tarno_output/output_writer.h"

namespace tarno_outputs {

namespace {

using flow_model::item_kind;
using flow_model::quantity;
using flow_model::quantity_kind;

// One class as read from the definitions database: its kind, its key and the type name stored in
// the class's own group.
struct class_entry {
  item_kind kind;
  std::string key;
  std::string type_name;
};

// Every class of the database in its own order: physical sort keys class by
// class, then control classes, then node classes.
std::vector<class_entry> read_classes(const vobex_io::handle& file) {
  std::vector<class_entry> classes;
  const std::string h = "H_COMP_AVAILABLE";
  // n is the count of hydraulic classes. Each has N_sorts sort keys stored in a fixed number of
  // slots, so the keys come as one flat array indexed c · slots + s.
  const int n = file.int_attribute(h, "N_avail_H_class");
  const std::vector<int> sorts = file.ints(h, "N_sorts", n);
  const int slots = file.element("Class_sorts").values;
  const std::vector<std::string> keys = file.texts(h, "Class_sorts", n, slots);
  for (int c = 0; c < n; ++c) {
    // Clamping keeps a negative or oversized sort count from reading past a class's own slots;
    // with 4 slots, a count of 6 reads 4 keys.
    for (int s = 0; s < std::clamp(sorts[c], 0, slots); ++s) {
      const std::string& key = keys[static_cast<std::size_t>(c * slots + s)];
      classes.push_back({item_kind::physical, key, file.texts(key + "_GEN", "Type_name", 1)[0]});
    }
  }
  const std::pair<item_kind, const char*> lists[] = {{item_kind::control, "C_COMP_AVAILABLE"},
                                                     {item_kind::node, "H_NODE_AVAILABLE"}};
  for (const auto& [kind, group] : lists) {
    const int count = file.max_cell(group);
    // Control classes keep their type name in key + "_CTR" and nodes in key + "_NOD", as physical
    // sort keys do in key + "_GEN".
    const char* suffix = kind == item_kind::control ? "_CTR" : "_NOD";
    for (const std::string& key : file.texts(group, "Class_name", count)) {
      classes.push_back({kind, key, file.texts(key + suffix, "Type_name", 1)[0]});
    }
  }
  return classes;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The postfixes of a class's global quantities by name ("Head" -> "HEAD").
std::map<std::string, std::string> postfixes_of(flow_model::class_list_reader& lists,
                                                const flow_model::class_lists& defined) {
  // The symbols of the node quantities and of every point are joined. emplace keeps the first
  // entry, so a symbol that recurs across points adds nothing.
  std::string symbols = defined.node_quantities;
  for (const std::string& point : defined.point_quantities) {
    symbols += point;
  }
  std::map<std::string, std::string> postfixes;
  for (char symbol : symbols) {
    const flow_model::global_quantity& q = lists.quantity(symbol);
    postfixes.emplace(q.name, q.postfix);
  }
  return postfixes;
}

// A quantity's name without its point and species ("Composition 3 1" ->
// "Composition").
std::string base_name(const quantity& q) {
  // The point number is the last word and the species number comes before it, so they are stripped
  // in that order. Each nonzero point or species needs a blank in the name, since rfind returning
  // npos would make erase throw std::out_of_range.
  std::string name = q.name;
  if (q.point > 0) {
    name.erase(name.rfind(' '));
  }
  if (q.species > 0) {
    name.erase(name.rfind(' '));
  }
  return name;
}

// One line of the table; compositions of all species make one line.
struct line {
  // The cells of one table row: the ordinal text, the quoted name, the point, the species range,
  // the output rows and whether a run agrees with the engine. A cell left empty prints as a blank
  // cell.
  std::string q, name, p, k, rows, agrees;
};

// The row is the name's 0-based position in the list, so the third entry of a series list gives
// "`HOS` row 2". An empty result tells the caller to try the next list.
std::string counted_row(const std::vector<std::string>& list, const std::string& name,
                        const std::string& postfix) {
  const auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) {
    return std::string();
  }
  return "`" + postfix + "` row " + std::to_string(at - list.begin());
}

// Writes the section of one class. It holds references to the reader, the entry and the group
// list, so these must outlive it. make fills names_ before the private line builders read it, so
// those builders are only called from make.
class table_maker {
 public:
  table_maker(flow_model::class_list_reader& lists, const class_entry& entry,
              const std::vector<std::string>& groups)
      : lists_(lists), entry_(entry), groups_(groups) {}

  std::string make() {
    const flow_model::quantity_list list =
        flow_model::class_quantities(lists_, entry_.kind, entry_.key);
    const flow_model::class_lists& defined = class_lists();
    names_ = postfixes_of(lists_, defined);
    std::ostringstream out;
    out << "#### `" << entry_.key << "` " << entry_.type_name << " (prefix " << defined.prefix
        << (defined.pipe ? ", a pipe" : "") << ")\n\n";
    // Input quantities are the terms the class's S sums; they are listed here and left out of the
    // table below.
    out << "S sums: ";
    bool any = false;
    for (const quantity& q : list.quantities) {
      if (q.kind == quantity_kind::input) {
        out << (any ? ", " : "") << quoted(q.name);
        any = true;
      }
    }
    out << (any ? ".\n\n" : "none (S = 0).\n\n");
    out << "| q | quantity | p | k | rows of a run | run = engine |\n";
    out << "|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < list.quantities.size(); ++i) {
      const quantity& q = list.quantities[i];
      // Species after the first are skipped because the species-1 line stands for the whole
      // composition.
      if (q.kind == quantity_kind::input || q.species > 1) {
        continue;
      }
      line l = q.species == 1 ? composition_line(list, q) : single_line(q);
      // Node rows get this last cell after the line is built, whatever single_line put there.
      if (entry_.kind == item_kind::node) {
        l.agrees = "— (the engine has no nodes)";
      }
      out << "| " << l.q << " | " << l.name << " | " << l.p << " | " << l.k << " | " << l.rows
          << " | " << l.agrees << " |\n";
    }
    out << "\nGroups, in the class's order: " << groups_text() << ".\n";
    return out.str();
  }

 private:
  // Any kind other than physical or control, general included, reads the node lists.
  const flow_model::class_lists& class_lists() {
    switch (entry_.kind) {
      case item_kind::physical:
        return lists_.physical(entry_.key);
      case item_kind::control:
        return lists_.control(entry_.key);
      default:
        return lists_.node(entry_.key);
    }
  }

  // The groups an item of the class has rows in, in the order the output
  // layout gives its class.
  std::string groups_text() const {
    std::string text;
    for (const std::string& postfix : groups_) {
      text += (text.empty() ? "`" : ", `") + postfix + "`";
    }
    return text.empty() ? "none" : text;
  }

  // A component without elements keeps point p in row p − 1. A pipe keeps point 1 in row 0 and
  // point p in row (p − 1)·E, E being its element count. Point 3 gives "row 2·E (2 without
  // elements)" and point 2 gives "row E".
  std::string point_rows(const std::string& postfix, int point, bool pipe) const {
    if (!pipe) {
      return "`" + postfix + "` row " + std::to_string(point - 1);
    }
    if (point == 1) {
      return "`" + postfix + "` row 0";
    }
    const std::string c = std::to_string(point - 1);
    return "`" + postfix + "` row " + (point == 2 ? "E" : c + "·E") + " (" + c +
           " without elements)";
  }

  line single_line(const quantity& q) {
    const flow_model::class_lists& defined = class_lists();
    // An ordinal of 0 or less shows as "—".
    line l{q.ordinal > 0 ? std::to_string(q.ordinal) : "—", quoted(q.name), "", "", "", ""};
    if (q.kind == quantity_kind::element_count) {
      l.rows = "none";
      l.agrees = "— (the saved element count)";
      return l;
    }
    // The letter picks the output groups of the kind: "HOS"/"HOV" for physical, "COS"/"COV" for
    // control and "NOS"/"NOV" for nodes. A name found in both lists shows its series row.
    const std::string letter = entry_.kind == item_kind::physical  ? "H"
                               : entry_.kind == item_kind::control ? "C"
                                                                   : "N";
    std::string rows = counted_row(defined.series, q.name, letter + "OS");
    if (rows.empty()) {
      rows = counted_row(defined.values, q.name, letter + "OV");
    }
    if (!rows.empty()) {
      l.rows = rows;
      l.agrees = "yes";
      return l;
    }
    // A quantity along the pipe fills one row per element point, E + 1 rows numbered 0 to E.
    if (q.along) {
      l.p = "element point 1 to E + 1";
      l.rows = "`" + names_.at(base_name(q)) + "` rows 0 to E";
      l.agrees = "yes";
    } else if (q.point > 0) {
      l.p = std::to_string(q.point);
      l.rows = point_rows(names_.at(base_name(q)), q.point, defined.pipe);
      l.agrees = !defined.pipe ? "yes"
                 : q.point == 1
                     ? "no: the row holds " + quoted(base_name(q)) + " at element point 1"
                     : "without elements only: with them the row holds " + quoted(base_name(q)) +
                           " at element point E + 1";
    } else if (entry_.kind == item_kind::control) {
      // With one channel the row is 0 and the name's last word is never parsed, so it need not be
      // a number. With several, "Output channel 3" gives row 2, and a last word that is not a
      // number makes std::stoi throw.
      const std::string channel = q.name.substr(q.name.rfind(' ') + 1);
      l.rows =
          "`CHANNEL` row " + (defined.channels == 1 ? "0" : std::to_string(std::stoi(channel) - 1));
      l.agrees = "yes";
    } else if (entry_.kind == item_kind::node) {
      // Node quantities are looked up by their full name; make sets the last cell afterwards.
      l.rows = "`" + names_.at(q.name) + "` row 0 (of the node)";
    } else {
      // Reached by a physical quantity with no point that is not along the pipe and is in neither
      // output list.
      l.rows = "none (a calculated specification)";
      l.agrees = "— (the case holds the value its class computes)";
    }
    return l;
  }

  // Species 1 to the last of one composition quantity, its ordinals a + d·(k − 1).
  line composition_line(const flow_model::quantity_list& list, const quantity& first) {
    // Scans the list for the other species of this quantity at the same point and placement.
    // Species 2 fixes the step between ordinals, and the highest species sets the range. With
    // species 1 at ordinal 10 and species 2 at 13, the cell reads "10 + 3·(k − 1)"; a lone species
    // 1 gives step 0 and "1 to 1".
    int last = 1;
    int step = 0;
    for (const quantity& q : list.quantities) {
      if (q.species > 1 && q.point == first.point && q.along == first.along &&
          base_name(q) == base_name(first)) {
        if (q.species == 2) {
          step = q.ordinal - first.ordinal;
        }
        last = std::max(last, q.species);
      }
    }
    // The species-1 line supplies the rows and the agreement, and its texts are then rewritten to
    // name the species index k.
    line l = single_line(first);
    const std::string base = base_name(first);
    l.name = quoted(base + " k" + (first.point > 0 ? " " + std::to_string(first.point) : ""));
    l.q = std::to_string(first.ordinal) + " + " + std::to_string(step) + "·(k − 1)";
    l.k = "1 to " + std::to_string(last);
    l.rows += " of species k";
    const std::string along = quoted(base + " k");
    // rfind with position 0 tests for a prefix. The two point texts of single_line named the
    // species-1 quantity, so they are rebuilt with the "k" name.
    if (l.agrees.rfind("no:", 0) == 0) {
      l.agrees = "no: the row holds " + along + " at element point 1";
    } else if (l.agrees.rfind("without", 0) == 0) {
      l.agrees =
          "without elements only: with them the row holds " + along + " at element point E + 1";
    }
    return l;
  }

  flow_model::class_list_reader& lists_;
  // Quantity name to output-group postfix, filled in make.
  std::map<std::string, std::string> names_;
  const class_entry& entry_;
  const std::vector<std::string>& groups_;
};

// The groups of every class as the output layout orders them, from a saved
// case of one item per class.
std::map<std::pair<item_kind, std::string>, std::vector<std::string>> class_groups(
    const std::vector<class_entry>& classes, const std::string& definitions_path) {
  // Builds a saved case holding one item per class, keyed by the class key and numbered from cell
  // 1 within its kind, and lays out its output. The layout's postfixes per class become the groups
  // each table lists.
  flow_model::saved_items saved;
  for (const class_entry& entry : classes) {
    auto& list = entry.kind == item_kind::physical  ? saved.physical
                 : entry.kind == item_kind::control ? saved.control
                                                    : saved.nodes;
    flow_model::saved_item item;
    item.key = entry.key;
    item.class_key = entry.key;
    item.cell = static_cast<int>(list.size()) + 1;
    list.push_back(item);
  }
  const tarno_output::output_layout layout = tarno_output::lay_out_output(saved, definitions_path);
  std::map<std::pair<item_kind, std::string>, std::vector<std::string>> groups;
  for (const auto& [of, postfixes] : layout.class_postfixes) {
    // Any kind but physical and control maps to node.
    const item_kind kind = of.first == tarno_output::item_kind::physical  ? item_kind::physical
                           : of.first == tarno_output::item_kind::control ? item_kind::control
                                                                          : item_kind::node;
    groups[{kind, of.second}] = postfixes;
  }
  return groups;
}

}  // namespace

// Writes a "###" heading each time the kind changes; read_classes returns physical, then control,
// then node classes, so each heading appears once. shown starts as general so the first class
// always opens a heading, and first suppresses the blank line before it.
std::string class_tables(const std::string& definitions_path) {
  flow_model::class_list_reader lists(definitions_path);
  const vobex_io::handle file = vobex_io::handle::open_read(definitions_path);
  std::ostringstream out;
  const char* headings[] = {"Physical components", "Control components", "Nodes"};
  item_kind shown = item_kind::general;
  bool first = true;
  const std::vector<class_entry> classes = read_classes(file);
  const auto groups = class_groups(classes, definitions_path);
  for (const class_entry& entry : classes) {
    if (entry.kind != shown) {
      shown = entry.kind;
      // The heading is picked by the kind's offset from item_kind::physical, which needs control
      // and node to follow physical in that order in item_kind.
      out << (first ? "" : "\n") << "### "
          << headings[static_cast<int>(entry.kind) - static_cast<int>(item_kind::physical)] << "\n";
    }
    // groups.at throws std::out_of_range when the layout gave no groups for a class.
    out << "\n" << table_maker(lists, entry, groups.at({entry.kind, entry.key})).make();
    first = false;
  }
  return out.str();
}

}  // namespace tarno_outputs
