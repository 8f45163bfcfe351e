/*
 * Checks the mode-option catalogue: its 18 rows in strictly increasing bit order, the bit mask of
 * the options that are on in a new case, and the default properties built from the rows, one per
 * row and keyed by its name.
 */
#include "definitions/mode_option_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModeOptionDefinitions, EighteenRowsInIncreasingBitOrder) {
  const std::vector<mode_option> rows = mode_option_definitions().get_mode_options();
  ASSERT_EQ(rows.size(), 18U);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LT(rows[i - 1].bit, rows[i].bit);
  }
  EXPECT_EQ(rows.front().name, "Engineering mode");
  EXPECT_EQ(rows[11].name, "Name prefix in Chart legends");
  EXPECT_EQ(rows[11].bit, 21);
  EXPECT_EQ(rows.back().name, "Show flow direction in pipe symbol");
  EXPECT_EQ(rows.back().bit, 27);
}

TEST(ModeOptionDefinitions, NewCaseMaskHasExactlyTheDefaultBits) {
  unsigned mask = 0;
  for (const mode_option& row : mode_option_definitions().get_mode_options()) {
    if (row.new_case_value == 1) {
      // A bit is set only for a new-case value of 1, and any other value must be 0; Engineering
      // mode, the first row at bit 0, gives the lowest of the ten expected bits.
      mask |= 1U << row.bit;
    } else {
      EXPECT_EQ(row.new_case_value, 0) << row.name;
    }
  }
  const unsigned expected = (1U << 0) | (1U << 9) | (1U << 15) | (1U << 16) | (1U << 17) |
                            (1U << 18) | (1U << 21) | (1U << 24) | (1U << 25) | (1U << 26);
  EXPECT_EQ(mask, expected);
}

TEST(ModeOptionDefinitions, DefaultPropertiesOfANewCase) {
  mode_option_definitions catalogue;
  const auto flags = catalogue.get_default_properties();
  ASSERT_EQ(flags.size(), 18U);
  const tarno_property& engineering = flags.at("Engineering mode");
  const tarno_property& transient = flags.at("Transient mode");
  EXPECT_EQ(engineering.get_scalar_float(), 1.0F);
  EXPECT_EQ(transient.get_scalar_float(), 0.0F);
  EXPECT_EQ(engineering.get_group_index(), 0);
  EXPECT_EQ(transient.get_group_index(), 2);
  for (const mode_option& row : catalogue.get_mode_options()) {
    const tarno_property& flag = flags.at(row.name);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(flag.get_property_type(), MAO);
    // The type is checked both against the named constant and against its plain value.
    EXPECT_EQ(flag.get_property_type(), 12);
    // Index and group index both equal the row's bit, so Transient mode's group index of 2 means
    // its bit is 2.
    EXPECT_EQ(flag.get_index(), row.bit);
    EXPECT_EQ(flag.get_group_index(), row.bit);
    EXPECT_EQ(flag.get_tro_postfix(), "MAO");
    // The scalar is the new-case value as a float: 1.0 for an option that is on by default, else
    // 0.0.
    EXPECT_EQ(flag.get_scalar_float(), static_cast<float>(row.new_case_value));
    EXPECT_TRUE(flag.get_spec_status());
    EXPECT_TRUE(flag.is_modified());
    EXPECT_EQ(flag.get_description(), "not available");
    EXPECT_EQ(flag.get_property_spec_inp_fld(), ' ');
    EXPECT_TRUE(flag.get_list().empty());
  }
}

}  // namespace
