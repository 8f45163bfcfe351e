// The names a script gives TarnoModel.get_property, from the built-in tables.
#include <sstream>
#include <utility>

#include "class_table.h"
#include "definitions/globvar_definitions.h"
#include "definitions/mode_option_definitions.h"

namespace tarno_outputs {

namespace {

// Any type other than REAL, INTEGER or CHOICE, TABLE included, is shown as "table".
std::string kind_of(const globvar_def& row) {
  if (row.type == "REAL") {
    return "real";
  }
  if (row.type == "INTEGER") {
    return "integer";
  }
  if (row.type == "CHOICE") {
    return "choice";
  }
  return "table";
}

}  // namespace

// Reads the global-variable table twice: the first pass gathers the column labels of every TABLE
// row, and the second writes one Markdown row per variable. Rows are numbered from 1 over the rows
// actually written, so skipped TABLE rows leave no gap in the numbering.
std::string case_wide_tables() {
  std::ostringstream out;
  out << "| # | name | value | dimension | in the engine's \"GENERAL\" |\n";
  out << "|---|---|---|---|---|\n";
  const globvar_definitions definitions;
  const auto choices = definitions.get_choice_lists();
  const auto labels = definitions.get_column_labels();
  std::string table_columns;
  for (const globvar_def& row : definitions.get_globvars()) {
    if (row.type == "TABLE") {
      // labels.at throws std::out_of_range when a TABLE row's element has no column label.
      table_columns += std::string(table_columns.empty() ? "" : ", ") + "\"" +
                       labels.at(row.element) + "\" (" + row.unit_dimension + ")";
    }
  }
  int number = 0;
  bool table_shown = false;
  for (const globvar_def& row : definitions.get_globvars()) {
    // The table variable's columns are rows of the built-in table; it is one
    // property.
    if (row.type == "TABLE" && std::exchange(table_shown, true)) {
      continue;
    }
    std::string kind = kind_of(row);
    if (row.type == "CHOICE") {
      const auto& list = choices.at(row.description);
      for (std::size_t c = 0; c < list.size(); ++c) {
        // Choice numbers start at 1: a list of "Off" and "On" gives `choice: 1 "Off", 2 "On"`.
        kind += (c == 0 ? ": " : ", ") + std::to_string(c + 1) + " \"" + list[c] + "\"";
      }
    }
    out << "| " << ++number << " | \"" << row.description << "\" | " << kind << " | "
        << (row.unit_dimension.empty() || row.type == "TABLE" ? "—" : row.unit_dimension) << " | "
        << (row.type == "TABLE" ? "no" : "yes") << " |\n";
  }
  out << "\nThe columns of \"Temp.dep. properties\": " << table_columns << ".\n";
  out << "\nModes and options (0 or 1; none of them in \"GENERAL\"): ";
  bool first = true;
  for (const mode_option& mode : mode_option_definitions().get_mode_options()) {
    out << (first ? "" : ", ") << "\"" << mode.name << "\"";
    first = false;
  }
  out << ".\n";
  return out.str();
}

}  // namespace tarno_outputs
