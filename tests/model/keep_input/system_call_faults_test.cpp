// A save under failing system calls: every call of the operating system that a
// save makes fails in turn, once or from it on (a disk that keeps failing),
// below the file library. Whatever fails, the case on disk is afterwards the
// case before the save or the saved one, exactly; the model knows which: a
// retry once the storage works writes what a clean save writes, closing or
// destroying the model writes nothing of a save that did not complete, and no
// temporary file is left beside the case.
#include <filesystem>
#include <map>
#include <tuple>

#include "../../support/syscall_faults/syscall_faults_control.h"
#include "keep_input_support.h"

namespace {

using namespace keep_input;

// What a fresh model reads from a case: each component's name and the
// values and storage keys of its table inputs.
struct component_summary {
  std::string name;
  std::vector<std::vector<float>> numbers;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::string> keys;
  bool operator==(const component_summary&) const = default;
};
using case_summary = std::map<std::string, component_summary>;

case_summary summary_of(const std::string& path) {
  std::unique_ptr<tarno_model> model = open_case(path);
  case_summary summary;
  for (tarno_component* component : model->get_all_components()) {
    component_summary& entry = summary[component->get_key_as_string()];
    entry.name = component->get_complete_name_spec();
    for (const std::string& description : table_inputs(*component)) {
      table_values values = values_of(component->get_property(description).get_table());
      entry.numbers.insert(entry.numbers.end(), values.numbers.begin(), values.numbers.end());
      entry.texts.insert(entry.texts.end(), values.texts.begin(), values.texts.end());
      entry.keys.insert(entry.keys.end(), values.keys.begin(), values.keys.end());
    }
  }
  return summary;
}

bool has_temporaries(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().find(".vobex-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

enum class then { retry, close, destroy };

class SavesUnderFailingCalls : public ::testing::Test {
 protected:
  // A small saved case: a pipe with its profile, a tank with its species and
  // a valve that the edits delete.
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
    base = dir.path() + "base.tri";
    {
      std::unique_ptr<tarno_model> model = open_case(base);
      tarno_component& pipe = model->add_component("Pipe", {0, 0}, "first");
      pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
      fill_table(pipe.get_property("Profile").get_table(), 1.0F);
      tarno_component& tank = model->add_component("Multi species supplier tank", {10, 0}, "tank");
      tank.get_property("Species names").get_table().set_string_column("Species name", {"salt"});
      model->add_component("Check valve", {20, 0}, "gone");
      model->save_model_input();
    }
    before_summary = summary_of(base);
    // The clean save of the edits, and a second save after it.
    const std::string reference = fresh_copy("reference.tri");
    {
      std::unique_ptr<tarno_model> model = open_case(reference);
      change(*model);
      model->save_model_input();
      expected = file_bytes(reference);
      modified_after_save = model->is_modified();
      model->save_model_input();
      expected_twice = file_bytes(reference);
    }
    saved_summary = summary_of(reference);
    // The calls such a save makes, counted on a save like every one below.
    const std::string counting = fresh_copy("counting.tri");
    std::unique_ptr<tarno_model> model = open_case(counting);
    change(*model);
    faults.count();
    model->save_model_input();
    faults.disarm();
    calls = faults.counted();
    ASSERT_GT(calls, 10);
    for (int n = 1; n <= calls && first_open == 0; ++n) {
      first_open = faults.call_name(n) == "open" ? n : 0;
    }
    ASSERT_EQ(file_bytes(counting), expected) << "the counted save wrote another case";
  }

  // One new pipe, one edited table, one deleted item.
  static void change(tarno_model& model) {
    model.delete_component(named(model, "gone"));
    tarno_component& added = model.add_component("Pipe", {0, -20}, "second");
    added.get_property("Geometry input").set_scalar(std::string("l-h"));
    fill_table(added.get_property("Profile").get_table(), 50.0F);
    named(model, "tank")
        .get_property("Species names")
        .get_table()
        .set_string_column("Species name", {"salt", "sugar"});
  }

  std::string fresh_copy(const std::string& name) {
    const std::string path = dir.path() + name;
    std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
    return path;
  }

  syscall_faults::control faults;
  temp_case_dir dir;
  std::string base;
  std::string expected;
  std::string expected_twice;
  bool modified_after_save = false;
  case_summary before_summary;
  case_summary saved_summary;
  int calls = 0;
  // The save's first open: its temporary file's, with every write in the image.
  int first_open = 0;
};

class SaveUnderFailingCalls : public SavesUnderFailingCalls,
                              public ::testing::WithParamInterface<std::tuple<bool, then>> {};

TEST_P(SaveUnderFailingCalls, LeavesTheCaseBeforeOrTheSavedOneAndTheModelKnowsWhich) {
  const auto [lasting, next] = GetParam();
  int failures = 0;
  int not_durable = 0;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(calls) + " (" +
                 faults.call_name(n) + ")" + (lasting ? " and every later one" : ""));
    const std::string path = fresh_copy("case.tri");
    const std::string before = file_bytes(path);
    std::unique_ptr<tarno_model> model = open_case(path);
    change(*model);
    faults.arm(SYSCALL_FAULTS_ALL, n, lasting);
    bool failed = false;
    try {
      model->save_model_input();
    } catch (const vobex_durability_exception& error) {
      // Saved: only the directory entry may not survive a power loss.
      EXPECT_NE(std::string(error.what()).find("may not survive a power loss"), std::string::npos)
          << error.what();
      ++not_durable;
    } catch (const std::exception&) {
      failed = true;
      ++failures;
    }
    faults.disarm();
    if (failed) {
      ASSERT_TRUE(file_bytes(path) == before) << "a failed save changed the case on disk";
      ASSERT_TRUE(model->is_modified()) << "a failed save lost the edits";
    } else {
      ASSERT_TRUE(file_bytes(path) == expected) << "a save that reported no failure is not on disk";
      ASSERT_EQ(model->is_modified(), modified_after_save);
    }
    const bool saved = !failed;
    switch (next) {
      case then::retry: {
        std::string refused;
        try {
          model->save_model_input();
        } catch (const std::exception& error) {
          refused = error.what();
        }
        if (saved && refused.find("reload_input or initialize") != std::string::npos) {
          // Saved, but the saved file could not be noted: another writer's
          // save could not be told from it, so the case is read again first.
          ASSERT_NO_THROW(model->reload_input());
          ASSERT_NO_THROW(model->save_model_input());
          model.reset();
          break;
        }
        ASSERT_EQ(refused, "");
        model.reset();
        ASSERT_TRUE(file_bytes(path) == (saved ? expected_twice : expected))
            << "the retry wrote another case than a clean save";
        break;
      }
      case then::close:
        ASSERT_NO_THROW(model->close());
        [[fallthrough]];
      case then::destroy:
        model.reset();
        ASSERT_TRUE(file_bytes(path) == (saved ? expected : before))
            << "closing wrote what no save completed";
        break;
    }
    ASSERT_FALSE(has_temporaries(dir.path())) << "a temporary was left beside the case";
    ASSERT_EQ(summary_of(path), saved || next == then::retry ? saved_summary : before_summary);
  }
  // The directory's open and its sync come after the rename.
  EXPECT_GE(not_durable, 1);
  EXPECT_GE(failures, calls / 2);
}

// A disk that fails from the write of the new file on: the rollback cannot
// read the file again, and neither can the saves that follow while it fails.
// Each refuses naming the file and changes nothing; once the disk works the
// next save completes.
TEST_F(SavesUnderFailingCalls, SavesWhileTheFileCannotBeReadAgainFailNamingItAndChangeNothing) {
  const std::string path = fresh_copy("case.tri");
  const std::string before = file_bytes(path);
  std::unique_ptr<tarno_model> model = open_case(path);
  change(*model);
  ASSERT_GT(first_open, 0);
  faults.arm(SYSCALL_FAULTS_ALL, first_open, true);
  EXPECT_THROW(model->save_model_input(), vobex_exception);
  for (int again = 0; again < 2; ++again) {
    try {
      model->save_model_input();
      ADD_FAILURE() << "a save over a file that cannot be read succeeded";
    } catch (const vobex_exception& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
  faults.disarm();
  EXPECT_TRUE(file_bytes(path) == before);
  EXPECT_TRUE(model->is_modified());
  model->save_model_input();
  EXPECT_TRUE(file_bytes(path) == expected) << "the save wrote another case than a clean save";
  model.reset();
  EXPECT_FALSE(has_temporaries(dir.path()));
  EXPECT_EQ(summary_of(path), saved_summary);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<bool, then>>& info) {
  const char* next[] = {"Retry", "Close", "Destroy"};
  return std::string(std::get<0>(info.param) ? "Lasting" : "Once") + "Then" +
         next[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(OnceOrLasting, SaveUnderFailingCalls,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(then::retry, then::close,
                                                              then::destroy)),
                         case_name);

}  // namespace
