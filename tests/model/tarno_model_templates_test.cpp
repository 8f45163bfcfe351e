// Property templates applied to the case-wide variables and the modes and
// options of a case.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "tarno_model_test_support.h"

namespace {

class TarnoModelTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.copy_template("templates.tri");
    open();
  }
  void open() {
    peer.reset();
    model.reset();
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
  }
  std::string write(const std::string& content) {
    const std::string file = dir.path() + "values.tpl";
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  float value(const std::string& name) { return model->get_property(name).get_scalar_float(); }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

TEST_F(TarnoModelTemplates, VariablesAndModesTakeTheirValues) {
  model->add_data_from_template_file(
      write("Transient mode\t1\n"
            "Rheology type\tSlurry\n"
            "Salt conversion\tno such choice\n"
            "Time step\t0.05\n"
            "Output increment\t2\n"
            "Length\t250\n"
            "Temp.dep. properties:TABLE\n"
            "10\t999\n"
            "END_TABLE\n"));
  EXPECT_EQ(value("Transient mode"), 1.0F);
  EXPECT_TRUE(model->get_property("Transient mode").is_modified());
  // Only what the template names changes.
  EXPECT_EQ(value("Engineering mode"), 1.0F);
  EXPECT_FALSE(model->get_property("Engineering mode").is_modified());
  EXPECT_EQ(value("Rheology type"), 2.0F);
  // A text that is not a choice selects the first.
  EXPECT_EQ(value("Salt conversion"), 1.0F);
  EXPECT_EQ(value("Time step"), 0.05F);
  EXPECT_EQ(value("Output increment"), 2.0F);
  EXPECT_FALSE(model->has_property("Length"));
  // Table blocks are left alone.
  EXPECT_FALSE(model->get_property("Temp.dep. properties").get_table().has_data());
  EXPECT_FALSE(model->get_property("Temp.dep. properties").is_modified());
  EXPECT_TRUE(model->is_modified());

  // What the template set reaches the file.
  peer->save_mode_and_options();
  peer->save_glob_vars();
  model->close();
  open();
  EXPECT_EQ(value("Transient mode"), 1.0F);
  EXPECT_EQ(model->get_property("Rheology type").get_scalar_str(), "Slurry");
  EXPECT_EQ(value("Time step"), 0.05F);
}

TEST_F(TarnoModelTemplates, AnEmptyOrForeignTemplateChangesNothing) {
  for (const std::string content : {"", "Length\t250\nInner diameter\t0.3\n"}) {
    SCOPED_TRACE(content);
    model->add_data_from_template_file(write(content));
    EXPECT_FALSE(model->is_modified());
    EXPECT_FALSE(peer->settings_modified());
  }
}

TEST_F(TarnoModelTemplates, AMissingFileAppliesNothing) {
  EXPECT_THROW(model->add_data_from_template_file(dir.path() + "missing.tpl"),
               std::invalid_argument);
  EXPECT_FALSE(model->is_modified());
}

TEST_F(TarnoModelTemplates, AValueThatIsNoNumberIsSkipped) {
  testing::internal::CaptureStdout();
  model->add_data_from_template({{"Time step", {"fast", {}}}, {"Density", {"1000", {}}}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid stof argument");
  EXPECT_EQ(value("Time step"), 0.01F);
  EXPECT_FALSE(model->get_property("Time step").is_modified());
  EXPECT_EQ(value("Density"), 1000.0F);
  EXPECT_TRUE(model->is_modified());
}

// A value that is only a number by its first digits ("0,005" with a decimal
// comma) is reported and skipped as a text without a number is, never read as
// that prefix: the case validates, saves and reopens with the values it had.
TEST_F(TarnoModelTemplates, AValueThatIsNotWhollyANumberIsSkipped) {
  const float time_step = value("Time step");
  const float bulk_modulus = value("Bulk modulus");
  testing::internal::CaptureStdout();
  model->add_data_from_template_file(
      write("Time step\t0,005\nBulk modulus\t2,2e9\nDensity\t 1000 \n"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid stof argumentinvalid stof argument");
  EXPECT_EQ(value("Time step"), time_step);
  EXPECT_EQ(value("Bulk modulus"), bulk_modulus);
  EXPECT_FALSE(model->get_property("Time step").is_modified());
  EXPECT_FALSE(model->get_property("Bulk modulus").is_modified());
  EXPECT_EQ(value("Density"), 1000.0F);
  EXPECT_TRUE(model->validate_model_input().empty());
  model->save_model_input();
  open();
  EXPECT_EQ(value("Time step"), time_step);
  EXPECT_EQ(value("Bulk modulus"), bulk_modulus);
  EXPECT_EQ(value("Density"), 1000.0F);
}

TEST_F(TarnoModelTemplates, ANumberBeyondTheFloatRangeEndsTheCall) {
  EXPECT_THROW(model->add_data_from_template({{"Time step", {"1e99", {}}}}), std::out_of_range);
  EXPECT_EQ(value("Time step"), 0.01F);
}

}  // namespace
