/*
 * Checks the static description of the case file: case_file_groups lists each group with its name,
 * cell, dimension, count attribute and elements, each element with a name, value type, width and
 * count. The tests hold it to the file library's name limits, to one definition per shared element
 * name, to an expected kind per group, to the widths texts need, and to the settings of
 * globvar_definitions. find_case_group and find_case_element look entries up by exact name.
 */
#include "model/case_file_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "definitions/globvar_definitions.h"

namespace {

bool fits_library_name(std::string_view name) {
  // A name must have between 1 and 16 characters.
  return !name.empty() && name.size() <= 16;
}

TEST(CaseFileLayout, NamesAndCellsFitTheFileLibrary) {
  std::set<std::string_view> groups;
  std::set<std::string_view> cells;
  for (const case_group_layout& group : case_file_groups()) {
    SCOPED_TRACE(std::string(group.name));
    EXPECT_TRUE(fits_library_name(group.name));
    EXPECT_TRUE(fits_library_name(group.cell));
    // insert reports false on a repeat, which catches a group listed twice or two groups using one
    // cell.
    EXPECT_TRUE(groups.insert(group.name).second) << "group twice";
    EXPECT_TRUE(cells.insert(group.cell).second) << "cell shared";
    EXPECT_GE(group.elements.size(), 1u);
    EXPECT_LE(group.elements.size(), 100u);
    EXPECT_TRUE(group.dimension == 0 || group.dimension == 1);
    std::set<std::string_view> elements;
    for (const case_element_layout& element : group.elements) {
      EXPECT_TRUE(fits_library_name(element.name)) << element.name;
      EXPECT_TRUE(elements.insert(element.name).second) << element.name << " twice";
      EXPECT_GE(element.count, 1) << element.name;
      // Numeric elements must have width 4; a text element compares its width with itself, so any
      // width passes here and only the next check bounds it.
      EXPECT_EQ(element.type == case_value_type::text ? element.width : 4, element.width)
          << element.name;
      EXPECT_GE(element.width, 1) << element.name;
    }
  }
  // Fourteen distinct group names are expected.
  EXPECT_EQ(groups.size(), 14u);
}

// Elements are defined once per file, so every group naming one must agree.
TEST(CaseFileLayout, SharedElementNamesAgreeOnTheirDefinition) {
  std::map<std::string_view, case_element_layout> seen;
  for (const case_group_layout& group : case_file_groups()) {
    for (const case_element_layout& element : group.elements) {
      // emplace keeps the first definition of a name and returns it on a repeat, so each later use
      // is compared with the first.
      auto [slot, added] = seen.emplace(element.name, element);
      if (!added) {
        EXPECT_EQ(slot->second.type, element.type) << group.name << "/" << element.name;
        EXPECT_EQ(slot->second.width, element.width) << group.name << "/" << element.name;
        EXPECT_EQ(slot->second.count, element.count) << group.name << "/" << element.name;
      }
    }
  }
}

TEST(CaseFileLayout, GroupKindsAndCountAttributes) {
  // Dimension and count attribute per group; an empty count attribute means the group names none.
  const std::map<std::string_view, std::pair<int, std::string_view>> expected = {
      {"CASE_INFORMATION", {1, ""}},
      {"CALC_CONTR_DATA", {1, ""}},
      {"CALC_CONTR_DATA2", {1, ""}},
      {"TARNO", {1, ""}},
      {"STATUS", {1, ""}},
      {"H_NODES", {0, "N_group"}},
      {"H_COMPONENTS", {0, "N_group"}},
      {"H_OPE_SPEC_VAL", {0, "N_group"}},
      {"H_COM_SPEC_VAL", {0, "N_group"}},
      {"C_COMPONENTS", {0, "N_group"}},
      {"SIGNAL_LINES", {0, ""}},
      {"TABLES", {0, "N_group"}},
      {"NUMCOLUMNS", {0, "N_group"}},
      {"CHARCOLUMNS", {0, "N_group"}},
  };
  for (const case_group_layout& group : case_file_groups()) {
    // Together with the count of 14 distinct groups, this makes the listed groups exactly the
    // expected ones.
    ASSERT_EQ(expected.count(group.name), 1u) << group.name;
    EXPECT_EQ(expected.at(group.name).first, group.dimension) << group.name;
    EXPECT_EQ(expected.at(group.name).second, group.count_attribute) << group.name;
  }
}

TEST(CaseFileLayout, DeclaredWidthsHoldTheirTexts) {
  for (const char* group : {"H_NODES", "H_COMPONENTS", "C_COMPONENTS", "SIGNAL_LINES"}) {
    ASSERT_NE(find_case_element(group, "Name"), nullptr) << group;
    EXPECT_GE(find_case_element(group, "Name")->width, 128) << group;
    EXPECT_EQ(find_case_element(group, "Keywords")->width, 50) << group;
  }
  // Four 16-bit numbers and three dots.
  EXPECT_GE(find_case_element("TARNO", "Tarno_version")->width, 23);
  EXPECT_EQ(find_case_element("TARNO", "Date_time_trf")->width, 17);
}

// The case-wide settings read and write the first value-position-many values
// of cell 1 and expect the element to hold exactly that many.
TEST(CaseFileLayout, CaseWideVariablesHaveTheirValueCountsAndTypes) {
  const auto rows = globvar_definitions().get_globvars();
  ASSERT_EQ(rows.size(), 42u);
  for (const globvar_def& row : rows) {
    SCOPED_TRACE(row.description + " in " + row.group + "/" + row.element);
    const case_element_layout* element = find_case_element(row.group, row.element);
    ASSERT_NE(element, nullptr);
    // value_position must equal the element's count, so the settings cover the whole element.
    EXPECT_EQ(element->count, row.value_position);
    // REAL maps to real, INTEGER and CHOICE to integer, and anything else must be TABLE, held as
    // text eight characters wide.
    if (row.type == "REAL") {
      EXPECT_EQ(element->type, case_value_type::real);
    } else if (row.type == "INTEGER" || row.type == "CHOICE") {
      EXPECT_EQ(element->type, case_value_type::integer);
    } else {
      EXPECT_EQ(row.type, "TABLE");
      EXPECT_EQ(element->type, case_value_type::text);
      EXPECT_EQ(element->width, 8);
    }
  }
}

TEST(CaseFileLayout, LookupsMatchNamesExactly) {
  struct lookup {
    const char* group;
    const char* element;
    bool found;
  };
  // Matching is exact: letter case and a trailing blank both miss, N_hcs belongs to H_OPE_SPEC_VAL
  // but not to H_COM_SPEC_VAL, and empty names find nothing.
  const lookup cases[] = {
      {"H_COMPONENTS", "H_node_keys", true},
      {"C_COMPONENTS", "H_comp_key", true},
      {"H_COM_SPEC_VAL", "N_hcs", false},
      {"H_OPE_SPEC_VAL", "N_hcs", true},
      {"h_components", "Name", false},
      {"H_COMPONENTS", "name", false},
      {"H_COMPONENTS", "Name ", false},
      {"CHARCOLUMNS", "Column_numval", false},
      {"", "", false},
      {"SIGNAL_LINES", "Sig_chnl_ndx", true},
  };
  for (const lookup& c : cases) {
    EXPECT_EQ(find_case_element(c.group, c.element) != nullptr, c.found)
        << c.group << "/" << c.element;
  }
  const case_group_layout* tables = find_case_group("TABLES");
  ASSERT_NE(tables, nullptr);
  // This overload searches a group that has already been found.
  const case_element_layout* values = find_case_element(*tables, "Table_values");
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->type, case_value_type::real);
  EXPECT_EQ(values->count, 200);
  // A group name that is a prefix of another finds nothing.
  EXPECT_EQ(find_case_group("TABLE"), nullptr);
}

}  // namespace
