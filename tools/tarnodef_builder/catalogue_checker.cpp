/*
 * Checks a readable catalogue before it is written to the definitions file, and throws
 * catalogue_error, naming the owner and field, at the first problem found. A checker makes its
 * passes in a fixed order: units and unit groups, global quantities, table and column types, the
 * keys of all classes, then each hydraulic sort, control class and node class. Each early pass
 * fills lookup tables that the later passes resolve names against: unit dimensions, quantity
 * symbols, type keys, and the kind and obsolete flag of every class key. The order in run
 * therefore cannot change. Texts are held to the fixed widths of the file's fields.
 */
#include "catalogue_checker.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarnodef {
namespace {

// Upper bounds on sort keys per hydraulic class, choices per input, connection points per sort,
// channels per direction of a control class, and specifications per list.
constexpr int max_sort_keys = 250;
constexpr int max_toggles = 10;
constexpr int max_points = 4;
constexpr int max_channels = 16;
constexpr int max_specs_per_record = 36;

// Never returns: each check stops at the first failure, so code after a fail call may assume its
// condition holds.
[[noreturn]] void fail(const std::string& owner, const std::string& field,
                       const std::string& problem) {
  throw catalogue_error(owner, field, problem);
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Texts are stored blank-padded and read back without trailing blanks, so a
// trailing blank would not survive; a longer text would be cut.
void check_text(const std::string& owner, const std::string& field, const std::string& value,
                size_t width, bool required = false) {
  // Width counts the bytes of the std::string, so with width 8 a nine-byte text fails. An empty
  // text passes unless required, and a leading blank is allowed since only the last character is
  // tested for one.
  if (required && value.empty())
    fail(owner, field, "must not be empty");
  if (value.size() > width) {
    fail(owner, field, quoted(value) + " is longer than " + std::to_string(width) + " characters");
  }
  if (!value.empty() && (value.back() == ' ' || value.find('\0') != std::string::npos)) {
    fail(owner, field, quoted(value) + " ends in a blank or holds a NUL");
  }
}

// An empty related_his and the default "None" both mean the sort has no action table.
bool no_action_table(const std::string& related_his) {
  return related_his.empty() || related_his == "None";
}

// What every class check needs to resolve names.
class checker {
 public:
  // Keeps a reference to the catalogue, which must outlive the checker; check_catalogue builds one
  // and runs it once.
  explicit checker(const catalogue& c) : c_(c) {}

  // collect_keys runs before any class check because convert2key may name a class that comes later
  // in the catalogue, and class checks look it up in kind_of_key_ and obsolete_.
  void run() {
    check_units();
    check_quantities();
    check_types();
    collect_keys();
    for (const hydraulic_class& h : c_.hydraulic_classes)
      check_hydraulic_class(h);
    for (const control_class& k : c_.control_classes)
      check_control(k);
    for (const node_class& n : c_.node_classes)
      check_node(n);
  }

 private:
  // ---- shared vocabulary ----

  void check_units() {
    // Keys must be unique across the whole table, names only within one dimension, so two
    // dimensions may each have a unit of the same name.
    std::set<std::string> keys;
    std::set<std::pair<std::string, std::string>> names;
    // With no units there would be no dimension for any later field to name.
    if (c_.units.empty())
      fail("catalogue", "units", "the unit table is empty");
    for (const unit& u : c_.units) {
      const std::string owner = "unit " + u.key;
      check_text(owner, "key", u.key, 8, true);
      check_text(owner, "name", u.name, 16, true);
      check_text(owner, "dimension", u.dimension, 12, true);
      if (!keys.insert(u.key).second)
        fail(owner, "key", "given twice");
      if (!names.insert({u.dimension, u.name}).second) {
        fail(owner, "name", quoted(u.name) + " given twice for " + quoted(u.dimension));
      }
      // These maps let check_unit_group resolve unit keys and check_dimension accept dimensions.
      unit_dimension_[u.key] = u.dimension;
      dimensions_.insert(u.dimension);
    }
    // Each of the five groups must appear at least once; the set counts a group given twice only
    // once.
    const std::vector<std::string> wanted = {"UNIT_GROUP_SI", "UNIT_GROUP_UK", "UNIT_GROUP_US",
                                             "UNIT_GROUP_TR", "UNIT_GROUP_USER"};
    std::set<std::string> seen;
    for (const unit_group& g : c_.unit_groups) {
      if (std::find(wanted.begin(), wanted.end(), g.name) == wanted.end()) {
        fail("unit group " + g.name, "name", "not one of the five unit groups");
      }
      seen.insert(g.name);
      check_unit_group(g);
    }
    for (const std::string& name : wanted) {
      if (seen.count(name) == 0)
        fail("unit group " + name, "units", "missing");
    }
  }

  // Every group names one unit for every dimension, so that switching groups
  // leaves no dimension without a current unit.
  void check_unit_group(const unit_group& g) {
    const std::string owner = "unit group " + g.name;
    std::set<std::string> covered;
    for (const auto& [dimension, key] : g.units) {
      // The key is resolved through units checked just before, so unit_dimension_ must be complete
      // before any group is checked.
      auto it = unit_dimension_.find(key);
      if (it == unit_dimension_.end())
        fail(owner, dimension, "unknown unit key " + quoted(key));
      if (it->second != dimension) {
        fail(owner, dimension, "unit " + key + " measures " + quoted(it->second));
      }
      covered.insert(dimension);
    }
    for (const std::string& d : dimensions_) {
      if (covered.count(d) == 0)
        fail(owner, d, "no unit for this dimension");
    }
  }

  void check_dimension(const std::string& owner, const std::string& field,
                       const std::string& dimension) {
    check_text(owner, field, dimension, 12);
    // An empty dimension is allowed and marks a field without a unit; any other dimension must be
    // in the unit table.
    if (!dimension.empty() && dimensions_.count(dimension) == 0) {
      fail(owner, field, "unit dimension " + quoted(dimension) + " is not in the unit table");
    }
  }

  void check_quantities() {
    // The list and group names the file already uses; each postfix is tested against them below.
    static const std::set<std::string> reserved = {"HIS",  "HCS", "HOS",    "HOV", "CIS",
                                                   "COS",  "COV", "NIS",    "NOS", "NOV",
                                                   "GLOV", "MAO", "CHANNEL"};
    std::set<std::string> names;
    std::set<std::string> postfixes;
    for (const quantity& q : c_.quantities) {
      const std::string owner = "quantity " + q.symbol;
      // The symbol is exactly one character and not a blank, since class strings name quantities
      // one symbol per character.
      if (q.symbol.size() != 1 || q.symbol == " ") {
        fail(owner, "symbol", "must be one character");
      }
      check_text(owner, "name", q.name, 30, true);
      // Output groups are named "OUTP_" or "EXTR_" + postfix, 16 characters.
      check_text(owner, "postfix", q.postfix, 11, true);
      check_dimension(owner, "dimension", q.dimension);
      // symbols_ detects repeats here and, once filled, maps each symbol to its quantity name for
      // check_symbols and quantity_names.
      if (symbols_.count(q.symbol[0]) != 0)
        fail(owner, "symbol", "given twice");
      if (!names.insert(q.name).second)
        fail(owner, "name", quoted(q.name) + " given twice");
      if (!postfixes.insert(q.postfix).second)
        fail(owner, "postfix", "given twice");
      if (reserved.count(q.postfix) != 0) {
        fail(owner, "postfix", quoted(q.postfix) + " names the groups of other outputs");
      }
      symbols_[q.symbol[0]] = q.name;
    }
  }

  void check_symbols(const std::string& owner, const std::string& field,
                     const std::string& symbols) {
    // An empty symbol string passes; otherwise each character must be a defined symbol.
    for (char s : symbols) {
      if (symbols_.count(s) == 0) {
        fail(owner, field, std::string("symbol '") + s + "' is not a global quantity");
      }
    }
  }

  void check_type_common(const std::string& owner, const table_type& t) {
    check_text(owner, "key", t.key, 8, true);
    // min_points 3 with max_points 2 fails, as does any negative min_points.
    if (t.min_points < 0 || t.max_points < t.min_points) {
      fail(owner, "max_points", "the point limits must satisfy 0 <= min_points <= max_points");
    }
    for (const column& col : t.columns) {
      check_text(owner, "description", col.description, 16, true);
      check_dimension(owner, "dimension", col.dimension);
      if (col.max < col.min)
        fail(owner, "max", "below min");
    }
  }

  void check_types() {
    struct kind {
      const std::vector<table_type>* types;
      const char* owner;
      size_t columns;
      std::set<std::string>* keys;
    };
    // One loop serves the three kinds: table types need two columns and the column types need one.
    // Each kind has its own key set, so one key may name both a table type and a column type.
    const kind kinds[] = {{&c_.table_types, "table type ", 2, &table_keys_},
                          {&c_.numcolumn_types, "numeric column type ", 1, &numcolumn_keys_},
                          {&c_.charcolumn_types, "text column type ", 1, &charcolumn_keys_}};
    for (const kind& k : kinds) {
      for (const table_type& t : *k.types) {
        const std::string owner = k.owner + t.key;
        check_type_common(owner, t);
        if (t.columns.size() != k.columns) {
          fail(owner, "columns", "must hold " + std::to_string(k.columns) + " column(s)");
        }
        if (!k.keys->insert(t.key).second)
          fail(owner, "key", "given twice");
      }
    }
    for (const table_type& t : c_.table_types)
      table_columns_[t.key] = t.columns;
    // The loop above has already required exactly one column for every numeric type, so columns[0]
    // exists.
    for (const table_type& t : c_.numcolumn_types)
      column_descr_[t.key] = t.columns[0].description;
  }

  // ---- keys and class data ----

  void add_key(const std::string& key, char kind) {
    // Keys share one map across all three kinds, so a key used by a hydraulic sort cannot also
    // name a control or node class.
    const std::string owner = "class " + key;
    check_text(owner, "key", key, 8, true);
    if (!kind_of_key_.emplace(key, kind).second)
      fail(owner, "key", "used by two classes");
  }

  // A class is obsolete when its mask starts with 'X'. Both maps are filled for every class before
  // any class data is checked.
  void collect_keys() {
    std::set<std::string> class_names;
    for (const hydraulic_class& h : c_.hydraulic_classes) {
      const std::string owner = "hydraulic class " + h.class_name;
      check_text(owner, "class_name", h.class_name, 8, true);
      if (!class_names.insert(h.class_name).second)
        fail(owner, "class_name", "given twice");
      if (h.sorts.empty())
        fail(owner, "sorts", "no sort key");
      // The limit in the message is max_sort_keys.
      if (h.sorts.size() > max_sort_keys) {
        fail(owner, "sorts", std::to_string(h.sorts.size()) + " sort keys, at most 250");
      }
      for (const hydraulic_sort& s : h.sorts) {
        add_key(s.key, 'H');
        obsolete_[s.key] = !s.default_mask.empty() && s.default_mask[0] == 'X';
      }
    }
    for (const control_class& k : c_.control_classes) {
      add_key(k.key, 'C');
      obsolete_[k.key] = !k.default_mask.empty() && k.default_mask[0] == 'X';
    }
    for (const node_class& n : c_.node_classes) {
      add_key(n.key, 'N');
      obsolete_[n.key] = !n.default_mask.empty() && n.default_mask[0] == 'X';
    }
    // Control classes may be absent, but at least one hydraulic class and one node class are
    // required.
    if (c_.hydraulic_classes.empty())
      fail("catalogue", "hydraulic_classes", "none given");
    if (c_.node_classes.empty())
      fail("catalogue", "node_classes", "none given");
  }

  // Masks: 'X' (obsolete, first letter, so that upgrades find it), 'P' and
  // 'S' (not offered). An obsolete class names a live successor of its kind.
  void check_class_data(const std::string& key, char kind, const std::string& type_name,
                        const std::string& prefix, const std::string& mask,
                        const std::string& convert2key, std::set<std::string>& type_names) {
    // type_names is the set of one kind, so a hydraulic sort and a control class may share a type
    // name, but two node classes may not.
    const std::string owner = "class " + key;
    check_text(owner, "type_name", type_name, 48, true);
    check_text(owner, "name_prefix", prefix, 8, true);
    check_text(owner, "default_mask", mask, 10);
    check_text(owner, "convert2key", convert2key, 8);
    if (!type_names.insert(type_name).second) {
      fail(owner, "type_name", quoted(type_name) + " carried by two classes of one kind");
    }
    // Only 'X', 'P', 'S' and blanks are allowed, and 'X' only at position 0, which is what
    // collect_keys tested to mark obsolete classes.
    for (size_t i = 0; i < mask.size(); ++i) {
      const char m = mask[i];
      if (m != 'X' && m != 'P' && m != 'S' && m != ' ') {
        fail(owner, "default_mask", std::string("unknown flag '") + m + "'");
      }
      if (m == 'X' && i != 0)
        fail(owner, "default_mask", "'X' must come first");
    }
    // at finds every key here because collect_keys recorded all of them.
    const bool obsolete = obsolete_.at(key);
    if (obsolete && convert2key.empty())
      fail(owner, "convert2key", "an obsolete class needs one");
    if (convert2key.empty())
      return;
    // A successor must be a live class of the same kind, so an obsolete class converts in one
    // step: if A is obsolete and points to B, B must not be obsolete too.
    auto it = kind_of_key_.find(convert2key);
    if (it == kind_of_key_.end() || it->second != kind) {
      fail(owner, "convert2key", quoted(convert2key) + " is no class of the same kind");
    }
    // at finds this key because kind_of_key_ and obsolete_ were filled together.
    if (obsolete_.at(convert2key)) {
      fail(owner, "convert2key", quoted(convert2key) + " is obsolete itself");
    }
  }

  // ---- specification lists ----

  void check_input_spec(const std::string& owner, const std::string& list, const input_spec& s) {
    // Each message names the list and the quoted description, such as common "Length", so the
    // author can find the cell.
    const std::string field = list + " " + quoted(s.descr);
    check_text(owner, field + " descr", s.descr, 30, true);
    check_text(owner, field + " short", s.short_name, 3);
    check_text(owner, field + " depends_on", s.depends_on, 30, true);
    check_dimension(owner, field + " dimension", s.dimension);
    // The code must be one character; finding it in "CRINST" tests that it is one of C, R, I, N, S
    // or T.
    if (s.field.size() != 1 || std::string("CRINST").find(s.field[0]) == std::string::npos) {
      fail(owner, field + " field", quoted(s.field) + " is no input-field code (C R I N S T)");
    }
    if (s.input_type.size() != 1)
      fail(owner, field + " input_type", "must be one character");
    if (s.choices.size() > max_toggles) {
      fail(owner, field + " choices",
           std::to_string(s.choices.size()) + " choices, at most " + std::to_string(max_toggles));
    }
    for (const std::string& choice : s.choices)
      check_text(owner, field + " choices", choice, 16);
    // Choices are allowed only for a 'C' field.
    if (!s.choices.empty() && s.field != "C") {
      fail(owner, field + " choices", "only a choice ('C') has choices");
    }
    // The limits are compared for every field; the defaults 0 and 0 pass.
    if (s.max < s.min)
      fail(owner, field + " max", "below min");
    check_default(owner, field, s);
    check_table_type(owner, field, s);
  }

  static void check_default(const std::string& owner, const std::string& field,
                            const input_spec& s) {
    // A choice default is a choice number from 0, meaning none, to the number of choices: with
    // three choices, 3 passes and 4 fails. The struct's -999 is below 0, so each choice must set
    // its default. With an empty choice list, any default of 0 or more passes. For other fields,
    // -999 marks no default and skips the test.
    if (s.field == "C") {
      const float n = static_cast<float>(s.choices.size());
      if (s.def < 0.0f || (!s.choices.empty() && s.def > n)) {
        fail(owner, field + " default", "not a choice number (0 for none)");
      }
    } else if (s.def != -999.0f && s.def < s.min) {
      fail(owner, field + " default", "below min");
    }
  }

  void check_table_type(const std::string& owner, const std::string& field, const input_spec& s) {
    check_text(owner, field + " table_type", s.table_type, 8);
    const std::set<std::string>* keys = nullptr;
    // 'N' takes numeric column types, 'S' text column types and 'T' table types. Every type key is
    // non-empty, so one of these fields with an empty table_type always fails.
    if (s.field == "N")
      keys = &numcolumn_keys_;
    if (s.field == "S")
      keys = &charcolumn_keys_;
    if (s.field == "T")
      keys = &table_keys_;
    // All other fields must leave table_type empty.
    if (keys == nullptr) {
      if (!s.table_type.empty())
        fail(owner, field + " table_type", "only tables have one");
      return;
    }
    if (keys->count(s.table_type) == 0) {
      fail(owner, field + " table_type",
           quoted(s.table_type) + " is no type of the kind '" + s.field + "' asks for");
    }
  }

  void check_output_spec(const std::string& owner, const std::string& list, const output_spec& s) {
    const std::string field = list + " " + quoted(s.descr);
    check_text(owner, field + " descr", s.descr, 30, true);
    check_text(owner, field + " short", s.short_name, 3);
    check_dimension(owner, field + " dimension", s.dimension);
    // Only "R" and "I" pass, the default "R" included.
    if (s.field != "R" && s.field != "I") {
      fail(owner, field + " field", quoted(s.field) + " is no output field code (R I)");
    }
  }

  // A dependency names a choice of the same input list, its view numbers are
  // choices of it, and following dependencies never comes back.
  static void check_dependencies(const std::string& owner, const std::string& list,
                                 const std::vector<const input_spec*>& specs) {
    // emplace keeps the first spec of a repeated description, as the columns of a numeric table
    // may repeat one.
    std::map<std::string, const input_spec*> by_descr;
    for (const input_spec* s : specs)
      by_descr.emplace(s->descr, s);
    for (const input_spec* s : specs) {
      const std::string field = list + " " + quoted(s->descr);
      if (s->depends_on == "NoDependency") {
        if (!s->view_list.empty())
          fail(owner, field + " view_list", "without a depends_on");
        continue;
      }
      auto it = by_descr.find(s->depends_on);
      if (it == by_descr.end() || it->second->field != "C") {
        fail(owner, field + " depends_on", quoted(s->depends_on) + " is no choice of this list");
      }
      if (s->view_list.empty())
        fail(owner, field + " view_list", "empty: never relevant");
      const int choices = static_cast<int>(it->second->choices.size());
      for (int n : s->view_list) {
        // View numbers run from 1 to 32 and, when the choice has a list, no higher than its
        // length: with four choices, 5 fails.
        if (n < 1 || n > 32 || (choices > 0 && n > choices)) {
          fail(owner, field + " view_list", std::to_string(n) + " is no choice number");
        }
      }
      // The walk starts at the spec's dependency and follows depends_on until NoDependency. seen
      // begins with the spec itself, so if A depends on B and B on A, the walk fails when it comes
      // back to A. A link naming no spec of the list ends the walk with the same error, before
      // by_descr.at could throw.
      std::set<std::string> seen = {s->descr};
      for (const input_spec* d = it->second; d->depends_on != "NoDependency";) {
        if (!seen.insert(d->descr).second || by_descr.count(d->depends_on) == 0) {
          fail(owner, field + " depends_on", "the dependencies run in a circle");
        }
        d = by_descr.at(d->depends_on);
      }
    }
  }

  static void check_count(const std::string& owner, const std::string& list, size_t n) {
    if (n > max_specs_per_record) {
      fail(owner, list,
           std::to_string(n) + " specifications, at most " + std::to_string(max_specs_per_record));
    }
  }

  // Names the database makes for the output quantities of a class: with a
  // point number, or without one (point 0) for pipes and nodes.
  std::vector<std::string> quantity_names(const std::string& symbols, int point) const {
    std::vector<std::string> names;
    // "Pressure" at point 2 gives "Pressure 2"; Composition gives "Composition k 2" for each k
    // from 1 to max_species.
    const std::string suffix = point > 0 ? " " + std::to_string(point) : "";
    for (char s : symbols) {
      const std::string& q = symbols_.at(s);
      if (q != "Composition") {
        names.push_back(q + suffix);
        continue;
      }
      for (int k = 1; k <= max_species; ++k) {
        names.push_back("Composition " + std::to_string(k) + suffix);
      }
    }
    return names;
  }

  // An input entry hides any calculated or output entry of its description
  // (and shrinks the counts that later code sizes its buffers by); outputs
  // that share a description replace each other. Repeated input cells are
  // allowed only as the columns of one numeric table within one record.
  static void check_descriptions(const std::string& owner,
                                 const std::vector<std::pair<std::string, const input_spec*>>& in,
                                 const std::vector<std::pair<std::string, std::string>>& out) {
    // The first cell of a description is kept with its list. A repeat passes only when both cells
    // are 'N' and in the same list, as the columns of a Profile table are.
    std::map<std::string, std::pair<std::string, const input_spec*>> inputs;
    for (const auto& [list, spec] : in) {
      auto [it, fresh] = inputs.emplace(spec->descr, std::make_pair(list, spec));
      if (fresh)
        continue;
      if (spec->field != "N" || it->second.second->field != "N" || it->second.first != list) {
        fail(owner, list + " " + quoted(spec->descr) + " descr",
             "given twice (only columns of one numeric table may repeat it)");
      }
    }
    std::set<std::string> outputs;
    // Each output description is refused if any input uses it, and then if an earlier output did.
    for (const auto& [list, descr] : out) {
      if (inputs.count(descr) != 0) {
        fail(owner, list + " " + quoted(descr) + " descr",
             "also an input description of the class");
      }
      if (!outputs.insert(descr).second) {
        fail(owner, list + " " + quoted(descr) + " descr", "given twice among the outputs");
      }
    }
  }

  // ---- hydraulic classes ----

  static const input_spec* find_input(const hydraulic_sort& s, const std::string& descr) {
    // Common cells are searched before operational ones, and the first match is returned.
    for (const auto* list : {&s.common, &s.operational}) {
      for (const input_spec& i : *list) {
        if (i.descr == descr)
          return &i;
      }
    }
    return nullptr;
  }

  // Components with calculated specifications, and pipes, go through the
  // pipe geometry code, which needs these properties.
  static void check_pipe_geometry(const std::string& owner, const hydraulic_sort& s) {
    // A sort needs the geometry when it has calculated specifications, is a PIPE, or has a Profile
    // input.
    const bool needs = !s.calculated.empty() || s.comp_type == "PIPE" || find_input(s, "Profile");
    if (!needs)
      return;
    const input_spec* mode = find_input(s, "Geometry input");
    const std::vector<std::string> modes = {"Length", "l-h", "xyz", "xyz dif"};
    // The choice list must match exactly, in this order.
    if (mode == nullptr || mode->field != "C" || mode->choices != modes) {
      fail(owner, "Geometry input", "needs the choice Length, l-h, xyz, xyz dif");
    }
    const input_spec* length = find_input(s, "Length");
    if (length == nullptr || length->field != "R")
      fail(owner, "Length", "needs a real \"Length\"");
    if (find_input(s, "Profile") == nullptr)
      fail(owner, "Profile", "needs the table \"Profile\"");
    const bool counted =
        std::any_of(s.calculated.begin(), s.calculated.end(),
                    [](const output_spec& o) { return o.descr == "Pipe element count"; });
    if (!counted)
      fail(owner, "calculated", "needs \"Pipe element count\"");
  }

  void check_profile_columns(const std::string& owner, const hydraulic_sort& s) const {
    std::vector<std::string> columns;
    // Every Profile cell adds the description of its numeric column type, common cells first.
    // Repeated Profile cells are the columns of one table, and together they must be these nine in
    // order. A sort without Profile is not checked.
    for (const auto* list : {&s.common, &s.operational}) {
      for (const input_spec& i : *list) {
        if (i.descr == "Profile")
          columns.push_back(column_descr_.at(i.table_type));
      }
    }
    if (columns.empty())
      return;
    const std::vector<std::string> wanted = {"X-distance", "Height", "S-distance", "X-abs", "Y-abs",
                                             "Z-abs",      "X-diff", "Y-diff",     "Z-diff"};
    if (columns != wanted) {
      fail(owner, "Profile", "needs the nine columns X-distance ... Z-diff in order");
    }
  }

  void check_points(const std::string& owner, const hydraulic_sort& s) {
    // A sort has one to four points. Each point's core is required, its rest may be empty, and
    // both hold only defined symbols.
    if (s.points.empty() || s.points.size() > max_points) {
      fail(owner, "points",
           std::to_string(s.points.size()) + " connection points, 1 to " +
               std::to_string(max_points));
    }
    for (const connection_point& p : s.points) {
      check_text(owner, "points core", p.core, 8, true);
      check_text(owner, "points rest", p.rest, 8);
      check_symbols(owner, "points core", p.core);
      check_symbols(owner, "points rest", p.rest);
    }
    check_text(owner, "sensor_quantities", s.sensor_quantities, 16);
    check_symbols(owner, "sensor_quantities", s.sensor_quantities);
  }

  void check_action_table(const std::string& owner, const hydraulic_sort& s) {
    check_text(owner, "related_his", s.related_his, 30);
    check_text(owner, "action_table_type", s.action_table_type, 8);
    if (no_action_table(s.related_his)) {
      if (!s.action_table_type.empty())
        fail(owner, "action_table_type", "without related_his");
      return;
    }
    // The type must be a two-column table type.
    if (table_keys_.count(s.action_table_type) == 0) {
      fail(owner, "action_table_type",
           quoted(s.action_table_type) + " is no table type (two columns)");
    }
    // The database makes the action table only for a class with inputs.
    if (s.common.empty() && s.operational.empty()) {
      fail(owner, "related_his", "an action table needs at least one input specification");
    }
  }

  void check_spec_codes(const std::string& owner, const hydraulic_sort& s) {
    for (const input_spec& i : s.common) {
      // An empty code leaves the choice to the list; a code that is given must match the list.
      if (!i.spec_code.empty() && i.spec_code != "C") {
        fail(owner, "common " + quoted(i.descr) + " spec_code", "a common cell carries 'C'");
      }
    }
    for (const input_spec& i : s.operational) {
      if (!i.spec_code.empty() && i.spec_code != "O") {
        fail(owner, "operational " + quoted(i.descr) + " spec_code",
             "an operational cell carries 'O'");
      }
    }
  }

  void check_hydraulic_sort(const hydraulic_sort& s) {
    const std::string owner = "class " + s.key;
    check_class_data(s.key, 'H', s.type_name, s.name_prefix, s.default_mask, s.convert2key,
                     h_type_names_);
    check_text(owner, "comp_type", s.comp_type, 8, true);
    check_text(owner, "ctrl_input_type", s.ctrl_input_type, 8);
    // A control_code of -1 requires a ctrl_input_type.
    if (s.control_code == -1 && s.ctrl_input_type.empty()) {
      fail(owner, "ctrl_input_type", "a controllable class needs one");
    }
    check_points(owner, s);
    check_action_table(owner, s);
    check_spec_codes(owner, s);
    check_count(owner, "common", s.common.size());
    check_count(owner, "operational", s.operational.size());
    check_count(owner, "calculated", s.calculated.size());
    std::vector<std::pair<std::string, const input_spec*>> inputs;
    std::vector<const input_spec*> all;
    for (const input_spec& i : s.common)
      inputs.emplace_back("common", &i);
    for (const input_spec& i : s.operational)
      inputs.emplace_back("operational", &i);
    // Inputs are checked common first, then operational, and the description "Action table" is
    // kept for the action table itself.
    for (const auto& [list, spec] : inputs) {
      check_input_spec(owner, list, *spec);
      if (spec->descr == "Action table") {
        fail(owner, list + " " + quoted(spec->descr) + " descr", "reserved for the action table");
      }
      all.push_back(spec);
    }
    // Dependencies may cross between common and operational cells, so the two lists are checked as
    // one.
    check_dependencies(owner, "common/operational", all);
    std::vector<std::pair<std::string, std::string>> outputs;
    const auto add_outputs = [&](const char* list, const std::vector<output_spec>& specs) {
      for (const output_spec& o : specs) {
        check_output_spec(owner, list, o);
        outputs.emplace_back(list, o.descr);
      }
    };
    add_outputs("calculated", s.calculated);
    // Each point adds its quantity names with the point number. The names without a point are
    // gathered in a set across all points, so a symbol at two points gives one name. A PIPE with
    // "Pressure" at points 1 and 2 adds "Pressure 1", "Pressure 2" and, once, "Pressure".
    std::set<std::string> pointless;
    for (size_t p = 0; p < s.points.size(); ++p) {
      const std::string symbols = s.points[p].core + s.points[p].rest;
      for (const std::string& name : quantity_names(symbols, static_cast<int>(p + 1))) {
        outputs.emplace_back("points", name);
      }
      for (const std::string& name : quantity_names(symbols, 0))
        pointless.insert(name);
    }
    // Only pipes carry the names without a point number.
    if (s.comp_type == "PIPE") {
      for (const std::string& name : pointless)
        outputs.emplace_back("points", name);
    }
    add_outputs("output_series", s.output_series);
    add_outputs("output_values", s.output_values);
    // The description check runs once every output name is known. The geometry checks come after
    // it and read the inputs checked above.
    check_descriptions(owner, inputs, outputs);
    check_pipe_geometry(owner, s);
    check_profile_columns(owner, s);
  }

  void check_hydraulic_class(const hydraulic_class& h) {
    for (const hydraulic_sort& s : h.sorts)
      check_hydraulic_sort(s);
  }

  // ---- control and node classes ----

  void check_channels(const std::string& owner, const char* field, const std::vector<channel>& cs,
                      bool input) {
    // At most 16 channels per direction, and each needs a type.
    if (cs.size() > max_channels) {
      fail(owner, field,
           std::to_string(cs.size()) + " channels, at most " + std::to_string(max_channels));
    }
    for (const channel& ch : cs) {
      check_text(owner, std::string(field) + " type", ch.type, 8, true);
      // Signal counts are tested only for input channels; output channels keep whatever min and
      // max they have.
      if (input && (ch.min < 0 || ch.max < 1 || ch.max < ch.min)) {
        fail(owner, std::string(field) + " max",
             "the signal counts must satisfy 0 <= min <= max, max >= 1");
      }
    }
  }

  void check_class_specs(const std::string& owner, const char* list,
                         const std::vector<input_spec>& specs,
                         std::vector<std::pair<std::string, std::string>> outputs) {
    // outputs arrives as a copy of the caller's list of channel, series and value descriptions.
    check_count(owner, list, specs.size());
    std::vector<std::pair<std::string, const input_spec*>> inputs;
    std::vector<const input_spec*> all;
    // Unlike hydraulic lists, a control or node list refuses any repeated description, so the
    // numeric-column exception of check_descriptions never applies here.
    std::set<std::string> seen;
    for (const input_spec& i : specs) {
      check_input_spec(owner, list, i);
      if (!i.spec_code.empty())
        fail(owner, std::string(list) + " " + quoted(i.descr) + " spec_code",
             "only hydraulic inputs carry one");
      // A later cell of a description replaces the earlier property here.
      if (!seen.insert(i.descr).second) {
        fail(owner, std::string(list) + " " + quoted(i.descr) + " descr", "given twice");
      }
      inputs.emplace_back(list, &i);
      all.push_back(&i);
    }
    check_dependencies(owner, list, all);
    check_descriptions(owner, inputs, outputs);
  }

  void check_outputs(const std::string& owner, const char* list,
                     const std::vector<output_spec>& specs,
                     std::vector<std::pair<std::string, std::string>>& outputs) {
    for (const output_spec& o : specs) {
      check_output_spec(owner, list, o);
      outputs.emplace_back(list, o.descr);
    }
  }

  void check_control(const control_class& k) {
    const std::string owner = "class " + k.key;
    check_class_data(k.key, 'C', k.type_name, k.name_prefix, k.default_mask, k.convert2key,
                     c_type_names_);
    check_text(owner, "class_name", k.class_name, 8, true);
    check_channels(owner, "inputs", k.inputs, true);
    check_channels(owner, "outputs", k.outputs, false);
    std::vector<std::pair<std::string, std::string>> outputs;
    // One output channel is named "Output channel", and several are numbered from 1, so three give
    // "Output channel 1" to "Output channel 3". No output channel gives no name.
    if (k.outputs.size() == 1)
      outputs.emplace_back("outputs", "Output channel");
    for (size_t c = 1; c <= k.outputs.size() && k.outputs.size() > 1; ++c) {
      outputs.emplace_back("outputs", "Output channel " + std::to_string(c));
    }
    // The channel names, the series and the values are all collected before the specs are checked
    // against them.
    check_outputs(owner, "output_series", k.output_series, outputs);
    check_outputs(owner, "output_values", k.output_values, outputs);
    check_class_specs(owner, "specs", k.specs, outputs);
  }

  void check_node(const node_class& n) {
    const std::string owner = "class " + n.key;
    check_class_data(n.key, 'N', n.type_name, n.name_prefix, n.default_mask, n.convert2key,
                     n_type_names_);
    check_text(owner, "class_name", n.class_name, 8, true);
    check_text(owner, "core", n.core, 8, true);
    // The core's symbols are checked, but only the quantities become output names.
    check_symbols(owner, "core", n.core);
    check_text(owner, "quantities", n.quantities, 16);
    check_symbols(owner, "quantities", n.quantities);
    std::vector<std::pair<std::string, std::string>> outputs;
    // Node quantities carry no point number.
    for (const std::string& name : quantity_names(n.quantities, 0)) {
      outputs.emplace_back("quantities", name);
    }
    check_outputs(owner, "output_series", n.output_series, outputs);
    check_outputs(owner, "output_values", n.output_values, outputs);
    check_class_specs(owner, "specs", n.specs, outputs);
  }

  const catalogue& c_;
  // Unit key to the dimension it measures.
  std::map<std::string, std::string> unit_dimension_;
  std::set<std::string> dimensions_;
  // Quantity symbol to quantity name.
  std::map<char, std::string> symbols_;
  std::set<std::string> table_keys_;
  std::set<std::string> numcolumn_keys_;
  std::set<std::string> charcolumn_keys_;
  std::map<std::string, std::vector<column>> table_columns_;
  // Numeric column type key to its column description.
  std::map<std::string, std::string> column_descr_;
  // Every class key to its kind letter, 'H', 'C' or 'N'.
  std::map<std::string, char> kind_of_key_;
  // Class key to whether its mask marks it obsolete.
  std::map<std::string, bool> obsolete_;
  // Type names seen so far, one set per kind.
  std::set<std::string> h_type_names_;
  std::set<std::string> c_type_names_;
  std::set<std::string> n_type_names_;
};

}  // namespace

// Returns normally only when every check passes; otherwise the first catalogue_error propagates to
// the caller.
void check_catalogue(const catalogue& c) {
  checker(c).run();
}

}  // namespace tarnodef
