// Element counts that a case-wide value gives a pipe reach the case file at
// the next save, whether a script, a run or a reopen leads to it: the
// programs and the engine compute with the stored count, the model binds
// results with its own, and the two must agree.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "file_access/vobex_exception.h"
#include "model/case_file_io.h"
#include "tarno_model_test_support.h"
#include "vobex/vobex_testing.h"

namespace {

namespace fs = std::filesystem;

// Counts of a 100 m pipe at the template's case-wide values (wave speed
// sqrt(2.2e9 / 1000), time step 0.01) and after one value changes.
constexpr int template_count = 7;

struct case_wide_change {
  const char* variable;
  float value;
  int count;
};

const case_wide_change changes[] = {
    {"Time step", 0.005F, 13},
    {"Time step", 0.02F, 3},
    {"Density", 4000.0F, 13},
    {"Bulk modulus", 5.5e8F, 13},
};

std::string name_of(const case_wide_change& change) {
  return std::string(change.variable) + " " + std::to_string(change.value);
}

struct disarm {
  ~disarm() { vobex_test_fail_call(0); }
};

class CalculatedSpecs : public ::testing::Test {
 protected:
  // Three nodes, a pipe of 100 m between the first two and a check valve
  // after it; saved.
  void SetUp() override {
    base = dir.path() + "base.tri";
    tarno_model model(base, TARNO_BIN_DIR);
    tarno_node& a = model.add_node("Hydraulic node", {0, 0});
    tarno_node& b = model.add_node("Hydraulic node", {100, 0});
    tarno_node& c = model.add_node("Hydraulic node", {200, 0});
    tarno_component& pipe = model.add_component("Pipe", {50, 0});
    model.connect(pipe, 1, a);
    model.connect(pipe, 2, b);
    pipe.get_property("Length").set_scalar(100.0F);
    pipe.get_property("Inner diameter").set_scalar(0.5F);
    tarno_component& valve = model.add_component("Check valve", {150, 0});
    model.connect(valve, 1, b);
    model.connect(valve, 2, c);
    pipe_name = pipe.get_complete_name_spec();
    valve_name = valve.get_complete_name_spec();
    model.save_model_input();
    pipe_cell = pipe.get_comp_num();
  }

  std::string fresh_copy(const std::string& name) {
    const std::string path = dir.path() + name;
    fs::copy_file(base, path, fs::copy_options::overwrite_existing);
    return path;
  }

  std::unique_ptr<tarno_model> open(const std::string& path) {
    return std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  }

  // The pipe's N_elements as a program reads it: from the bytes on disk.
  int stored_count(const std::string& path) {
    const std::string copy = dir.path() + "read.tri";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    vobex_file file(copy);
    file.open('r');
    const int count = case_io::read_cell_ints(file, "H_COMPONENTS", "N_elements", pipe_cell)[0];
    file.close();
    fs::remove(copy);
    return count;
  }

  void store_count(const std::string& path, int count) {
    vobex_file file(path);
    file.open('u');
    case_io::write_int(file, "H_COMPONENTS", "N_elements", pipe_cell, count);
    file.flush_all();
    file.close();
  }

  temp_case_dir dir;
  std::string base;
  std::string pipe_name;
  std::string valve_name;
  int pipe_cell = 0;
};

TEST_F(CalculatedSpecs, ACaseWideChangeStoresTheNewCountOfAnUnchangedPipe) {
  ASSERT_EQ(stored_count(base), template_count);
  for (const case_wide_change& change : changes) {
    SCOPED_TRACE(name_of(change));
    const std::string path = fresh_copy("changed.tri");
    {
      auto model = open(path);
      model->get_property(change.variable).set_scalar(change.value);
      model->save_model_input();
      EXPECT_EQ(model->get_component(pipe_name).get_num_elements(), change.count);
      EXPECT_EQ(stored_count(path), change.count);
    }
    auto reopened = open(path);
    EXPECT_EQ(reopened->get_component(pipe_name).get_num_elements(), change.count);
    EXPECT_FALSE(reopened->is_modified());
    // Nothing is left for the next save: the file keeps its bytes.
    reopened->save_model_input();
    EXPECT_EQ(stored_count(path), change.count);
  }
}

TEST_F(CalculatedSpecs, ARunAfterACaseWideChangeComputesWithTheNewCount) {
  for (const case_wide_change& change : changes) {
    for (const bool transient : {false, true}) {
      SCOPED_TRACE(name_of(change) + (transient ? ", transient" : ", steady"));
      const std::string path = fresh_copy("run.tri");
      auto model = open(path);
      if (transient) {
        model->run_steady();
        model->switch_to_transient_mode();
      }
      model->get_property(change.variable).set_scalar(change.value);
      ASSERT_TRUE(model->is_modified());
      std::string error;
      try {
        transient ? model->run_unsteady() : model->run_steady();
      } catch (const std::exception& failure) {
        error = failure.what();
      }
      EXPECT_EQ(error, "");
      if (!error.empty()) {
        continue;
      }
      tarno_component& pipe = model->get_component(pipe_name);
      ASSERT_EQ(pipe.get_num_elements(), change.count);
      // What the program computed with is what the model binds by.
      EXPECT_EQ(stored_count(path), change.count);
      const std::vector<std::vector<float>> along = pipe.get_property("Head").get_series_pipe();
      EXPECT_EQ(along.size(), static_cast<std::size_t>(change.count + 1));
      // The next run on the unchanged case needs no save and runs too.
      EXPECT_FALSE(model->is_modified());
      EXPECT_NO_THROW(model->run_steady());
    }
  }
}

// A case stored with a count its case-wide values no longer give (as saves
// that left the counts behind wrote it): the reopened case counts as changed,
// and a run stores the count before the program reads it.
TEST_F(CalculatedSpecs, AStaleStoredCountIsStoredAgainBeforeARun) {
  for (const int stale : {3, 12}) {
    SCOPED_TRACE(stale);
    const std::string path = fresh_copy("stale.tri");
    store_count(path, stale);
    {
      auto model = open(path);
      EXPECT_EQ(model->get_component(pipe_name).get_num_elements(), template_count);
      EXPECT_TRUE(model->is_modified());
      EXPECT_NO_THROW(model->run_steady());
      EXPECT_EQ(stored_count(path), template_count);
      EXPECT_FALSE(model->is_modified());
    }
    EXPECT_FALSE(open(path)->is_modified());
  }
}

// A case-wide change that leaves the pipe's count where the loader put it
// still stores that count over a stale one.
TEST_F(CalculatedSpecs, ACaseWideChangeStoresAStaleCountItDidNotChange) {
  const std::string path = fresh_copy("stale_wide.tri");
  store_count(path, 3);
  {
    auto model = open(path);
    tarno_property& step = model->get_property("Time step");
    step.set_scalar(step.get_scalar_float());
    model->save_model_input();
    EXPECT_EQ(stored_count(path), template_count);
  }
  EXPECT_FALSE(open(path)->is_modified());
}

// Every calculated specification of a pipe by description, and its count.
struct calculated_values {
  std::map<std::string, float> specs;
  int count = 0;
  bool operator==(const calculated_values&) const = default;
};

calculated_values calculated_of(tarno_component& pipe) {
  calculated_values values;
  for (tarno_property* property : pipe.get_all_properties()) {
    if (property->get_property_type() == HCS) {
      values.specs[property->get_description()] = property->get_scalar_float();
    }
  }
  values.count = pipe.get_num_elements();
  return values;
}

// A disused pipe reads after a reopen what it read after the save: the
// loader, a case-wide change and the save recalculate it by one rule, so
// its count is stored as its values give it and the case reopens unchanged.
// Used again, it keeps them.
TEST_F(CalculatedSpecs, ADisusedPipeReadsAfterAReopenWhatItReadBeforeTheSave) {
  const case_wide_change unchanged{"none", 0.0F, template_count};
  std::vector<case_wide_change> all{unchanged};
  all.insert(all.end(), std::begin(changes), std::end(changes));
  for (const case_wide_change& change : all) {
    SCOPED_TRACE(name_of(change));
    const std::string path = fresh_copy("disused.tri");
    calculated_values saved;
    {
      auto model = open(path);
      model->get_component(pipe_name).set_disused(true);
      model->save_model_input();
      if (&change != &all.front()) {
        model->get_property(change.variable).set_scalar(change.value);
        model->save_model_input();
      }
      saved = calculated_of(model->get_component(pipe_name));
      ASSERT_GT(saved.specs.at("Wave speed"), 0.0F);
      EXPECT_EQ(saved.specs.at("Pipe element count"), static_cast<float>(change.count));
      EXPECT_EQ(saved.count, change.count);
      EXPECT_EQ(stored_count(path), change.count);
      EXPECT_FALSE(model->is_modified());
      EXPECT_NO_THROW(model->run_steady());
      EXPECT_FALSE(model->is_modified());
    }
    {
      auto reopened = open(path);
      EXPECT_FALSE(reopened->is_modified());
      tarno_component& pipe = reopened->get_component(pipe_name);
      EXPECT_TRUE(pipe.is_disused());
      EXPECT_EQ(calculated_of(pipe), saved);
      // Nothing is left for the next save, and a recalculation changes none.
      reopened->re_calculate_hcs();
      EXPECT_EQ(calculated_of(pipe), saved);
      pipe.set_disused(false);
      reopened->save_model_input();
      EXPECT_EQ(calculated_of(pipe), saved);
      EXPECT_EQ(stored_count(path), change.count);
    }
    EXPECT_FALSE(open(path)->is_modified());
  }
}

// Two disused pipes merged: the joined pipe reads at once what the save and a
// reopen give it.
TEST_F(CalculatedSpecs, AMergeOfDisusedPipesReadsWhatTheSaveAndAReopenGive) {
  const std::string path = fresh_copy("merge.tri");
  std::string joined_name;
  {
    auto model = open(path);
    tarno_component& first = model->get_component(pipe_name);
    tarno_node& end = model->add_node("Hydraulic node", {300, 0});
    tarno_node& middle = first.get_connected_node(2);
    model->delete_component(model->get_component(valve_name));
    tarno_component& second = model->add_component("Pipe", {150, 0});
    model->connect(second, 1, middle);
    model->connect(second, 2, end);
    second.get_property("Length").set_scalar(300.0F);
    second.get_property("Inner diameter").set_scalar(0.3F);
    first.set_disused(true);
    second.set_disused(true);
    joined_name = first.get_complete_name_spec();
    model->save_model_input();
  }
  calculated_values merged;
  {
    auto model = open(path);
    ASSERT_FALSE(model->is_modified());
    tarno_component& first = model->get_component(joined_name);
    tarno_component* second = nullptr;
    for (tarno_component* component : model->get_all_pipes()) {
      if (component != &first) {
        second = component;
      }
    }
    ASSERT_NE(second, nullptr);
    ASSERT_GT(first.get_property("Wave speed").get_scalar_float(), 0.0F);
    ASSERT_GT(second->get_property("Wave speed").get_scalar_float(), 0.0F);
    model->merge_pipes(first, *second, 1);
    merged = calculated_of(first);
    EXPECT_EQ(merged.specs.at("Wave speed"),
              first.get_property("Specified wave speed").get_scalar_float());
    model->save_model_input();
    EXPECT_EQ(calculated_of(first), merged);
  }
  auto reopened = open(path);
  EXPECT_FALSE(reopened->is_modified());
  EXPECT_EQ(calculated_of(reopened->get_component(joined_name)), merged);
}

// A save after a case-wide change that fails at any call of the file library
// stores the new count at the retry.
TEST_F(CalculatedSpecs, ARetryAfterAFailedSaveStoresTheNewCount) {
  disarm guard;
  int calls = 0;
  {
    auto model = open(fresh_copy("reference.tri"));
    model->get_property("Time step").set_scalar(0.02F);
    vobex_test_fail_call(0);
    model->save_model_input();
    calls = vobex_test_calls_counted();
  }
  ASSERT_GT(calls, 5);
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(calls));
    const std::string path = fresh_copy("failed.tri");
    auto model = open(path);
    model->get_property("Time step").set_scalar(0.02F);
    vobex_test_fail_call(n);
    EXPECT_THROW(model->save_model_input(), vobex_exception);
    vobex_test_fail_call(0);
    ASSERT_EQ(stored_count(path), template_count);
    ASSERT_TRUE(model->is_modified());
    model->save_model_input();
    EXPECT_EQ(stored_count(path), 3);
    EXPECT_FALSE(model->is_modified());
  }
}

}  // namespace
