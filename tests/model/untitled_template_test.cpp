// The generated template case read back against the case file layout: its
// definitions through the file library, its values through the wrapper, the
// way a new case reads them.
#include <gtest/gtest.h>
#include <vobex/vobex.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "definitions/globvar_definitions.h"
#include "definitions/mode_option_definitions.h"
#include "file_access/vobex_file.h"
#include "model/case_file_layout.h"

namespace {

// TARNO_BIN_DIR is joined without a separator, so it must already end with one; the definitions
// database path below relies on the same.
const std::string template_path = std::string(TARNO_BIN_DIR) + "untitled.tri";

std::string trimmed(const char* text, std::size_t size) {
  std::string result(text, size);
  // The two-character set holds a blank and a NUL, which a plain literal would cut at the NUL. For
  // "ab  " the last kept byte is at 1 and the erase starts at 2, giving "ab"; when every byte is
  // padding, npos + 1 wraps to 0 and the whole string is erased.
  result.erase(result.find_last_not_of(std::string(" \0", 2)) + 1);
  return result;
}

// Gives the type name that vobex_inquire_element writes for each value type, so the two can be
// compared with EXPECT_STREQ.
const char* library_type(case_value_type type) {
  switch (type) {
    case case_value_type::integer:
      return "INTEGER";
    case case_value_type::real:
      return "REAL";
    case case_value_type::text:
      return "CHARACTE";
  }
  // Reached only for a value outside the enum; an empty name then matches no element type.
  return "";
}

class UntitledTemplate : public ::testing::Test {
 protected:
  // The template is opened twice: fd_ is a raw library handle for group and element inquiries, and
  // file_ is the wrapper that reads values. A failed ASSERT returns from SetUp before file_.open
  // and skips the test body.
  void SetUp() override {
    ASSERT_EQ(vobex_open(&fd_, template_path.c_str(), template_path.c_str(), ' ', 'r'), 0)
        << vobex_file::get_last_error();
    file_.open('r');
  }
  void TearDown() override {
    if (file_.is_open()) {
      file_.close();
    }
    // fd_ keeps its initial 0 when vobex_open fails, so the raw handle is closed only after an
    // open that set it.
    if (fd_ != 0) {
      vobex_close(&fd_);
    }
  }

  // The read fills values from the first value on, so the vector's size picks the position. For
  // position 4, entries 0 to 3 are filled and entry 3 is returned.
  int int_value(const std::string& group, const std::string& element, int position = 1) {
    std::vector<int> values(position);
    file_.get_int_element(group, element, 1, 1, 1, values);
    return values.back();
  }
  float real_value(const std::string& group, const std::string& element, int position = 1) {
    std::vector<float> values(position);
    file_.get_float_element(group, element, 1, 1, 1, values);
    return values.back();
  }
  std::vector<std::string> texts(const std::string& group, const std::string& element,
                                 int count = 1) {
    std::vector<std::string> values(count);
    file_.get_string_element(group, element, 1, 1, 1, 0, values);
    return values;
  }

  int fd_ = 0;
  vobex_file file_{template_path};
};

TEST_F(UntitledTemplate, HoldsTheLayoutGroupsInOrder) {
  // Sixteen name characters plus a terminating zero; trailing padding is removed with trimmed
  // where the names are compared.
  char group[17] = {};
  char cell[17] = {};
  std::vector<std::string> names;
  for (int rc = vobex_first_group(&fd_, group, cell); rc == 0;
       rc = vobex_next_group(&fd_, group, cell)) {
    names.emplace_back(group);
  }
  std::vector<std::string> expected;
  for (const case_group_layout& layout : case_file_groups()) {
    expected.emplace_back(layout.name);
  }
  EXPECT_EQ(names, expected);
}

TEST_F(UntitledTemplate, GroupsHaveTheirCellDimensionCellsAndAttributes) {
  for (const case_group_layout& layout : case_file_groups()) {
    const std::string name(layout.name);
    SCOPED_TRACE(name);
    char cell[17] = {};
    // ndims starts at the size of dims and order, the arrays the inquiry fills.
    int ndims = 5;
    int dims[5] = {};
    int order[5] = {};
    ASSERT_EQ(vobex_inquire_group(&fd_, name.c_str(), cell, &ndims, dims, order), 0);
    EXPECT_EQ(trimmed(cell, 16), layout.cell);
    EXPECT_EQ(ndims, 1);
    // Cell-1 groups are filled; item and record groups start without cells.
    EXPECT_EQ(dims[0], layout.dimension);
    // The wrapper's highest index must agree with the dimension the library reports.
    EXPECT_EQ(file_.get_maxdim_index(name), layout.dimension);

    int attributes = -1;
    ASSERT_EQ(vobex_int_attribute_count(&fd_, name.c_str(), &attributes), 0);
    // A group either has no integer attributes or exactly one, named by the layout, and that one
    // starts at 0 in the template.
    if (layout.count_attribute.empty()) {
      EXPECT_EQ(attributes, 0);
    } else {
      EXPECT_EQ(attributes, 1);
      EXPECT_EQ(file_.get_first_int_attribute(name), layout.count_attribute);
      EXPECT_EQ(file_.get_int_attribute(name, std::string(layout.count_attribute)), 0);
    }
  }
}

TEST_F(UntitledTemplate, ElementsHaveTheirTypeWidthAndValueCount) {
  for (const case_group_layout& layout : case_file_groups()) {
    SCOPED_TRACE(std::string(layout.name));
    std::vector<std::string> names;
    // Names are listed per cell, not per group, and are compared by index, so the file order must
    // match the layout order.
    file_.get_element_names(std::string(layout.cell), names);
    ASSERT_EQ(names.size(), layout.elements.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      const case_element_layout& element = layout.elements[i];
      const std::string name(element.name);
      EXPECT_EQ(trimmed(names[i].data(), names[i].size()), name);
      char type[17] = {};
      int width = 0;
      int ndims = 5;
      int dims[5] = {};
      ASSERT_EQ(vobex_inquire_element(&fd_, name.c_str(), type, &width, nullptr, nullptr, nullptr,
                                      &ndims, dims),
                0)
          << name;
      EXPECT_STREQ(type, library_type(element.type)) << name;
      EXPECT_EQ(width, element.width) << name;
      // A single-valued element reports no dimensions; a multi-valued one reports one dimension
      // sized by its count. With count 3 the check expects ndims 1 and dims[0] 3; with count 1 it
      // expects ndims 0 and compares 1 with 1, leaving dims unread.
      EXPECT_EQ(ndims, element.count > 1 ? 1 : 0) << name;
      EXPECT_EQ(element.count > 1 ? dims[0] : 1, element.count) << name;
    }
  }
}

TEST_F(UntitledTemplate, CaseInformationOfANewCase) {
  EXPECT_EQ(int_value("CASE_INFORMATION", "Next_seq_nr"), 0);
  EXPECT_EQ(texts("CASE_INFORMATION", "Case")[0], "TarnoAPI");
  EXPECT_EQ(texts("CASE_INFORMATION", "Unit_group")[0], "UNIT_GROUP_USER");
  int mask = 0;
  for (const mode_option& row : mode_option_definitions().get_mode_options()) {
    // Each option whose new-case value is 1 sets its own bit. Options on bits 0 and 2 give a mask
    // of 5.
    mask |= row.new_case_value == 1 ? 1 << row.bit : 0;
  }
  EXPECT_EQ(int_value("CASE_INFORMATION", "View_mask"), mask);
  EXPECT_EQ(int_value("STATUS", "Status_unsteady"), 0);
}

// The user unit lists hold the user unit group of the definitions database:
// each dimension with the name of the first unit of the unit table that its
// key names, then blanks up to 100.
std::map<std::string, std::string> definitions_user_units() {
  vobex_file definitions(std::string(TARNO_BIN_DIR) + "tarnodef.dat");
  definitions.open('r');
  // Both row counts come from the N_avail_units attribute of their own group, and they size all
  // four reads.
  const int units = definitions.get_int_attribute("UNIT_TABLE", "N_avail_units");
  const int pairs = definitions.get_int_attribute("UNIT_GROUP_USER", "N_avail_units");
  std::vector<std::string> names(units), keys(units), dims(pairs), dim_keys(pairs);
  definitions.get_string_element("UNIT_TABLE", "Unit_descr", 1, units, 1, 0, names);
  definitions.get_string_element("UNIT_TABLE", "Unit_key", 1, units, 1, 0, keys);
  definitions.get_string_element("UNIT_GROUP_USER", "Unit_dimension", 1, pairs, 1, 0, dims);
  definitions.get_string_element("UNIT_GROUP_USER", "Unit_key", 1, pairs, 1, 0, dim_keys);
  definitions.close();
  std::map<std::string, std::string> result;
  for (int i = 0; i < pairs; ++i) {
    // A user dimension whose key is absent from the unit table fails the test and is left out of
    // the map. For a repeated dimension, emplace keeps the first entry.
    auto unit = std::find(keys.begin(), keys.end(), dim_keys[i]);
    EXPECT_NE(unit, keys.end()) << dim_keys[i];
    if (unit != keys.end()) {
      result.emplace(dims[i], names[unit - keys.begin()]);
    }
  }
  return result;
}

TEST_F(UntitledTemplate, UserUnitsAreTheDefinitionsUserGroup) {
  const auto expected = definitions_user_units();
  const auto names = texts("CASE_INFORMATION", "User_unit_descr", case_user_units);
  const auto dims = texts("CASE_INFORMATION", "User_unit_dims", case_user_units);
  std::map<std::string, std::string> stored;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first slots, as many as the definitions list, must hold distinct dimensions; every later
    // slot must be blank on both lists.
    if (i < expected.size()) {
      EXPECT_TRUE(stored.emplace(dims[i], names[i]).second) << dims[i] << " twice";
    } else {
      EXPECT_EQ(names[i], "") << i;
      EXPECT_EQ(dims[i], "") << i;
    }
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(stored, expected);
}

// Every case-wide variable reads from its value position as a new case reads
// it; the positions before it stay zero.
TEST_F(UntitledTemplate, CaseWideVariablesReadAtTheirPositions) {
  const globvar_definitions catalogue;
  const auto choices = catalogue.get_choice_lists();
  for (const globvar_def& row : catalogue.get_globvars()) {
    SCOPED_TRACE(row.description + " in " + row.element);
    // The position counts from 1, and p values are read so that the last one is the variable's
    // own. For p 4, entries 0 to 2 must be zero and entry 3 is checked.
    const int p = row.value_position;
    if (row.type == "REAL") {
      std::vector<float> values(p);
      file_.get_float_element(row.group, row.element, 1, 1, 1, values);
      EXPECT_TRUE(std::isfinite(values.back()));
      EXPECT_EQ(std::vector<float>(values.begin(), values.end() - 1), std::vector<float>(p - 1));
    } else if (row.type == "INTEGER" || row.type == "CHOICE") {
      std::vector<int> values(p);
      file_.get_int_element(row.group, row.element, 1, 1, 1, values);
      EXPECT_EQ(std::vector<int>(values.begin(), values.end() - 1), std::vector<int>(p - 1));
      if (row.type == "CHOICE") {
        // A choice value indexes its list from 1. at() throws when no list is named by the
        // description, which fails the test.
        EXPECT_GE(values.back(), 1);
        EXPECT_LE(values.back(), static_cast<int>(choices.at(row.description).size()));
      }
    } else {
      // Any other type is read as a single text.
      EXPECT_EQ(texts(row.group, row.element), std::vector<std::string>{"Unrefrnc"});
    }
  }
  // These four elements keep their value at position 4 of CALC_CONTR_DATA.
  EXPECT_FLOAT_EQ(real_value("CALC_CONTR_DATA", "Gravitat_accel", 4), 9.81F);
  EXPECT_GT(real_value("CALC_CONTR_DATA", "Fluid_density", 4), 0.0F);
  EXPECT_GT(real_value("CALC_CONTR_DATA", "Bulk_modulus", 4), 0.0F);
  EXPECT_GT(real_value("CALC_CONTR_DATA", "Fluid_viscosity", 4), 0.0F);
}

// A transient run of the new case needs whole numbers of steps and outputs,
// counted in single precision as the case model counts them.
TEST_F(UntitledTemplate, TimeStepAndOutputIncrementDivideTheSimulationTime) {
  const float end = real_value("CALC_CONTR_DATA", "End_time", 4);
  const float start = real_value("CALC_CONTR_DATA", "Start_time", 4);
  const float step = real_value("CALC_CONTR_DATA", "Time_step", 4);
  const int increment = int_value("CALC_CONTR_DATA", "Output_increment");
  ASSERT_GT(step, 0.0F);
  ASSERT_GE(increment, 1);
  // With the start at 0, End_time alone is the simulated span.
  EXPECT_EQ(start, 0.0F);
  const float steps = end / step;
  EXPECT_EQ(steps, std::floor(steps));
  // The division order is end, then step, then increment, all in float. An end of 100 with a step
  // of 0.5 gives 200 steps, and an increment of 4 gives 50 outputs.
  const float outputs = end / step / static_cast<float>(increment);
  EXPECT_EQ(outputs, std::floor(outputs));
  EXPECT_GE(outputs, 1.0F);
}

// The upgrade reads year, month, day, hour and minute at fixed places.
TEST_F(UntitledTemplate, VersionAndLayoutDateStamp) {
  // The template carries a blank version.
  EXPECT_EQ(texts("TARNO", "Tarno_version")[0], "");
  const std::string stamp = texts("TARNO", "Date_time_trf")[0];
  ASSERT_EQ(stamp.size(), 17u) << stamp;
  const std::string digits = "0123456789";
  // Seventeen characters: a four-digit year, a dash, a three-letter month, a dash, a two-digit
  // day, a blank, a two-digit hour, a colon and two-digit minutes. These are the digit positions.
  for (std::size_t at : {0, 1, 2, 3, 9, 10, 12, 13, 15, 16}) {
    EXPECT_NE(digits.find(stamp[at]), std::string::npos) << stamp << " at " << at;
  }
  const std::set<std::string> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  EXPECT_EQ(months.count(stamp.substr(5, 3)), 1u) << stamp;
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[8], '-');
  EXPECT_EQ(stamp[11], ' ');
  EXPECT_EQ(stamp[14], ':');
  // Only the ranges are checked here; the digits were checked above, so stoi reads whole numbers.
  EXPECT_GE(std::stoi(stamp.substr(0, 4)), 2000);
  EXPECT_GE(std::stoi(stamp.substr(9, 2)), 1);
  EXPECT_LE(std::stoi(stamp.substr(9, 2)), 31);
  EXPECT_LE(std::stoi(stamp.substr(12, 2)), 23);
  EXPECT_LE(std::stoi(stamp.substr(15, 2)), 59);
}

}  // namespace
