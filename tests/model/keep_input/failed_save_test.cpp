// A save is all or nothing: an I/O error of the file library injected at
// every one of its calls during a save, and a save refused part-way, leave the
// case on disk byte for byte as it was; a retry then writes the whole case,
// and closing the model writes nothing of the failed save.

#include "keep_input_support.h"
#include "vobex/vobex_testing.h"

namespace {

using namespace keep_input;

// A species name one character wider than the file's text cells, past the
// setter that refuses it, as a native caller can put it: the save guards the
// file all the same.
void put_too_wide(tarno_table& species) {
  species.get_table_data("Species name")->string_data = {std::string(61, 'w'), "sugar"};
  species.set_modified(true);
}

struct disarm {
  ~disarm() { vobex_test_fail_call(0); }
};

class FailedSave : public ::testing::Test {
 protected:
  // A saved case of every kind of item, with tables.
  void SetUp() override {
    base = dir.path() + "base.tri";
    std::unique_ptr<tarno_model> model = open_case(base);
    tarno_component& pipe = model->add_component("Pipe", {0, 0}, "first");
    pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
    fill_table(pipe.get_property("Profile").get_table(), 1.0F);
    tarno_component& pump = model->add_component("Pump", {10, 0});
    fill_table(pump.get_property("Pump curve").get_table(), 5.0F);
    model->connect(pipe, 2, pump, 1);
    tarno_component& sensor = model->add_component("Sensor", {0, 10});
    tarno_component& pid = model->add_component("PID controller", {10, 10});
    model->connect(pipe, 1, sensor, 1);
    model->connect(sensor, 1, pid, 1);
    model->add_component("Check valve", {20, 0}, "gone");
    model->save_model_input();
  }

  // Changes of every kind a save writes: new items in new and freed cells,
  // edited tables and texts, a deleted item, a case-wide value.
  static void change(tarno_model& model) {
    tarno_component& pipe = named(model, "first");
    model.delete_component(named(model, "gone"));
    tarno_component& added = model.add_component("Pipe", {0, -20});
    added.get_property("Geometry input").set_scalar(std::string("l-h"));
    fill_table(added.get_property("Profile").get_table(), 50.0F, 120);
    tarno_component& tank = model.add_component("Multi species supplier tank", {20, -20});
    tank.get_property("Species names").get_table().set_string_column("Species name", {"salt"});
    model.connect(added, 1, tank, 1);
    model.add_component("PID controller", {30, 10}).add_keyword("new");
    for (tarno_component* component : model.get_all_components()) {
      if (component->contains_property("Pump curve")) {
        fill_table(component->get_property("Pump curve").get_table(), 9.0F, 150);
      }
    }
    pipe.add_keyword("edited");
    pipe.set_angle(0.5F);
    model.get_property("Time step").set_scalar(0.05F);
  }

  std::string fresh_copy(const std::string& name) {
    const std::string path = dir.path() + name;
    std::filesystem::copy_file(base, path);
    return path;
  }

  temp_case_dir dir;
  std::string base;
};

TEST_F(FailedSave, AnIOErrorAtAnyCallLeavesTheCaseAsItWasAndARetryCompletesIt) {
  disarm guard;
  // What the save writes when nothing fails.
  const std::string reference = fresh_copy("reference.tri");
  int calls = 0;
  {
    std::unique_ptr<tarno_model> model = open_case(reference);
    change(*model);
    vobex_test_fail_call(0);
    model->save_model_input();
    calls = vobex_test_calls_counted();
  }
  ASSERT_GT(calls, 50);
  const std::string expected = file_bytes(reference);
  {
    // The case that every retry must write opens with everything.
    std::unique_ptr<tarno_model> opened = open_case(reference);
    EXPECT_EQ(opened->get_all_components().size(), 7U);
    EXPECT_THROW(named(*opened, "gone"), std::invalid_argument);
    EXPECT_EQ(named(*opened, "first").get_keywords(), std::vector<std::string>{"edited"});
  }

  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(calls));
    const std::string path = fresh_copy("case" + std::to_string(n) + ".tri");
    const std::string before = file_bytes(path);
    auto model = open_case(path);
    change(*model);
    vobex_test_fail_call(n);
    EXPECT_THROW(model->save_model_input(), vobex_exception);
    vobex_test_fail_call(0);
    ASSERT_TRUE(file_bytes(path) == before) << "the case on disk changed";
    ASSERT_TRUE(model->is_modified());
    if (n % 2 == 1) {
      // The retry writes what the save that never failed wrote.
      model->save_model_input();
      ASSERT_TRUE(file_bytes(path) == expected) << "the retry wrote another case";
    } else {
      // Closing writes nothing; the case opens as it was.
      model.reset();
      ASSERT_TRUE(file_bytes(path) == before) << "the case on disk changed";
      auto opened = open_case(path);
      EXPECT_NO_THROW(named(*opened, "gone"));
      EXPECT_EQ(opened->get_all_components().size(), 5U);
    }
    std::filesystem::remove(path);
  }
}

// A species name wider than its column refuses the save part-way; the writes
// before it must not reach the file when the model is closed. The setter
// refuses such a name, so it is put straight into the column.
TEST_F(FailedSave, ARefusedSaveFollowedByClosingWritesNothing) {
  const std::string path = fresh_copy("refused.tri");
  const std::string before = file_bytes(path);
  {
    std::unique_ptr<tarno_model> model = open_case(path);
    change(*model);
    for (tarno_component* component : model->get_all_components()) {
      if (component->contains_property("Species names")) {
        put_too_wide(component->get_property("Species names").get_table());
      }
    }
    EXPECT_THROW(model->save_model_input(), std::runtime_error);
    EXPECT_TRUE(file_bytes(path) == before) << "the case on disk changed";
  }
  EXPECT_TRUE(file_bytes(path) == before) << "the case on disk changed";
  std::unique_ptr<tarno_model> opened = open_case(path);
  EXPECT_EQ(opened->get_all_components().size(), 5U);
}

// Pipes whose edited length fills their profile during the save, between
// two nodes of known elevation, and a tank loaded with its species: a
// species name wider than its column refuses the save after some profiles
// were stored. Mended, the retry (also after a second refusal) writes what
// a clean save of the same edits writes.
class RefusedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    base = dir.path() + "base.tri";
    std::unique_ptr<tarno_model> model = open_case(base);
    tarno_node& low = model->add_node("Hydraulic node", {0, 0});
    tarno_node& high = model->add_node("Hydraulic node", {100, 0});
    low.get_property("Elevation").set_scalar(1.0F);
    high.get_property("Elevation").set_scalar(3.0F);
    for (int i = 0; i < 4; ++i) {
      tarno_component& pipe =
          model->add_component("Pipe", {50, 10.0F * i}, "p" + std::to_string(i));
      model->connect(pipe, 1, low);
      model->connect(pipe, 2, high);
    }
    species(model->add_component("Multi species supplier tank", {0, 50}, "tank"), "salt");
    model->save_model_input();
  }

  static void species(tarno_component& tank, const std::string& name) {
    tank.get_property("Species names")
        .get_table()
        .set_string_column("Species name", {name, "sugar"});
  }

  // Saves the edits with the species name given, after the refusals given.
  std::string saved(const std::string& name, int refusals) {
    const std::string path = dir.path() + "case" + std::to_string(refusals) + ".tri";
    std::filesystem::copy_file(base, path);
    {
      std::unique_ptr<tarno_model> model = open_case(path);
      for (int i = 0; i < 4; ++i) {
        named(*model, "p" + std::to_string(i)).get_property("Length").set_scalar(50.0F + i);
      }
      tarno_component& tank = named(*model, "tank");
      for (int i = 0; i < refusals; ++i) {
        put_too_wide(tank.get_property("Species names").get_table());
        EXPECT_THROW(model->save_model_input(), std::runtime_error);
      }
      species(tank, name);
      model->save_model_input();
    }
    return file_bytes(path);
  }

  temp_case_dir dir;
  std::string base;
};

TEST_F(RefusedSave, TheRetryAfterTheValueIsMendedWritesWhatACleanSaveWrites) {
  const std::string name(60, 'w');
  const std::string clean = saved(name, 0);
  for (int refusals : {1, 2}) {
    SCOPED_TRACE(std::to_string(refusals) + " refusals");
    EXPECT_TRUE(saved(name, refusals) == clean) << "the retry wrote another case";
  }
}

}  // namespace
