// Case-wide calculation variables: one property per variable of the built-in
// catalogue, read from and written to cell 1 of its element in
// CALC_CONTR_DATA or CALC_CONTR_DATA2. The rows of a table variable are its
// columns; each column is stored as a numeric column whose key the row's
// element holds.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "definitions/globvar_definitions.h"
#include "model/case_file_layout.h"
#include "model/tarno_model.h"

namespace {

enum class globvar_kind { real, integer, choice, table, none };

globvar_kind kind_of(const globvar_def& row) {
  if (row.type == "REAL")
    return globvar_kind::real;
  if (row.type == "INTEGER")
    return globvar_kind::integer;
  if (row.type == "CHOICE")
    return globvar_kind::choice;
  if (row.type == "TABLE")
    return globvar_kind::table;
  return globvar_kind::none;
}

case_value_type stored_type(globvar_kind kind) {
  switch (kind) {
    case globvar_kind::real:
      return case_value_type::real;
    case globvar_kind::table:
      return case_value_type::text;
    default:
      return case_value_type::integer;
  }
}

// The element of a row as the layout defines it; it must hold the row's
// value position.
const case_element_layout& element_of(const globvar_def& row) {
  const case_element_layout* layout = find_case_element(row.group, row.element);
  if (layout == nullptr || layout->type != stored_type(kind_of(row))) {
    throw std::runtime_error(row.group + "/" + row.element + " is no element of kind " + row.type +
                             " in the case file");
  }
  if (row.value_position < 1 || row.value_position > layout->count) {
    throw std::runtime_error(row.group + "/" + row.element + " holds no value at position " +
                             std::to_string(row.value_position));
  }
  return *layout;
}

// The values of cell 1 as the file holds them: other writers may give an
// element more values than its position, and reads and writes move all of
// them, so that a save keeps the ones after the position.
std::size_t stored_count(vobex_file& file, const globvar_def& row) {
  element_of(row);
  const int count = file.get_element_value_count(row.element);
  if (count < row.value_position) {
    throw std::runtime_error(row.group + "/" + row.element + " holds " + std::to_string(count) +
                             " values in file " + file.get_filename() + ", none at position " +
                             std::to_string(row.value_position));
  }
  return static_cast<std::size_t>(count);
}

std::size_t slot_of(const globvar_def& row) {
  return static_cast<std::size_t>(row.value_position) - 1;
}

std::vector<float> read_reals(vobex_file& file, const globvar_def& row) {
  std::vector<float> values(stored_count(file, row));
  file.get_float_element(row.group, row.element, 1, 1, 1, values);
  return values;
}

std::vector<int> read_ints(vobex_file& file, const globvar_def& row) {
  std::vector<int> values(stored_count(file, row));
  file.get_int_element(row.group, row.element, 1, 1, 1, values);
  return values;
}

std::vector<std::string> read_texts(vobex_file& file, const globvar_def& row) {
  std::vector<std::string> values(stored_count(file, row));
  file.get_string_element(row.group, row.element, 1, 1, 1, element_of(row).width, values);
  return values;
}

tarno_property new_variable(const std::string& description) {
  tarno_property variable;
  variable.set_tro_postfix("GLOV");
  variable.settype();
  variable.set_description(description);
  // A variable without a dimension reads in its own unit; a real one with a
  // dimension takes its unit's factor when it is read.
  variable.set_unit_factor(1.0F);
  return variable;
}

// Integers and choices are stored as int: a value without one is refused.
int stored_integer(const tarno_property& variable) {
  const double value = std::trunc(static_cast<double>(variable.get_scalar_float()));
  if (!(value >= -2147483648.0 && value < 2147483648.0)) {
    throw std::runtime_error(variable.get_description() + " cannot be stored as an integer: " +
                             std::to_string(variable.get_scalar_float()));
  }
  return static_cast<int>(value);
}

bool is_null_key(const std::string& key) {
  return key.empty() || key == "Unrefrnc";
}

}  // namespace

void tarno_model::get_globvar_data() {
  const globvar_definitions catalogue;
  const auto labels = catalogue.get_column_labels();
  const auto choices = catalogue.get_choice_lists();
  // Built whole before glob_vars changes: a failed read keeps the variables.
  std::unordered_map<std::string, tarno_property> read;
  for (const globvar_def& row : catalogue.get_globvars()) {
    const globvar_kind kind = kind_of(row);
    if (kind == globvar_kind::none)
      continue;
    tarno_property& variable =
        read.try_emplace(row.description, new_variable(row.description)).first->second;
    switch (kind) {
      case globvar_kind::real:
        variable.set_property_spec_inp_fld('R');
        variable.set_scalar(read_reals(input_file, row)[slot_of(row)]);
        if (!row.unit_dimension.empty()) {
          variable.set_unit_dim(row.unit_dimension);
          variable.set_unit_factor(possible_units, case_units);
        }
        break;
      case globvar_kind::integer:
        variable.set_property_spec_inp_fld('I');
        variable.set_scalar(static_cast<float>(read_ints(input_file, row)[slot_of(row)]));
        break;
      case globvar_kind::choice:
        variable.set_property_spec_inp_fld('C');
        variable.set_list(choices.at(row.description));
        variable.set_scalar(static_cast<float>(read_ints(input_file, row)[slot_of(row)]));
        break;
      default:
        // One column per row, in row order.
        variable.set_property_spec_inp_fld('N');
        variable.get_table().add_column(labels.at(row.element), row.unit_dimension,
                                        read_texts(input_file, row)[slot_of(row)], 'N', 1, 0, "",
                                        'r');
        break;
    }
  }
  // Each table once, with all its columns: reading it per row would repeat
  // the work for every column.
  load_table();
  for (auto& [description, variable] : read) {
    if (variable.has_table()) {
      tarno_table& table = variable.get_table();
      for (const std::string& column : table.get_descriptions()) {
        const std::string key = table.get_key(column);
        if (!is_null_key(key) && !table_meta.contains(key)) {
          throw std::runtime_error(description + ": column " + column + " names storage " + key +
                                   " that the case file lacks");
        }
      }
      read_table(table, description + " of the case");
    }
    variable.set_modified(false);
  }
  // Assigned in place: references handed out to the variables stay valid.
  for (auto& [description, variable] : read) {
    glob_vars[description] = std::move(variable);
  }
}

void tarno_model::save_glob_vars() {
  const globvar_definitions catalogue;
  const auto labels = catalogue.get_column_labels();
  struct due_row {
    const globvar_def* row;
    tarno_property* variable;
  };
  const std::vector<globvar_def> rows = catalogue.get_globvars();
  std::vector<due_row> scalars;
  std::vector<due_row> columns;
  std::vector<tarno_property*> tables;
  // What is due and whether it can be stored is settled before the first
  // write. A table is due as a whole, so that every column key is written.
  for (const globvar_def& row : rows) {
    const globvar_kind kind = kind_of(row);
    auto found = glob_vars.find(row.description);
    if (kind == globvar_kind::none || found == glob_vars.end())
      continue;
    tarno_property& variable = found->second;
    element_of(row);
    if (kind == globvar_kind::table) {
      if (!variable.has_table())
        continue;
      // Decided at the table's first row, before anything clears its flag.
      bool due = std::find(tables.begin(), tables.end(), &variable) != tables.end();
      if (!due && (new_case || variable.is_modified())) {
        validate_table(variable.get_table());
        tables.push_back(&variable);
        due = true;
      }
      if (due) {
        // The key is taken after the table's save, which may allocate it.
        if (!variable.get_table().has_description(labels.at(row.element))) {
          throw std::invalid_argument(labels.at(row.element) + " not in table");
        }
        stored_count(input_file, row);
        columns.push_back({&row, &variable});
      }
      continue;
    }
    // A variable without a value has nothing to store.
    if (!(new_case || variable.is_modified()) || !variable.get_spec_status())
      continue;
    if (kind != globvar_kind::real) {
      stored_integer(variable);
    }
    stored_count(input_file, row);
    scalars.push_back({&row, &variable});
  }

  for (const due_row& due : scalars) {
    const globvar_def& row = *due.row;
    if (kind_of(row) == globvar_kind::real) {
      std::vector<float> values = read_reals(input_file, row);
      values[slot_of(row)] = due.variable->get_scalar_float();
      input_file.write_float_elements(row.group, row.element, 1, 1, 1, values);
    } else {
      std::vector<int> values = read_ints(input_file, row);
      values[slot_of(row)] = stored_integer(*due.variable);
      input_file.write_int_elements(row.group, row.element, 1, 1, 1, values);
    }
    due.variable->set_modified(false);
  }
  for (tarno_property* variable : tables) {
    save_table(variable->get_table());
  }
  for (const due_row& due : columns) {
    const globvar_def& row = *due.row;
    std::vector<std::string> values = read_texts(input_file, row);
    values[slot_of(row)] = due.variable->get_table().get_key(labels.at(row.element));
    input_file.write_string_elements(row.group, row.element, 1, 1, 1, element_of(row).width,
                                     values);
  }
  for (tarno_property* variable : tables) {
    variable->set_modified(false);
  }
}
