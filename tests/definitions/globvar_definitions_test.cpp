/*
 * Checks the rows that globvar_definitions returns: their count, the column labels and choice
 * lists kept beside them, chosen field values, and the group, type and value position of each row
 * by its number. Each test builds its own catalogue, so no state passes between tests.
 */
#include "definitions/globvar_definitions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(GlobvarDefinitions, HoldsFortyTwoRowsWithLabelsAndChoices) {
  globvar_definitions catalogue;
  const std::vector<globvar_def> rows = catalogue.get_globvars();
  ASSERT_EQ(rows.size(), 42U);
  EXPECT_EQ(catalogue.get_column_labels().size(), 6U);
  EXPECT_EQ(catalogue.get_choice_lists().size(), 2U);
  // Only descriptions are collected, so the set counts distinct ones: 42 rows less the six TABLE
  // rows (37 to 42) leaves 36, so a size of 36 means no two non-TABLE rows share a description.
  std::set<std::string> scalars;
  for (const auto& row : rows) {
    if (row.type != "TABLE") {
      scalars.insert(row.description);
    }
  }
  EXPECT_EQ(scalars.size(), 36U);
}

TEST(GlobvarDefinitions, SpotChecks) {
  const std::vector<globvar_def> rows = globvar_definitions().get_globvars();
  const globvar_def& first = rows[0];
  EXPECT_EQ(first.description, "Gravitational acceleration");
  EXPECT_EQ(first.element, "Gravitat_accel");
  EXPECT_EQ(first.group, "CALC_CONTR_DATA");
  EXPECT_EQ(first.type, "REAL");
  EXPECT_EQ(first.unit_key_element, "UK_Gravitat_acce");
  EXPECT_EQ(first.unit_dimension, "acceleration");
  EXPECT_EQ(first.value_position, 4);
  EXPECT_EQ(rows[4].description, "Simulation time");
  EXPECT_EQ(rows[4].element, "End_time");
  EXPECT_EQ(rows[7].unit_dimension, "time");  // "Refresh interval" is an INTEGER with a unit
  EXPECT_EQ(rows[7].unit_key_element, "");
  EXPECT_EQ(rows[15].description, "Rheology type");
  EXPECT_EQ(rows[15].element, "Fluid_choice");
  EXPECT_EQ(rows[15].type, "CHOICE");
  EXPECT_EQ(rows[23].description, "Yields stress (tau_y)");
  EXPECT_EQ(rows[25].unit_dimension, "specifc_heat");
  EXPECT_EQ(rows[41].element, "HtCol_Lab");
  EXPECT_EQ(rows[41].unit_key_element, "pipe th.cond");
}

TEST(GlobvarDefinitions, GroupsAndValuePositionsByRow) {
  const std::vector<globvar_def> rows = globvar_definitions().get_globvars();
  // Row numbers here start at 1, so n is rows[n - 1]; n = 7 is rows[6], at position 1, while n = 1
  // is rows[0], at position 4 as in SpotChecks.
  const std::set<int> position_one = {7, 8, 9, 15, 16, 17, 37, 38, 39, 40, 41, 42};
  for (int n = 1; n <= 42; ++n) {
    const globvar_def& row = rows[n - 1];
    EXPECT_EQ(row.value_position, position_one.count(n) ? 1 : 4) << n;
    // Rows 37 to 42 are both TABLE rows and at position 1, while only rows 29 to 36 carry the
    // second group.
    EXPECT_EQ(row.group, (n >= 29 && n <= 36) ? "CALC_CONTR_DATA2" : "CALC_CONTR_DATA") << n;
    EXPECT_EQ(row.type == "TABLE", n >= 37) << n;
    if (n >= 37) {
      EXPECT_EQ(row.description, "Temp.dep. properties");
    }
  }
}

TEST(GlobvarDefinitions, EveryChoiceAndTableRowIsCovered) {
  globvar_definitions catalogue;
  const auto labels = catalogue.get_column_labels();
  const auto choices = catalogue.get_choice_lists();
  for (const auto& row : catalogue.get_globvars()) {
    // TABLE rows are matched to labels by element, CHOICE rows to choice lists by description.
    if (row.type == "TABLE") {
      EXPECT_EQ(labels.count(row.element), 1U) << row.element;
    }
    if (row.type == "CHOICE") {
      EXPECT_EQ(choices.count(row.description), 1U) << row.description;
    }
  }
  EXPECT_EQ(labels.at("HtCol_Lab"), "Ther Cond coef.");
  EXPECT_EQ(labels.at("HtCol_Visc"), "Kin.viscosity");
  EXPECT_EQ(choices.at("Rheology type"), (std::vector<std::string>{"Newtonian", "Slurry"}));
  EXPECT_EQ(choices.at("Salt conversion"), (std::vector<std::string>{"Eckard", "Unesco 81"}));
}

}  // namespace
