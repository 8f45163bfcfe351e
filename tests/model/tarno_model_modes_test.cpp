// Modes of a case, the case-wide calculation values and the recalculation of
// the calculated specifications, checked with the calculation library's
// recorder.
#include <gtest/gtest.h>

#include <memory>

#include "definitions/tarno_definitions.h"
#include "tarno_model_test_support.h"
#include "zentik/zentik_test_hook.h"

namespace {

// Every test works on a fresh copy of the modes case, with the calculation recorder cleared so
// call counts start at zero.
class TarnoModelModes : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<tarno_model>(dir.copy_template("modes.tri"), TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
    zentik_reset_recorder();
  }

  // A pipe ready to be calculated, its flags clear.
  tarno_component& add_pipe(int key, bool disused) {
    tarno_definitions& definitions = tarno_definitions::get_instance();
    tarno_component pipe(key, definitions.get_phys_class_name("PIPE"), "PIPE", "P",
                         std::to_string(key), tarno_type::physical,
                         definitions.get_physcomp_type("PIPE"),
                         definitions.get_phys_type_name("PIPE"));
    pipe.get_property("Length").set_scalar(100.0F);
    pipe.get_property("Inner diameter").set_scalar(0.5F);
    pipe.set_disused(disused);
    pipe.reset_modified();
    const std::string key_text = "H" + tarno_model::format_sequence_number(key);
    return peer->phys_comps().emplace(key_text, pipe).first->second;
  }

  float mode(const std::string& name) { return model->get_property(name).get_scalar_float(); }

  temp_case_dir dir;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

// get_globvar_hcs gives nine values: index 3 follows "Time step" and the last follows the
// transient flag. The transient switch sets transient mode and cavitation to 1 and engineering
// mode to 0, and marks both the property and the model modified; the engineering switch reverses
// this.
TEST_F(TarnoModelModes, CalculationValuesFollowTheVariablesAndTheMode) {
  const std::vector<float> engineering = {998.2F, 9.81F, 0, 0.01F, 0, 0, 0, 2.2e9F, 0};
  EXPECT_EQ(model->get_globvar_hcs(), engineering);
  model->get_property("Time step").set_scalar(0.05F);
  EXPECT_EQ(model->get_globvar_hcs()[3], 0.05F);

  model->switch_to_transient_mode();
  EXPECT_EQ(model->get_globvar_hcs().back(), 1.0F);
  EXPECT_EQ(mode("Engineering mode"), 0.0F);
  EXPECT_EQ(mode("Transient mode"), 1.0F);
  EXPECT_EQ(mode("Cavitation"), 1.0F);
  EXPECT_TRUE(model->get_property("Transient mode").is_modified());
  EXPECT_TRUE(model->is_modified());

  model->set_modified(false);
  model->switch_to_engineering_mode();
  EXPECT_EQ(model->get_globvar_hcs().size(), 9U);
  EXPECT_EQ(model->get_globvar_hcs().back(), 0.0F);
  EXPECT_EQ(mode("Engineering mode"), 1.0F);
  EXPECT_EQ(mode("Transient mode"), 0.0F);
  EXPECT_EQ(mode("Cavitation"), 0.0F);
  EXPECT_TRUE(model->is_modified());
}

// A missing variable gives invalid_argument and a variable without a value gives runtime_error. A
// zero call count shows the values are checked before any component is handed to the library.
TEST_F(TarnoModelModes, MissingValuesEndTheCalculationBeforeAnyComponent) {
  tarno_component& pipe = add_pipe(1, false);
  pipe.set_modified(true);
  peer->glob_vars().erase("Bulk modulus");
  EXPECT_THROW(model->get_globvar_hcs(), std::invalid_argument);
  EXPECT_THROW(model->re_calculate_hcs(), std::invalid_argument);
  // A variable without a value.
  peer->glob_vars()["Bulk modulus"] = tarno_property();
  EXPECT_THROW(model->re_calculate_hcs(), std::runtime_error);
  EXPECT_EQ(zentik_call_count(), 0);
}

// The flags are checked before any is written, so a missing "Cavitation" leaves both modes as they
// were and the model unmodified.
TEST_F(TarnoModelModes, AModeSwitchWithAMissingFlagChangesNothing) {
  peer->mode_options().erase("Cavitation");
  EXPECT_THROW(model->switch_to_transient_mode(), std::invalid_argument);
  EXPECT_EQ(mode("Engineering mode"), 1.0F);
  EXPECT_EQ(mode("Transient mode"), 0.0F);
  EXPECT_FALSE(model->is_modified());
}

TEST_F(TarnoModelModes, RecalculationTakesTheComponentsThatNeedIt) {
  tarno_component& modified = add_pipe(1, false);
  tarno_component& in_use = add_pipe(2, false);
  tarno_component& modified_disused = add_pipe(3, true);
  tarno_component& disused = add_pipe(4, true);
  tarno_definitions& definitions = tarno_definitions::get_instance();
  tarno_component& no_hcs =
      peer->phys_comps()
          .emplace("H0000005", tarno_component(5, definitions.get_phys_class_name("HEADBND"),
                                               "HEADBND", "FH", "5", tarno_type::physical,
                                               definitions.get_physcomp_type("HEADBND"),
                                               definitions.get_phys_type_name("HEADBND")))
          .first->second;
  // A head boundary has no calculated specifications, so even when marked modified it never
  // reaches the library.
  ASSERT_EQ(no_hcs.get_num_hcs(), 0);
  ASSERT_GT(modified.get_num_hcs(), 0);
  // Each round zeroes every wave speed, so a positive value shows the pipe was recalculated in
  // that round.
  auto calculated = [](tarno_component& pipe) {
    return pipe.get_property("Wave speed").get_scalar_float() > 0.0F;
  };
  struct scenario {
    std::string name;
    std::function<void()> change;
    int calls;
    bool unmodified_calculated;
  };
  // A case-wide change takes a disused pipe too: its values are those a
  // reopen of the saved case recalculates.
  const scenario scenarios[] = {
      {"nothing case-wide", [] {}, 2, false},
      {"a variable", [&] { model->get_property("Time step").set_scalar(0.02F); }, 4, true},
      {"the transient mode", [&] { model->switch_to_transient_mode(); }, 4, true},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    for (tarno_component* pipe : {&modified, &in_use, &modified_disused, &disused}) {
      pipe->get_property("Wave speed").set_scalar(0.0F);
      pipe->reset_modified();
    }
    modified.set_modified(true);
    modified_disused.set_modified(true);
    no_hcs.set_modified(true);
    // Saving the variables and modes before the change means only the change made in this round
    // counts as case-wide.
    peer->save_glob_vars();
    peer->save_mode_and_options();
    s.change();
    // Cleared after the change, so only calls made by re_calculate_hcs are counted.
    zentik_reset_recorder();

    model->re_calculate_hcs();
    EXPECT_EQ(zentik_call_count(), s.calls);
    EXPECT_TRUE(calculated(modified));
    EXPECT_TRUE(calculated(modified_disused));
    EXPECT_EQ(calculated(in_use), s.unmodified_calculated);
    EXPECT_EQ(calculated(disused), s.unmodified_calculated);
  }
}

}  // namespace
