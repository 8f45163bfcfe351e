// Opens of an existing case while the operating system's calls fail: every
// call that an open makes, and every call of the reopen that ends an
// upgrade, fails in turn, once or from it on, with the call's own errno, as
// if the entry were missing, or as if a directory could not be searched.
// Whatever fails, the case's files stay as they were and no new case takes
// their place: the call fails, or the model holds the case's own items; and
// the same call made again once the system works reads the case.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../support/syscall_faults/syscall_faults_control.h"
#include "old_case_support.h"
#include "tarno_model_test_support.h"
#include "tarno_output/output_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string bin_dir = TARNO_BIN_DIR;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> entries_of(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What tells the case from the template: its items, by name and comment.
std::multiset<std::string> items_of(tarno_model& model) {
  std::multiset<std::string> items;
  for (tarno_component* component : model.get_all_components()) {
    items.insert("component " + component->get_complete_name_spec() + ": " +
                 component->get_comment());
  }
  for (tarno_node* node : model.get_all_nodes()) {
    items.insert("node " + node->get_name() + ": " + node->get_comment());
  }
  return items;
}

void add_items(tarno_model& model) {
  model.add_component("Pipe", {0, 0}, "first").set_comment("the user's pipe");
  model.add_node("Hydraulic node", {1, 2}).set_comment("the user's node");
  model.save_model_input();
}

struct fault {
  bool lasting;
  int error;  // 0: each call's typical errno
  const char* label;
};

const fault faults_tried[] = {
    {false, 0, "OnceTypical"},       {true, 0, "LastingTypical"},
    {false, ENOENT, "OnceMissing"},  {true, ENOENT, "LastingMissing"},
    {false, EACCES, "OnceNoAccess"}, {false, ESTALE, "OnceStale"},
};

std::string fault_name(const ::testing::TestParamInfo<fault>& info) {
  return info.param.label;
}

// The names of the calls just counted: each trial records its own.
std::vector<std::string> call_names(const syscall_faults::control& faults) {
  std::vector<std::string> names(1);
  for (int n = 1; n <= faults.counted(); ++n) {
    names.push_back(faults.call_name(n));
  }
  return names;
}

std::string trial(const fault& row, int n, const std::vector<std::string>& names) {
  return "failing call " + std::to_string(n) + " (" + names.at(n) + ")" +
         (row.lasting ? " and every later one" : "") + ", errno " + std::to_string(row.error);
}

class OpenUnderFailingCalls : public ::testing::TestWithParam<fault> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
    path = dir.path() + "net.tri";
    {
      tarno_model model(path, bin_dir);
      add_items(model);
    }
    // An output too, which a new case would delete.
    tarno_output::output_run run;
    run.times = {0.0F, 1.0F};
    run.value = [](const tarno_output::output_row&, float time) { return time; };
    tarno_output::write_output_file(path, bin_dir + "tarnodef.dat", run, dir.path() + "net.tro");
    other = dir.path() + "other.tri";
    tarno_model(other, bin_dir);
    tarno_model opened(path, bin_dir);
    own_items = items_of(opened);
    ASSERT_EQ(own_items.size(), 2U);
  }

  // The case's files and the directory's entries are what they were.
  void expect_untouched(const std::string& case_bytes, const std::string& output_bytes,
                        const std::set<std::string>& entries) {
    ASSERT_TRUE(file_bytes(path) == case_bytes) << "the case file changed";
    ASSERT_TRUE(file_bytes(dir.path() + "net.tro") == output_bytes) << "the output changed";
    ASSERT_EQ(entries_of(dir.path()), entries);
  }

  syscall_faults::control faults;
  temp_case_dir dir;
  std::string path;
  std::string other;
  std::multiset<std::string> own_items;
};

// A new model on the case, and initialize of a model that holds another one.
TEST_P(OpenUnderFailingCalls, LeavesTheCaseOrOpensItsOwnItems) {
  const fault row = GetParam();
  const std::string case_bytes = file_bytes(path);
  const std::string output_bytes = file_bytes(dir.path() + "net.tro");
  const std::set<std::string> entries = entries_of(dir.path());
  for (bool by_constructor : {true, false}) {
    std::unique_ptr<tarno_model> model;
    const auto open = [&] {
      if (by_constructor) {
        model = std::make_unique<tarno_model>(path, bin_dir);
      } else {
        model->initialize(path);
      }
    };
    const auto ready = [&] {
      if (!by_constructor) {
        model = std::make_unique<tarno_model>(other, bin_dir);
      }
    };
    ready();
    faults.count();
    open();
    faults.disarm();
    const int calls = faults.counted();
    const std::vector<std::string> names = call_names(faults);
    ASSERT_GT(calls, 5);
    model.reset();
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(by_constructor ? "constructor, " : "initialize, ") +
                   trial(row, n, names));
      ready();
      faults.arm(SYSCALL_FAULTS_ALL, n, row.lasting, row.error);
      bool opened = true;
      try {
        open();
      } catch (const std::exception&) {
        opened = false;
      }
      faults.disarm();
      expect_untouched(case_bytes, output_bytes, entries);
      if (opened) {
        ASSERT_EQ(items_of(*model), own_items) << "the open holds another case";
      } else {
        open();
      }
      ASSERT_EQ(items_of(*model), own_items) << "the call made again holds another case";
      model.reset();
      expect_untouched(case_bytes, output_bytes, entries);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, OpenUnderFailingCalls, ::testing::ValuesIn(faults_tried),
                         fault_name);

// The upgrade renames its rebuilt case over the case and then opens it as any
// open does: no failure there may leave an empty case reported as upgraded.
class UpgradeReopenUnderFailingCalls : public ::testing::TestWithParam<fault> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
    path = dir.path() + "pump.tri";
    old_case::write_empty_case(path);
    {
      tarno_model model(path, bin_dir);
      add_items(model);
      own_items = items_of(model);
    }
    old_bytes = file_bytes(path);
    // Counted on a second upgrade: the first of a process also reads the
    // definitions of the classes.
    for (int round = 0; round < 2; ++round) {
      write_bytes(path, old_bytes);
      tarno_model model(path, bin_dir);
      faults.count();
      model.upgrade_model();
      faults.disarm();
      calls = faults.counted();
    }
    names = call_names(faults);
    for (int n = 1; n <= calls; ++n) {
      if (names[n].starts_with("rename")) {
        in_place = n;
      }
    }
    ASSERT_GT(in_place, 0) << "no rename of the rebuilt case counted";
    ASSERT_LT(in_place, calls);
  }

  syscall_faults::control faults;
  temp_case_dir dir;
  std::string path;
  std::string old_bytes;
  std::multiset<std::string> own_items;
  int calls = 0;
  std::vector<std::string> names;
  // The last rename: the rebuilt case put in place of the case.
  int in_place = 0;
};

TEST_P(UpgradeReopenUnderFailingCalls, ReportsNoUpgradeOverAnEmptyCase) {
  const fault row = GetParam();
  for (int n = in_place + 1; n <= calls; ++n) {
    SCOPED_TRACE(trial(row, n, names));
    write_bytes(path, old_bytes);
    auto model = std::make_unique<tarno_model>(path, bin_dir);
    faults.arm(SYSCALL_FAULTS_ALL, n, row.lasting, row.error);
    bool upgraded = true;
    try {
      model->upgrade_model();
    } catch (const std::exception&) {
      upgraded = false;
    }
    faults.disarm();
    if (!upgraded) {
      // The reopen failed and the model is closed: opened again, it reads the
      // upgraded case.
      model->initialize(path);
    }
    ASSERT_EQ(items_of(*model), own_items)
        << (upgraded ? "upgraded" : "opened again") << " with another case's items";
    model.reset();
    tarno_model reopened(path, bin_dir);
    ASSERT_EQ(items_of(reopened), own_items) << "the case on disk is another case";
  }
}

// Each trial runs a whole upgrade first: the rows that reach every path.
const fault upgrade_faults_tried[] = {
    {false, 0, "OnceTypical"}, {true, 0, "LastingTypical"}, {false, ENOENT, "OnceMissing"}};

INSTANTIATE_TEST_SUITE_P(Faults, UpgradeReopenUnderFailingCalls,
                         ::testing::ValuesIn(upgrade_faults_tried), fault_name);

// A new case made while the calls fail, each in turn, once and from it on: at
// the case path there is afterwards no case or a whole one that opens with the
// template's items, and no scratch copy is left once a new case is made there
// again.
TEST(NewCaseUnderFailingCalls, LeavesNoCaseOrAWholeOne) {
  syscall_faults::control faults;
  ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
  temp_case_dir dir;
  const std::string holder = dir.path() + "holder.tri";
  const std::string made = dir.path() + "made.tri";
  std::multiset<std::string> template_items;
  {
    tarno_model model(holder, bin_dir);
    model.save_model_input();
    faults.count();
    model.new_tarno_case(made);
    faults.disarm();
    template_items = items_of(model);
  }
  const std::vector<std::string> names = call_names(faults);
  const int calls = faults.counted();
  ASSERT_GT(calls, 10);
  for (bool lasting : {false, true}) {
    for (int n = 1; n <= calls; ++n) {
      const fault row{lasting, 0, ""};
      SCOPED_TRACE(trial(row, n, names));
      fs::remove(made);
      {
        tarno_model model(holder, bin_dir);
        faults.arm(SYSCALL_FAULTS_ALL, n, lasting, 0);
        try {
          model.new_tarno_case(made);
        } catch (const std::exception&) {
        }
        faults.disarm();
      }
      if (fs::exists(fs::symlink_status(made))) {
        tarno_model opened(made, bin_dir);
        EXPECT_EQ(items_of(opened), template_items);
      }
      tarno_model(holder, bin_dir).new_tarno_case(made);
      EXPECT_EQ(entries_of(dir.path()), (std::set<std::string>{"holder.tri", "made.tri"}));
    }
  }
}

}  // namespace
