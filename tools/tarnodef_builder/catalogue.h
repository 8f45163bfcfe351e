#ifndef TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_H_
#define TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_H_

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The readable catalogue as the builder holds it between reading the JSON
// sources and writing the definitions file. Texts are kept as written; the
// checker decides whether they fit the file.
namespace tarnodef {

// A refused catalogue: names who (a class, a quantity, a unit...) and which
// field is wrong, so that the author finds the line to mend.
class catalogue_error : public std::runtime_error {
 public:
  catalogue_error(const std::string& owner, const std::string& field, const std::string& problem)
      : std::runtime_error(owner + ", field " + field + ": " + problem) {}
};

// One input specification cell (lists HIS, CIS, NIS).
struct input_spec {
  std::string descr;
  std::string short_name;
  std::string spec_code;  // as written; empty when the list decides it
  std::string field;      // input-field code
  std::string input_type = "U";
  std::string table_type;
  std::string dimension;
  std::vector<std::string> choices;
  float min = 0.0f;
  float max = 0.0f;
  float def = -999.0f;
  std::string depends_on = "NoDependency";
  std::vector<int> view_list;  // choice numbers, 1-based
  int view_mask = 5;           // engineering and transient mode
};

// One output specification cell (lists HCS, HOS, HOV, COS, COV, NOS, NOV).
struct output_spec {
  std::string descr;
  std::string short_name;
  std::string field = "R";
  std::string dimension;
};

struct connection_point {
  std::string core;
  std::string rest;
};

struct hydraulic_sort {
  std::string key;
  std::string type_name;
  std::string name_prefix;
  std::string class_name;  // the enclosing hydraulic class
  std::string comp_type;
  std::string convert2key;
  std::string default_mask;
  std::string ctrl_input_type;
  std::string related_his = "None";
  std::string action_table_type;
  std::vector<connection_point> points;
  std::string sensor_quantities;
  int control_code = 0;
  std::vector<input_spec> common;
  std::vector<input_spec> operational;
  std::vector<output_spec> calculated;
  std::vector<output_spec> output_series;
  std::vector<output_spec> output_values;
};

struct hydraulic_class {
  std::string class_name;
  std::vector<hydraulic_sort> sorts;
};

struct channel {
  std::string type;
  int max = 1;
  int min = 0;
};

struct control_class {
  std::string key;
  std::string class_name;
  std::string type_name;
  std::string name_prefix;
  std::string convert2key;
  std::string default_mask;
  std::vector<channel> inputs;
  std::vector<channel> outputs;
  std::vector<input_spec> specs;
  std::vector<output_spec> output_series;
  std::vector<output_spec> output_values;
};

struct node_class {
  std::string key;
  std::string class_name;
  std::string type_name;
  std::string name_prefix;
  std::string convert2key;
  std::string default_mask;
  std::string core;
  std::string quantities;
  std::vector<input_spec> specs;
  std::vector<output_spec> output_series;
  std::vector<output_spec> output_values;
};

struct quantity {
  std::string symbol;
  std::string name;
  std::string postfix;
  std::string dimension;
};

struct unit {
  std::string name;
  std::string key;
  std::string dimension;
  float factor = 1.0f;
};

struct unit_group {
  std::string name;
  std::vector<std::pair<std::string, std::string>> units;  // dimension, unit key
};

struct column {
  std::string description;
  std::string dimension;
  float min = 0.0f;
  float max = 0.0f;
};

// A table type (two columns), a numeric column type or a text column type
// (one column, no dimension or limits).
struct table_type {
  std::string key;
  std::vector<column> columns;
  int min_points = 0;
  int max_points = 0;
};

struct catalogue {
  std::vector<quantity> quantities;
  std::vector<unit> units;
  std::vector<unit_group> unit_groups;
  std::vector<table_type> table_types;
  std::vector<table_type> numcolumn_types;
  std::vector<table_type> charcolumn_types;
  std::vector<hydraulic_class> hydraulic_classes;
  std::vector<control_class> control_classes;
  std::vector<node_class> node_classes;
};

}  // namespace tarnodef

#endif  // TARNO_TOOLS_TARNODEF_BUILDER_CATALOGUE_H_
