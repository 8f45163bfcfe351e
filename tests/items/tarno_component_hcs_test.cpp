// Calculated specifications through calc_hcs_c, checked with the stand-in
// library's recorder.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "item_test_support.h"
#include "items/tarno_component.h"
#include "zentik/zentik_test_hook.h"

namespace {

using item_test::message_of;
using item_test::physical;

// The value the specs carry in the specified wave speed slot when it is unset, also used as the
// curve's first numeric argument.
constexpr float none = -999.0F;

// Density, g, 0, time step, 0, 0, 0, bulk modulus, transient flag.
std::vector<float> case_values(float time_step = 0.01F, float bulk_modulus = 2.2e9F,
                               float transient = 0.0F) {
  // Tests vary only the time step, bulk modulus and transient flag; density and g stay 1000 and
  // 9.81.
  return {1000.0F, 9.81F, 0.0F, time_step, 0.0F, 0.0F, 0.0F, bulk_modulus, transient};
}

class HcsTest : public item_test::definitions_test {
 protected:
  // The recorder is cleared for each test so call counts start from 0; every test's pipe has
  // length 100 and diameter 0.5.
  HcsTest() {
    zentik_reset_recorder();
    pipe.get_property("Length").set_scalar(100.0F);
    pipe.get_property("Inner diameter").set_scalar(0.5F);
  }
  float value(const std::string& description) {
    return pipe.get_property(description).get_scalar_float();
  }
  // A two-column table input at operational index 1, its columns unequal.
  void add_curve() {
    tarno_property curve(1, "Curve", 'O', 'T', "HIS", "discharge", HIS, "CU", none, 0.0F, 0.0F,
                         "NoDependency", 0, ' ', 5);
    curve.get_table().add_column("Discharge", "discharge", "Unrefrnc", 'T', 1, 0, "Head", 'O');
    curve.get_table().add_column("Head", "height", "Unrefrnc", 'T', 1, 1, "Discharge", 'O');
    curve.get_table().set_float_column("Discharge", {1.0F, 2.0F, 3.0F});
    // Discharge has 3 rows and Head 2, so the call is expected to pass the shorter count of 2 for
    // both columns.
    curve.get_table().set_float_column("Head", {10.0F, 20.0F});
    pipe["Curve"] = curve;
  }

  tarno_component pipe = physical("PIPE", "P", "p1");
};

TEST_F(HcsTest, CallCarriesTheWholeArgumentLayout) {
  add_curve();
  pipe.get_property("Profile").get_table().set_float_column("X-distance", {0.0F, 100.0F});
  const std::vector<float> values = case_values();
  pipe.recalculate_hcs(values);

  ASSERT_EQ(zentik_call_count(), 1);
  const zentik_call call = zentik_last_call();
  // Mode E goes with a transient flag of 0 and T with 1; the class key is padded with spaces to 8
  // characters.
  EXPECT_EQ(call.mode, 'E');
  EXPECT_EQ(call.class_key, "PIPE    ");
  EXPECT_EQ(call.mode_length, 1U);
  EXPECT_EQ(call.key_length, 8U);
  EXPECT_EQ(call.constant, 8);
  EXPECT_EQ(call.case_values, values);
  EXPECT_EQ(call.hcs_count, 2);
  EXPECT_EQ(call.results_on_entry, (std::vector<float>{0.0F, 0.0F}));

  // 15 common then 2 operational slots; tables leave their scalar slot 0.
  ASSERT_EQ(call.spec_count, 17);
  const std::vector<float> expected_specs = {
      1.0F, 100.0F, 0,    0,       0, 0, 0, 0, 0, 0, 0,  // geometry input, length, profile columns
      0.5F, 1.0F,   none, 0.0001F,  // diameter, wave speed mode, specified, roughness
      0.0F, 0.0F};                  // loss coefficient, initial discharge
  EXPECT_EQ(call.specs, expected_specs);

  std::vector<int> expected_rows(17, 0);
  expected_rows[2] = 2;   // X-distance of the profile
  expected_rows[16] = 2;  // the curve's shorter column
  EXPECT_EQ(call.row_counts, expected_rows);
  for (int slot = 0; slot < 17; ++slot) {
    SCOPED_TRACE(slot);
    // Only table slots carry a first column, and only the two-column curve a second.
    EXPECT_EQ(call.columns_a[slot] != nullptr, slot == 2 || slot == 16);
    EXPECT_EQ(call.columns_b[slot] != nullptr, slot == 16);
  }
  EXPECT_EQ(call.column_a_values[2], (std::vector<float>{0.0F, 100.0F}));
  EXPECT_EQ(call.column_a_values[16], (std::vector<float>{1.0F, 2.0F}));
  EXPECT_EQ(call.column_b_values[16], (std::vector<float>{10.0F, 20.0F}));
}

TEST_F(HcsTest, ResultsAreStoredAndSizeTheElements) {
  pipe.recalculate_hcs(case_values());
  // sqrt(2.2e9 / 1000) is about 1483.2 m/s; 100 / (1483.2 * 0.01) is about 6.74, rounded to 7
  // elements.
  const float wave_speed = std::sqrt(2.2e9F / 1000.0F);
  EXPECT_EQ(value("Wave speed"), wave_speed);
  EXPECT_EQ(value("Pipe element count"), std::round(100.0F / (wave_speed * 0.01F)));
  EXPECT_EQ(pipe.get_num_elements(), 7);
  EXPECT_EQ(pipe.get_property("Head").get_number_of_elements(), 7);
  // Element counts reach Head but not Head 1.
  EXPECT_EQ(pipe.get_property("Head 1").get_number_of_elements(), 0);

  pipe.recalculate_hcs(case_values(0.01F, 2.2e9F, 1.0F));
  EXPECT_EQ(zentik_last_call().mode, 'T');
}

TEST_F(HcsTest, ValuesNotAboveZeroLeaveTheSpecificationAlone) {
  pipe.get_property("Wave speed").set_scalar(1200.0F);
  pipe.get_property("Pipe element count").set_scalar(3.0F);
  pipe.reset_modified();
  // Without a bulk modulus the library computes neither value.
  pipe.recalculate_hcs(case_values(0.01F, 0.0F));
  // Both results written as 0 leave the stored 1200 and 3 in place, the wave speed unmodified and
  // the element count at 3.
  EXPECT_EQ(zentik_last_call().results_written, (std::vector<float>{0.0F, 0.0F}));
  EXPECT_EQ(value("Wave speed"), 1200.0F);
  EXPECT_FALSE(pipe.get_property("Wave speed").is_modified());
  EXPECT_EQ(pipe.get_num_elements(), 3);
}

TEST_F(HcsTest, ACountNotComputedKeepsTheStoredOne) {
  pipe.recalculate_hcs(case_values(0.0F));  // no time step, no count
  EXPECT_EQ(zentik_last_call().results_written[1], 0.0F);
  // With a time step of 0 the count stays at its stored 0 while the wave speed is still filled.
  EXPECT_EQ(value("Pipe element count"), 0.0F);
  EXPECT_EQ(pipe.get_num_elements(), 0);
  EXPECT_EQ(value("Wave speed"), std::sqrt(2.2e9F / 1000.0F));
}

TEST_F(HcsTest, HugeElementCountsAreNotConverted) {
  pipe.get_property("Wave speed mode").set_scalar(std::string("Specified"));
  pipe.get_property("Specified wave speed").set_scalar(1.0F);
  pipe.get_property("Length").set_scalar(1.0e6F);
  pipe.recalculate_hcs(case_values(1.0e-6F));
  // Length 1e6 over wave speed 1 times time step 1e-6 stores 1e12, but get_num_elements gives 0
  // instead of converting it to int.
  EXPECT_EQ(value("Pipe element count"), 1.0e12F);
  EXPECT_EQ(pipe.get_num_elements(), 0);
}

TEST_F(HcsTest, IndexesBeyondTheCountsStayInsideTheBuffers) {
  // A hidden description leaves fewer properties than the largest index.
  tarno_property late(40, "Late input", 'C', 'R', "HIS", "length", HIS, "LI", 5.0F, 0.0F, 10.0F,
                      "NoDependency", 0, ' ', 5);
  pipe["Late input"] = late;
  // Index 40 lies past the 17 spec slots and index 5 sets the result count to 6; the call must
  // still pass 17 specs and leave Extra result at 0.
  tarno_property extra(5, "Extra result", '0', 'R', "HCS", "length", HCS, "ER", 0.0F, 0.0F, 0.0F,
                       "", 0, ' ', 0);
  pipe["Extra result"] = extra;
  pipe.recalculate_hcs(case_values());
  const zentik_call call = zentik_last_call();
  EXPECT_EQ(call.spec_count, 17);
  EXPECT_EQ(call.hcs_count, 6);
  EXPECT_EQ(call.specs.size(), 17U);
  EXPECT_EQ(pipe.get_num_elements(), 7);
  EXPECT_EQ(value("Extra result"), 0.0F);
}

TEST_F(HcsTest, TooFewCaseValuesAreRefusedBeforeAnything) {
  // Fewer than 9 case values, none or 8, throw before the library is called.
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pipe.recalculate_hcs({}); }),
            "recalculate_hcs needs 9 case-wide values, got 0");
  EXPECT_THROW(pipe.recalculate_hcs(std::vector<float>(8, 1.0F)), std::invalid_argument);
  EXPECT_EQ(zentik_call_count(), 0);
}

TEST_F(HcsTest, ComponentsWithoutCalculatedSpecificationsAreNotPassed) {
  tarno_component old = physical("PIPE_V1", "P", "p2");
  // Every calculated specification hidden: nothing to compute.
  old["Wave speed"] = tarno_property();
  old["Pipe element count"] = tarno_property();
  EXPECT_NO_THROW(old.recalculate_hcs(case_values()));
  EXPECT_EQ(zentik_call_count(), 0);
}

}  // namespace
