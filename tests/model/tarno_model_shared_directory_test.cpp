// Cases in directories that several users share: a save by another member of
// the case's group keeps the group, and a save that cannot remove another
// user's output (a sticky directory) leaves nothing to bind to its input.
//
// The users are numeric ids that root takes in child processes; the tests
// skip when not run as root.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "other_user_support.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;
using other_user::findings;
using other_user::identity;

constexpr gid_t team = 42100;
const identity one{42001, 42001, {team}};
const identity two{42002, 42002, {team}};
// A user outside the team.
const identity three{42003, 42003, {}};

class shared_directory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "switching users needs root";
    }
    // Reached by every user: the temporary directory itself is private.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    bin = dir.path() + "bin/";
    cases = dir.path() + "cases/";
    fs::create_directories(bin);
    fs::create_directories(cases);
    for (const char* file : {"tarnodef.dat", "untitled.tri", "lomar.exe", "unlomar.exe"}) {
      fs::copy_file(std::string(TARNO_BIN_DIR) + file, bin + file);
    }
    case_path = cases + "net.tri";
    output = cases + "net.tro";
  }

  // A pipe between two nodes, saved; run when asked.
  void build(bool run) {
    tarno_model model(case_path, bin);
    tarno_component& pipe = model.add_component("Pipe", {50, 0});
    model.connect(pipe, 1, model.add_node("Hydraulic node", {0, 0}));
    model.connect(pipe, 2, model.add_node("Hydraulic node", {100, 0}));
    pipe.get_property("Length").set_scalar(100.0F);
    pipe_name = pipe.get_complete_name_spec();
    model.save_model_input();
    if (run) {
      model.run_steady();
    }
  }

  // Runs work as who; a child that cannot switch skips the test.
  void as(const identity& who, const std::function<std::string()>& work) {
    std::string report;
    const int code = other_user::run_as(who, work, report);
    if (code == other_user::cannot_switch) {
      GTEST_SKIP() << "cannot run as another user here";
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(report, "") << "as user " << who.uid;
  }

  // The length saved in the case, read by a fresh model.
  std::string saves_length(float length) {
    findings f;
    try {
      {
        tarno_model model(case_path, bin);
        model.get_component(pipe_name).get_property("Length").set_scalar(length);
        model.save_model_input();
      }
      tarno_model reopened(case_path, bin);
      f.expect(
          reopened.get_component(pipe_name).get_property("Length").get_scalar_float() == length,
          "the saved length after a reopen");
    } catch (const std::exception& error) {
      f.expect(false, std::string("save: ") + error.what());
    }
    return f.text;
  }

  // Definitions and template come from the bin directory of the first case of
  // the process: the generated one, which every user can read.
  static void SetUpTestSuite() {
    temp_case_dir first;
    tarno_model(first.path() + "first.tri", TARNO_BIN_DIR);
  }

  temp_case_dir dir;
  std::string bin;
  std::string cases;
  std::string case_path;
  std::string output;
  std::string pipe_name;
};

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// User one's case (mode 0664, group team, in a directory the team may write)
// saved by user two keeps its group, so user one saves it again; a user
// outside the group (in a directory anyone may write) cannot give the group
// and the save goes on with the user's own.
TEST_F(shared_directory, ASaveByAnotherUserKeepsTheCasesGroupWhereItMay) {
  struct row {
    const char* name;
    const identity& saver;
    mode_t directory_mode;
    mode_t case_mode;
    gid_t group_after;
  };
  const std::vector<row> rows = {
      {"a member of the group", two, 0775, 0664, team},
      {"a user outside the group", three, 0777, 0666, three.gid},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    build(false);
    ASSERT_EQ(::chown(cases.c_str(), 0, team), 0);
    ASSERT_EQ(::chmod(cases.c_str(), r.directory_mode), 0);
    ASSERT_EQ(::chown(case_path.c_str(), one.uid, team), 0);
    ASSERT_EQ(::chmod(case_path.c_str(), r.case_mode), 0);
    as(r.saver, [&] { return saves_length(200.0F); });
    struct stat saved = status_of(case_path);
    EXPECT_EQ(saved.st_uid, r.saver.uid);
    EXPECT_EQ(saved.st_gid, r.group_after);
    EXPECT_EQ(saved.st_mode & 07777, r.case_mode);
    if (r.group_after == team) {
      as(one, [&] { return saves_length(300.0F); });
      EXPECT_EQ(status_of(case_path).st_gid, team);
    }
    fs::remove(case_path);
  }
}

// In a directory anyone may write with the sticky bit (mode 1777), user two
// cannot remove user one's output of user two's case. The save says so and
// writes nothing: the case on disk and the output still belong together, the
// edit stays in memory, and once the output is gone the save goes through.
TEST_F(shared_directory, ASaveThatCannotRemoveTheOutputIsRefusedAndChangesNothing) {
  build(true);
  ASSERT_EQ(::chmod(cases.c_str(), 01777), 0);
  ASSERT_EQ(::chown(case_path.c_str(), two.uid, two.gid), 0);
  ASSERT_EQ(::chown(output.c_str(), one.uid, one.gid), 0);
  const std::string input_bytes = bytes_of(case_path);
  const std::string output_bytes = bytes_of(output);
  as(two, [&] {
    findings f;
    {
      tarno_model model(case_path, bin);
      model.reload_output();
      tarno_property& length = model.get_component(pipe_name).get_property("Length");
      length.set_scalar(250.0F);
      for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string label = attempt == 0 ? "the save: " : "the retry: ";
        try {
          model.save_model_input();
          f.expect(false, label + "went through over the old output");
        } catch (const vobex_exception& error) {
          const std::string expected =
              "Error: " + output + " cannot be removed (Operation not permitted)";
          f.expect(std::string(error.what()).starts_with(expected), label + error.what());
        }
        f.expect(bytes_of(case_path) == input_bytes, label + "the case file changed");
        f.expect(model.is_modified(), label + "the edit is no longer pending");
        f.expect(length.get_scalar_float() == 250.0F, label + "the edit is lost");
      }
      // The output still is that of the case on disk.
      model.reload_output();
    }
    tarno_model reopened(case_path, bin);
    f.expect(reopened.get_component(pipe_name).get_property("Length").get_scalar_float() == 100.0F,
             "the reopened case has another length");
    reopened.reload_output();
    return f.text;
  });
  EXPECT_TRUE(bytes_of(output) == output_bytes);
  // Its owner removes it: the save goes through and leaves no output.
  fs::remove(output);
  as(two, [&] {
    findings f = {saves_length(250.0F)};
    tarno_model reopened(case_path, bin);
    try {
      reopened.reload_output();
      f.expect(false, "an output was bound after the save");
    } catch (const std::runtime_error&) {
    }
    return f.text;
  });
}

}  // namespace
