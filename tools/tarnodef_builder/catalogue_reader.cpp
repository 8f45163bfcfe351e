/*
 * Reads one or more JSON source files into a catalogue. merge_sources parses each file and joins
 * their top-level sections into one object, refusing unknown sections and any section given twice.
 * reader then records the named fragments first, because later lists may include them, and reads
 * each section in a fixed order into the catalogue vectors, keeping the entry order of the files.
 * The small helpers check each value's JSON type and apply defaults, and every failure throws
 * catalogue_error naming an owner and a field. Only shape and types are checked here; names that
 * refer to other entries are stored as plain text.
 */
#include "catalogue_reader.h"

#include <fstream>
#include <initializer_list>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace tarnodef {
namespace {

using json = nlohmann::ordered_json;

// Who a value belongs to, for messages: "class PIPE", "unit HGT_M"...
struct where {
  // Label of the entry the problem belongs to; readers build it before checking the entry, using
  // "?" when it is not an object or lacks its key.
  std::string owner;
  // Field within the owner; empty when the problem concerns the entry as a whole.
  std::string field;
};

// Marked noreturn so helpers that return a value can call it on a failed check without a following
// return.
[[noreturn]] void fail(const where& w, const std::string& problem) {
  throw catalogue_error(w.owner, w.field, problem);
}

void require_object(const json& j, const where& w) {
  if (!j.is_object())
    fail(w, "expected a JSON object");
}

// Refuses misspelt fields: a field the builder does not know would otherwise
// be dropped without a word.
void allow_only(const json& j, const where& w, std::initializer_list<const char*> names) {
  // Each unknown field is reported under its own name, replacing w.field, so the message points at
  // the misspelt key itself.
  const std::set<std::string> allowed(names.begin(), names.end());
  for (const auto& [name, value] : j.items()) {
    if (allowed.count(name) == 0)
      fail({w.owner, name}, "unknown field");
  }
}

// A null fallback makes the field required; any other fallback, including "", is returned as the
// default. A present field must be a JSON string, even when it is optional.
std::string text(const json& j, const std::string& owner, const char* name, const char* fallback) {
  if (!j.contains(name)) {
    if (fallback == nullptr)
      fail({owner, name}, "missing");
    return fallback;
  }
  if (!j[name].is_string())
    fail({owner, name}, "expected a text");
  return j[name].get<std::string>();
}

// Absent gives the fallback. Both integer and floating JSON numbers are accepted and converted to
// float.
float real(const json& j, const std::string& owner, const char* name, float fallback) {
  if (!j.contains(name))
    return fallback;
  if (!j[name].is_number())
    fail({owner, name}, "expected a number");
  return j[name].get<float>();
}

// Only JSON integers pass: a value written as 2.0 is parsed as a float and is refused. With
// required set, the fallback is never used.
int integer(const json& j, const std::string& owner, const char* name, int fallback,
            bool required = false) {
  if (!j.contains(name)) {
    if (required)
      fail({owner, name}, "missing");
    return fallback;
  }
  if (!j[name].is_number_integer())
    fail({owner, name}, "expected an integer");
  return j[name].get<int>();
}

const json& list(const json& j, const std::string& owner, const char* name) {
  // A function-local static, so the reference returned for a missing field stays valid after the
  // call.
  static const json empty = json::array();
  if (!j.contains(name))
    return empty;
  if (!j[name].is_array())
    fail({owner, name}, "expected a list");
  return j[name];
}

class reader {
 public:
  // Holds the merged root produced by merge_sources.
  explicit reader(json sources) : root_(std::move(sources)) {}

  catalogue read() {
    // Fragments must be known before any list is expanded, so they are read ahead of every
    // section.
    read_fragments();
    catalogue c;
    // A missing section yields an empty vector, so an entirely empty catalogue reads without
    // error.
    for (const json& q : section("quantities"))
      c.quantities.push_back(read_quantity(q));
    for (const json& u : section("units"))
      c.units.push_back(read_unit(u));
    read_unit_groups(c);
    for (const json& t : section("table_types"))
      c.table_types.push_back(read_table_type(t));
    for (const json& t : section("numcolumn_types")) {
      c.numcolumn_types.push_back(read_column_type(t, "numeric column type", true));
    }
    for (const json& t : section("charcolumn_types")) {
      c.charcolumn_types.push_back(read_column_type(t, "text column type", false));
    }
    for (const json& h : section("hydraulic_classes")) {
      c.hydraulic_classes.push_back(read_hydraulic_class(h));
    }
    for (const json& k : section("control_classes"))
      c.control_classes.push_back(read_control(k));
    for (const json& n : section("node_classes"))
      c.node_classes.push_back(read_node(n));
    return c;
  }

 private:
  // Same rule as list() but on the root, with "catalogue" as the owner in messages.
  const json& section(const char* name) {
    static const json empty = json::array();
    if (!root_.contains(name))
      return empty;
    if (!root_[name].is_array())
      fail({"catalogue", name}, "expected a list");
    return root_[name];
  }

  void read_fragments() {
    if (!root_.contains("fragments"))
      return;
    if (!root_["fragments"].is_object())
      fail({"catalogue", "fragments"}, "expected an object");
    // Each fragment must be a list; its entries are stored unexpanded and checked only when a
    // class includes them.
    for (const auto& [name, value] : root_["fragments"].items()) {
      if (!value.is_array())
        fail({"fragment " + name, "entries"}, "expected a list");
      fragments_[name] = value;
    }
  }

  // A list with {"include": NAME} entries replaced by the fragment's entries,
  // so that classes share their common specifications without copies.
  json expand(const json& entries, const where& w, int depth = 0) {
    // Each include nests one level deeper, so a chain of more than eight nested fragments fails.
    // Fragments that include each other in a loop, A into B into A, recurse until this limit and
    // fail here rather than overflowing the stack.
    if (depth > 8)
      fail(w, "fragments include each other without end");
    json out = json::array();
    for (const json& e : entries) {
      if (e.is_object() && e.contains("include")) {
        // An include entry must hold only the "include" key with a text value, so extra fields
        // beside an include are refused instead of being merged.
        if (e.size() != 1 || !e["include"].is_string())
          fail(w, "an include stands alone");
        const std::string name = e["include"].get<std::string>();
        auto it = fragments_.find(name);
        if (it == fragments_.end())
          fail(w, "unknown fragment \"" + name + "\"");
        // The fragment's entries, themselves expanded, are inserted in place of the include,
        // keeping their order; including one fragment twice gives two copies.
        for (const json& inner : expand(it->second, w, depth + 1))
          out.push_back(inner);
      } else {
        // Ordinary entries are copied unchanged; the caller checks their shape after expansion, so
        // fragment entries meet the same rules as inline ones.
        out.push_back(e);
      }
    }
    return out;
  }

  static quantity read_quantity(const json& j) {
    const std::string owner = "quantity " + (j.is_object() ? j.value("symbol", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(j, {owner, ""}, {"symbol", "name", "postfix", "dimension"});
    // All four fields are required, since every fallback is null.
    return {text(j, owner, "symbol", nullptr), text(j, owner, "name", nullptr),
            text(j, owner, "postfix", nullptr), text(j, owner, "dimension", nullptr)};
  }

  static unit read_unit(const json& j) {
    const std::string owner = "unit " + (j.is_object() ? j.value("key", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(j, {owner, ""}, {"name", "key", "dimension", "factor"});
    unit u{text(j, owner, "name", nullptr), text(j, owner, "key", nullptr),
           text(j, owner, "dimension", nullptr), 1.0f};
    // The factor is checked explicitly because real() would otherwise fall back silently; the 1.0f
    // passed to real is never used.
    if (!j.contains("factor"))
      fail({owner, "factor"}, "missing");
    u.factor = real(j, owner, "factor", 1.0f);
    return u;
  }

  // unit_groups maps a group name to an object mapping a dimension to a unit key; both levels keep
  // file order because ordered_json preserves it. Unit keys are not looked up here.
  void read_unit_groups(catalogue& c) {
    if (!root_.contains("unit_groups"))
      return;
    const json& groups = root_["unit_groups"];
    if (!groups.is_object())
      fail({"catalogue", "unit_groups"}, "expected an object");
    for (const auto& [name, members] : groups.items()) {
      const std::string owner = "unit group " + name;
      if (!members.is_object())
        fail({owner, "units"}, "expected an object");
      unit_group g{name, {}};
      for (const auto& [dimension, key] : members.items()) {
        if (!key.is_string())
          fail({owner, dimension}, "expected a unit key");
        g.units.emplace_back(dimension, key.get<std::string>());
      }
      c.unit_groups.push_back(std::move(g));
    }
  }

  // The description is always required. Numeric columns also take dimension (default ""), min and
  // max (default 0); text columns leave those as the column's defaults.
  static column read_column(const json& j, const std::string& owner, bool numeric) {
    column col;
    col.description = text(j, owner, "description", nullptr);
    if (numeric) {
      col.dimension = text(j, owner, "dimension", "");
      col.min = real(j, owner, "min", 0.0f);
      col.max = real(j, owner, "max", 0.0f);
    }
    return col;
  }

  static table_type read_table_type(const json& j) {
    const std::string owner = "table type " + (j.is_object() ? j.value("key", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(j, {owner, ""}, {"key", "columns", "min_points", "max_points"});
    table_type t;
    t.key = text(j, owner, "key", nullptr);
    // The columns list may be missing or empty here, giving a table type with no columns.
    for (const json& c : list(j, owner, "columns")) {
      require_object(c, {owner, "columns"});
      allow_only(c, {owner, "columns"}, {"description", "dimension", "min", "max"});
      t.columns.push_back(read_column(c, owner, true));
    }
    // Both point limits are required; the 0 fallback is never used.
    t.min_points = integer(j, owner, "min_points", 0, true);
    t.max_points = integer(j, owner, "max_points", 0, true);
    return t;
  }

  // A column type is read as a table type with exactly one column, taken from the entry's own
  // fields. Numeric and text kinds differ only in which fields they allow and whether dimension
  // and limits are read.
  static table_type read_column_type(const json& j, const char* kind, bool numeric) {
    const std::string owner = std::string(kind) + " " + (j.is_object() ? j.value("key", "?") : "?");
    require_object(j, {owner, "entry"});
    if (numeric) {
      allow_only(j, {owner, ""},
                 {"key", "description", "dimension", "min", "max", "min_points", "max_points"});
    } else {
      allow_only(j, {owner, ""}, {"key", "description", "min_points", "max_points"});
    }
    table_type t;
    t.key = text(j, owner, "key", nullptr);
    t.columns.push_back(read_column(j, owner, numeric));
    t.min_points = integer(j, owner, "min_points", 0, true);
    t.max_points = integer(j, owner, "max_points", 0, true);
    return t;
  }

  std::vector<input_spec> read_inputs(const json& j, const std::string& owner, const char* name) {
    std::vector<input_spec> out;
    // The list is expanded first, so included fragment entries are checked one by one like inline
    // entries.
    for (const json& s : expand(list(j, owner, name), {owner, name})) {
      // Messages name the entry by list and description, e.g. common "Length", so a broken spec
      // can be found among many.
      const std::string field =
          std::string(name) + " \"" + (s.is_object() ? s.value("descr", "?") : "?") + "\"";
      require_object(s, {owner, field});
      allow_only(s, {owner, field},
                 {"descr", "short", "spec_code", "field", "input_type", "table_type", "dimension",
                  "choices", "min", "max", "default", "depends_on", "view_list", "view_mask"});
      input_spec spec;
      const std::string o = owner + ", " + field;
      spec.descr = text(s, o, "descr", nullptr);
      spec.short_name = text(s, o, "short", "");
      spec.spec_code = text(s, o, "spec_code", "");
      spec.field = text(s, o, "field", nullptr);
      // Defaults for an entry giving only descr and field, e.g. {"descr":"Length","field":"L"}:
      // input_type "U", no short name or code, min and max 0, default -999, depends_on
      // "NoDependency", view_mask 5, and no choices or view list.
      spec.input_type = text(s, o, "input_type", "U");
      spec.table_type = text(s, o, "table_type", "");
      spec.dimension = text(s, o, "dimension", "");
      for (const json& c : list(s, o, "choices")) {
        // Every choice must be a text and every view_list item an integer; one wrong item fails
        // the whole spec.
        if (!c.is_string())
          fail({o, "choices"}, "expected texts");
        spec.choices.push_back(c.get<std::string>());
      }
      spec.min = real(s, o, "min", 0.0f);
      spec.max = real(s, o, "max", 0.0f);
      spec.def = real(s, o, "default", -999.0f);
      spec.depends_on = text(s, o, "depends_on", "NoDependency");
      for (const json& v : list(s, o, "view_list")) {
        if (!v.is_number_integer())
          fail({o, "view_list"}, "expected choice numbers");
        spec.view_list.push_back(v.get<int>());
      }
      spec.view_mask = integer(s, o, "view_mask", 5);
      out.push_back(std::move(spec));
    }
    return out;
  }

  std::vector<output_spec> read_outputs(const json& j, const std::string& owner, const char* name) {
    std::vector<output_spec> out;
    for (const json& s : expand(list(j, owner, name), {owner, name})) {
      const std::string field =
          std::string(name) + " \"" + (s.is_object() ? s.value("descr", "?") : "?") + "\"";
      require_object(s, {owner, field});
      allow_only(s, {owner, field}, {"descr", "short", "field", "dimension"});
      const std::string o = owner + ", " + field;
      // Only descr is required; field defaults to "R", short and dimension to "".
      out.push_back({text(s, o, "descr", nullptr), text(s, o, "short", ""),
                     text(s, o, "field", "R"), text(s, o, "dimension", "")});
    }
    return out;
  }

  std::vector<connection_point> read_points(const json& j, const std::string& owner) {
    std::vector<connection_point> out;
    for (const json& p : expand(list(j, owner, "points"), {owner, "points"})) {
      require_object(p, {owner, "points"});
      allow_only(p, {owner, "points"}, {"core", "rest"});
      // Each point needs core; rest defaults to "".
      out.push_back({text(p, owner, "core", nullptr), text(p, owner, "rest", "")});
    }
    return out;
  }

  // The class name comes from the enclosing hydraulic class, not the entry; class_name is not an
  // allowed field, so writing it in a sort fails.
  hydraulic_sort read_sort(const json& j, const std::string& class_name) {
    const std::string owner = "class " + (j.is_object() ? j.value("key", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(
        j, {owner, ""},
        {"key", "type_name", "name_prefix", "comp_type", "convert2key", "default_mask",
         "ctrl_input_type", "related_his", "action_table_type", "points", "sensor_quantities",
         "control_code", "common", "operational", "calculated", "output_series", "output_values"});
    hydraulic_sort s;
    // key, type_name, name_prefix and comp_type are required; the other texts default to "",
    // except related_his, which defaults to "None".
    s.key = text(j, owner, "key", nullptr);
    s.type_name = text(j, owner, "type_name", nullptr);
    s.name_prefix = text(j, owner, "name_prefix", nullptr);
    s.class_name = class_name;
    s.comp_type = text(j, owner, "comp_type", nullptr);
    s.convert2key = text(j, owner, "convert2key", "");
    s.default_mask = text(j, owner, "default_mask", "");
    s.ctrl_input_type = text(j, owner, "ctrl_input_type", "");
    s.related_his = text(j, owner, "related_his", "None");
    s.action_table_type = text(j, owner, "action_table_type", "");
    s.points = read_points(j, owner);
    s.sensor_quantities = text(j, owner, "sensor_quantities", "");
    // A missing control_code is stored as 0.
    s.control_code = integer(j, owner, "control_code", 0);
    // Each spec list is expanded and read separately; the same fragment may appear in several of
    // them.
    s.common = read_inputs(j, owner, "common");
    s.operational = read_inputs(j, owner, "operational");
    s.calculated = read_outputs(j, owner, "calculated");
    s.output_series = read_outputs(j, owner, "output_series");
    s.output_values = read_outputs(j, owner, "output_values");
    return s;
  }

  hydraulic_class read_hydraulic_class(const json& j) {
    const std::string owner =
        "hydraulic class " + (j.is_object() ? j.value("class_name", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(j, {owner, ""}, {"class_name", "sorts"});
    hydraulic_class h;
    // class_name is required and handed to every sort so each sort carries it.
    h.class_name = text(j, owner, "class_name", nullptr);
    for (const json& s : list(j, owner, "sorts"))
      h.sorts.push_back(read_sort(s, h.class_name));
    return h;
  }

  static std::vector<channel> read_channels(const json& j, const std::string& owner,
                                            const char* name, bool input) {
    std::vector<channel> out;
    // Channel lists are not expanded, so an include entry here is refused as an unknown field.
    for (const json& c : list(j, owner, name)) {
      require_object(c, {owner, name});
      if (input) {
        // Input channels must give both max and min; output channels allow only type, leaving the
        // limits at the channel's defaults.
        allow_only(c, {owner, name}, {"type", "max", "min"});
      } else {
        allow_only(c, {owner, name}, {"type"});
      }
      channel ch;
      ch.type = text(c, owner, "type", nullptr);
      if (input) {
        ch.max = integer(c, owner, "max", 0, true);
        ch.min = integer(c, owner, "min", 0, true);
      }
      out.push_back(ch);
    }
    return out;
  }

  control_class read_control(const json& j) {
    const std::string owner = "class " + (j.is_object() ? j.value("key", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(j, {owner, ""},
               {"key", "class_name", "type_name", "name_prefix", "convert2key", "default_mask",
                "inputs", "outputs", "specs", "output_series", "output_values"});
    control_class k;
    k.key = text(j, owner, "key", nullptr);
    // class_name defaults to the key; k.key is already filled, and text() copies the fallback into
    // a new string before returning.
    k.class_name = text(j, owner, "class_name", k.key.c_str());
    k.type_name = text(j, owner, "type_name", nullptr);
    k.name_prefix = text(j, owner, "name_prefix", nullptr);
    k.convert2key = text(j, owner, "convert2key", "");
    k.default_mask = text(j, owner, "default_mask", "");
    k.inputs = read_channels(j, owner, "inputs", true);
    k.outputs = read_channels(j, owner, "outputs", false);
    k.specs = read_inputs(j, owner, "specs");
    k.output_series = read_outputs(j, owner, "output_series");
    k.output_values = read_outputs(j, owner, "output_values");
    return k;
  }

  node_class read_node(const json& j) {
    // Nodes read the same common fields as controls, plus a required core and an optional
    // quantities text.
    const std::string owner = "class " + (j.is_object() ? j.value("key", "?") : "?");
    require_object(j, {owner, "entry"});
    allow_only(j, {owner, ""},
               {"key", "class_name", "type_name", "name_prefix", "convert2key", "default_mask",
                "core", "quantities", "specs", "output_series", "output_values"});
    node_class n;
    n.key = text(j, owner, "key", nullptr);
    n.class_name = text(j, owner, "class_name", n.key.c_str());
    n.type_name = text(j, owner, "type_name", nullptr);
    n.name_prefix = text(j, owner, "name_prefix", nullptr);
    n.convert2key = text(j, owner, "convert2key", "");
    n.default_mask = text(j, owner, "default_mask", "");
    n.core = text(j, owner, "core", nullptr);
    n.quantities = text(j, owner, "quantities", "");
    n.specs = read_inputs(j, owner, "specs");
    n.output_series = read_outputs(j, owner, "output_series");
    n.output_values = read_outputs(j, owner, "output_values");
    return n;
  }

  json root_;
  std::map<std::string, json> fragments_;
};

// Only these top-level names may appear in a source file; the set is built once on first use.
const std::set<std::string>& known_sections() {
  static const std::set<std::string> names = {"quantities",        "units",
                                              "unit_groups",       "table_types",
                                              "numcolumn_types",   "charcolumn_types",
                                              "hydraulic_classes", "control_classes",
                                              "node_classes",      "fragments"};
  return names;
}

// Files are merged in the given order. A catalogue may be split across files, e.g. units in one
// and classes in another, but a section found in a second file fails as given twice; this includes
// fragments, so all fragments must sit in one file.
json merge_sources(const std::vector<std::string>& paths) {
  json root = json::object();
  for (const std::string& path : paths) {
    std::ifstream in(path);
    if (!in)
      fail({"catalogue", path}, "cannot be read");
    json source;
    try {
      // Parse errors are turned into catalogue_error carrying the library's message, so callers
      // need to handle only one kind of failure.
      source = json::parse(in);
    } catch (const json::parse_error& e) {
      fail({"catalogue", path}, std::string("not valid JSON: ") + e.what());
    }
    if (!source.is_object())
      fail({"catalogue", path}, "expected a JSON object");
    for (auto& [name, value] : source.items()) {
      if (known_sections().count(name) == 0)
        fail({"catalogue", name}, "unknown section");
      if (root.contains(name))
        fail({"catalogue", name}, "section given twice");
      root[name] = value;
    }
  }
  return root;
}

}  // namespace

// Reads and merges the files, then builds the catalogue; any problem throws catalogue_error before
// a catalogue is returned.
catalogue read_catalogue(const std::vector<std::string>& paths) {
  return reader(merge_sources(paths)).read();
}

}  // namespace tarnodef
