// A case built by script survives a save and a reopen: every item of every
// catalogue class, with texts, keywords, positions, connections, sensors,
// tables and case-wide settings, compared item by item with a second model
// that reads the saved file.

#include <gtest/gtest.h>

#include <memory>

#include "case_network_support.h"

namespace {

using case_network::expect_same_case;

class TarnoModelRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  void build_network() { case_network::network_builder(*model).build_network(); }

  // The first model lets the case go (a case is held by one model at a
  // time) and keeps its items for comparison.
  std::unique_ptr<tarno_model> reopen() {
    model->close();
    return std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
};

TEST_F(TarnoModelRoundTrip, EveryKindOfItemSurvivesASaveAndAReopen) {
  build_network();
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  expect_same_case(*model, *opened);
  EXPECT_EQ(opened->get_number_of_species(), 1);
}

TEST_F(TarnoModelRoundTrip, ASecondSaveOfTheReopenedCaseChangesNothing) {
  build_network();
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  opened->get_component(model->get_all_pipes().front()->get_complete_name_spec())
      .set_comment("edited");
  opened->save_model_input();
  model->get_all_pipes().front()->set_comment("edited");
  opened->close();
  std::unique_ptr<tarno_model> third = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  expect_same_case(*model, *third);
}

}  // namespace
