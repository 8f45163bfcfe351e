// Case-wide settings in the case file: the modes and options in View_mask,
// the unit group, and when the settings make a case count as changed.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "definitions/mode_option_definitions.h"
#include "tarno_model_test_support.h"

namespace {

using flag_set = std::set<std::string>;

class TarnoModelSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.copy_template("settings.tri");
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    // The peer is built on the model by reference. Because it is declared after the model, it is
    // destroyed first.
    peer = std::make_unique<tarno_model_test_peer>(*model);
  }

  void store_view_mask(int mask) {
    // This writes the mask straight into the case file, past the model. It takes effect only
    // through a later read_mode_and_options.
    peer->input_file().write_int_elements("CASE_INFORMATION", "View_mask", 1, 1, 1, {mask});
  }
  int stored_view_mask() {
    std::vector<int> mask(1);
    peer->input_file().get_int_element("CASE_INFORMATION", "View_mask", 1, 1, 1, mask);
    return mask[0];
  }
  // A flag counts as on only when its value is exactly 1.0, so values such as 0.5 or 2.0 count as
  // off.
  flag_set flags_on() {
    flag_set on;
    for (auto& [name, flag] : peer->mode_options()) {
      if (flag.get_scalar_float() == 1.0F)
        on.insert(name);
    }
    return on;
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

// Bits of every mode and option, and the names of them all.
int named_bits() {
  // Each row adds its own bit, so rows with bits 0 and 2 would give 5.
  int mask = 0;
  for (const mode_option& row : mode_option_definitions().get_mode_options())
    mask |= 1 << row.bit;
  return mask;
}

flag_set all_flags() {
  flag_set names;
  for (const mode_option& row : mode_option_definitions().get_mode_options())
    names.insert(row.name);
  return names;
}

TEST_F(TarnoModelSettings, ViewMaskDecodedAndWrittenBack) {
  struct mask_case {
    int stored;
    flag_set on;
    int written;
  };
  // Bits 5, 14 and 20 make 1064992. No mode or option uses these bits.
  const int unnamed = (1 << 5) | (1 << 14) | (1 << 20);
  // Each row gives the mask put in the file, the flags expected on after reading it, and the mask
  // expected back in the file after saving.
  const mask_case cases[] = {
      {0, {}, 0},
      {1, {"Engineering mode"}, 1},
      {5, {"Engineering mode", "Transient mode"}, 5},
      {1 << 27, {"Show flow direction in pipe symbol"}, 1 << 27},
      {named_bits(), all_flags(), named_bits()},
      // Bits that no flag names are kept.
      {unnamed, {}, unnamed},
      {unnamed | 4, {"Transient mode"}, unnamed | 4},
      // Out of the 28 bits: none set, or all; only the flags are written.
      {-1, {}, 0},
      {INT_MIN, {}, 0},
      {1 << 28, all_flags(), named_bits()},
      {INT_MAX, all_flags(), named_bits()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store_view_mask(c.stored);
    peer->read_mode_and_options();
    // Every mask, even a negative or out-of-range one, yields the same 18 mode-option properties.
    EXPECT_EQ(peer->mode_options().size(), 18U);
    EXPECT_EQ(flags_on(), c.on);
    EXPECT_EQ(peer->get_view_mask(), c.written & named_bits());
    peer->save_mode_and_options();
    EXPECT_EQ(stored_view_mask(), c.written);
  }
}

TEST_F(TarnoModelSettings, ModePropertiesAsRead) {
  // The template holds the new-case values.
  const auto defaults = mode_option_definitions().get_default_properties();
  for (const mode_option& row : mode_option_definitions().get_mode_options()) {
    SCOPED_TRACE(row.name);
    const tarno_property& flag = model->get_property(row.name);
    EXPECT_EQ(flag.get_scalar_float(), static_cast<float>(row.new_case_value));
    EXPECT_EQ(flag.get_group_index(), row.bit);
    EXPECT_EQ(flag.get_index(), row.bit);
    EXPECT_EQ(flag.get_property_type(), MAO);
    EXPECT_EQ(flag.get_description(), "not available");
    EXPECT_FALSE(flag.is_modified());
  }
  EXPECT_EQ(stored_view_mask(), 120029697);
}

TEST_F(TarnoModelSettings, OnlyAValueOfExactlyOneSetsItsBit) {
  store_view_mask(0);
  peer->read_mode_and_options();
  peer->mode_options().at("Cavitation").set_scalar(0.5F);
  peer->mode_options().at("Control").set_scalar(1.0F);
  peer->mode_options().at("Pump energy").set_scalar(2.0F);
  // Only Control's value of exactly 1.0 counts, so the mask is Control's bit alone, and bit 4 is
  // expected.
  EXPECT_EQ(peer->get_view_mask(), 1 << 4);
}

TEST_F(TarnoModelSettings, ASecondReadRefreshesThePropertiesInPlace) {
  tarno_property& step = model->get_property("Time step");
  tarno_property& transient = model->get_property("Transient mode");
  step.set_scalar(5.0F);
  transient.set_scalar(1.0F);
  // A reload keeps the same property objects, so references held elsewhere stay valid and take the
  // file's values back.
  model->reload_input();
  EXPECT_EQ(&model->get_property("Time step"), &step);
  EXPECT_EQ(step.get_scalar_float(), 0.01F);
  EXPECT_EQ(&model->get_property("Transient mode"), &transient);
  EXPECT_EQ(transient.get_scalar_float(), 0.0F);
  EXPECT_FALSE(peer->settings_modified());
}

TEST_F(TarnoModelSettings, LookupsOfTheCaseWideProperties) {
  // Length is a component property and is not among these case-wide properties.
  EXPECT_EQ(peer->glob_vars().size(), 37U);
  EXPECT_TRUE(model->has_property("Time step"));
  EXPECT_TRUE(model->has_property("Transient mode"));
  EXPECT_TRUE(model->has_property("Temp.dep. properties"));
  EXPECT_FALSE(model->has_property("Length"));
  EXPECT_EQ(model->get_property("Simulation time").get_scalar_float(), 10.0F);
  // 10 s / 0.01 s / 10 in single precision.
  EXPECT_EQ(model->get_num_time_steps(), 101);
  model->get_property("Output increment").set_scalar(1.0F);
  // Lowering Output increment from its saved value to 1 raises the step count to 1001.
  EXPECT_EQ(model->get_num_time_steps(), 1001);
}

TEST_F(TarnoModelSettings, SettingChangesMakeTheCaseCountAsChanged) {
  EXPECT_FALSE(model->is_modified());
  EXPECT_FALSE(peer->settings_modified());
  model->switch_control(true);
  EXPECT_TRUE(model->is_modified());
  EXPECT_TRUE(peer->settings_modified());
  // Clearing the model's flag shows that switch_cavitation sets it again by itself.
  model->set_modified(false);
  model->switch_cavitation(false);
  EXPECT_TRUE(model->is_modified());

  // A save of the modes clears what they count.
  peer->save_mode_and_options();
  EXPECT_FALSE(peer->settings_modified());
  model->set_modified(false);
  // Density is one of the global variables, and only save_glob_vars clears the pending change it
  // leaves.
  model->get_property("Density").set_scalar(1000.0F);
  EXPECT_TRUE(peer->settings_modified());
  EXPECT_TRUE(model->is_modified());
  peer->save_glob_vars();
  EXPECT_FALSE(peer->settings_modified());
}

TEST_F(TarnoModelSettings, ANewCaseCountsAsChangedUntilItsSettingsAreSaved) {
  // A new case counts as changed until both the modes and the global variables are saved.
  model->new_tarno_case(dir.path() + "fresh.tri");
  EXPECT_TRUE(peer->new_case());
  EXPECT_EQ(peer->glob_vars().size(), 37U);
  EXPECT_TRUE(peer->settings_modified());
  peer->save_mode_and_options();
  peer->save_glob_vars();
  EXPECT_FALSE(peer->settings_modified());
  EXPECT_EQ(stored_view_mask(), 120029697);
}

TEST_F(TarnoModelSettings, ASavedModeSwitchNoLongerCounts) {
  model->switch_to_transient_mode();
  // The unit change is a setting too, and save_model_input clears both it and the mode switch.
  model->set_unit("time", "h");
  EXPECT_TRUE(model->is_modified());
  model->save_model_input();
  EXPECT_FALSE(model->is_modified());
  EXPECT_FALSE(peer->settings_modified());

  // The first model lets the case go here, so the reopen below is not refused as a second model on
  // a held case.
  model->close();
  tarno_model reopened(path, TARNO_BIN_DIR);
  EXPECT_EQ(reopened.get_property("Transient mode").get_scalar_float(), 1.0F);
  EXPECT_EQ(reopened.get_property("Engineering mode").get_scalar_float(), 0.0F);
  EXPECT_EQ(reopened.get_current_dim("time"), "h");
  EXPECT_FALSE(reopened.is_modified());
}

TEST_F(TarnoModelSettings, AnUnknownUnitGroupIsRefusedAndChangesNothing) {
  const auto units = peer->case_units();
  // The name is written as one 16-character string element, directly into the file.
  peer->input_file().write_string_elements("CASE_INFORMATION", "Unit_group", 1, 1, 1, 16,
                                           {"UNIT_GROUP_XX"});
  EXPECT_ANY_THROW(peer->read_general_items());
  // After the failed read, the group, the units and the list of possible units are still those
  // read before.
  EXPECT_EQ(peer->unit_group(), "UNIT_GROUP_USER");
  EXPECT_EQ(peer->case_units(), units);
  EXPECT_FALSE(peer->possible_units().empty());
}

}  // namespace
