// A new case on a model that held another one starts clean: nothing that
// belongs to the old case's file reaches the new one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tarno_model_test_support.h"

namespace {

TEST(TarnoModelNewCase, ForgetsTheDeletedItemsAndLinesOfTheOldCase) {
  temp_case_dir dir;
  tarno_model model(dir.path() + "old.tri", TARNO_BIN_DIR);
  tarno_model_test_peer peer(model);
  tarno_component& pipe = model.add_component("Pipe", {0, 0});
  tarno_component& sensor = model.add_component("Sensor", {1, 0});
  model.connect(pipe, 1, sensor, 1);
  model.add_component("Multi species supplier tank", {2, 0});
  ASSERT_EQ(pipe.get_key_as_string(), "H0000001");
  model.save_model_input();
  model.delete_component(pipe);
  ASSERT_FALSE(peer.free_phys_numbers().empty());

  const std::string fresh = dir.path() + "fresh.tri";
  model.new_tarno_case(fresh);
  EXPECT_TRUE(peer.free_phys_numbers().empty());
  EXPECT_TRUE(peer.free_ctrl_numbers().empty());
  EXPECT_TRUE(peer.free_line_numbers().empty());
  EXPECT_TRUE(peer.sig_line_keys().empty());
  EXPECT_EQ(peer.species_stride(), 0);
  EXPECT_EQ(model.get_number_of_species(), 0);
  EXPECT_TRUE(peer.new_case());

  // The counter starts again at 0: the old case's deleted number is the new
  // case's first key, and must not free its cell.
  tarno_component& first = model.add_component("Pipe", {0, 0});
  EXPECT_EQ(first.get_key_as_string(), "H0000001");
  model.save_model_input();
  model.close();
  tarno_model opened(fresh, TARNO_BIN_DIR);
  EXPECT_EQ(opened.get_all_components().size(), 1U);
  EXPECT_EQ(tarno_model_test_peer(opened).phys_comps().count("H0000001"), 1U);
}

TEST(TarnoModelNewCase, AMissingCasePathMakesANewCaseThatCanBeSavedAndReopened) {
  temp_case_dir dir;
  const std::string path = dir.path() + "net.tri";
  {
    tarno_model model(path, TARNO_BIN_DIR);
    EXPECT_TRUE(tarno_model_test_peer(model).new_case());
    model.add_node("Hydraulic node", {1, 2}).set_comment("first");
    model.save_model_input();
  }
  tarno_model opened(path, TARNO_BIN_DIR);
  ASSERT_EQ(opened.get_all_nodes().size(), 1U);
  EXPECT_EQ(opened.get_all_nodes().front()->get_comment(), "first");
  EXPECT_FALSE(tarno_model_test_peer(opened).new_case());
}

mode_t mode_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return 0;
  }
  return status.st_mode & 07777;
}

class scoped_umask {
 public:
  explicit scoped_umask(mode_t mask) : previous_(::umask(mask)) {}
  ~scoped_umask() { ::umask(previous_); }
  scoped_umask(const scoped_umask&) = delete;
  scoped_umask& operator=(const scoped_umask&) = delete;

 private:
  mode_t previous_;
};

// A new case file is a new file of the process: its mode comes from the
// umask, not from the template's file, and saves keep it.
TEST(TarnoModelNewCase, ANewCaseFileGetsTheModeOfANewFileUnderTheUmask) {
  struct row {
    mode_t umask;
    mode_t mode;
  };
  for (const row& r : {row{077, 0600}, row{022, 0644}, row{002, 0664}}) {
    SCOPED_TRACE("umask " + std::to_string(r.umask));
    temp_case_dir dir;
    const std::string opened = dir.path() + "opened.tri";
    const std::string renewed = dir.path() + "renewed.tri";
    {
      const scoped_umask mask(r.umask);
      tarno_model model(opened, TARNO_BIN_DIR);
      EXPECT_EQ(mode_of(opened), r.mode) << "a missing case path opened";
      model.add_node("Hydraulic node", {1, 2});
      model.save_model_input();
      model.new_tarno_case(renewed);
      EXPECT_EQ(mode_of(renewed), r.mode) << "new_tarno_case";
      model.add_node("Hydraulic node", {1, 2});
      model.save_model_input();
    }
    for (const std::string& path : {opened, renewed}) {
      tarno_model reopened(path, TARNO_BIN_DIR);
      ASSERT_EQ(reopened.get_all_nodes().size(), 1U);
      reopened.add_node("Hydraulic node", {3, 4});
      reopened.save_model_input();
      EXPECT_EQ(mode_of(path), r.mode) << path;
    }
  }
}

// A link that names nothing looks missing, but it is an entry: the new case of
// an open is made only where nothing stands, so the link is neither replaced
// by a case nor followed to make one.
TEST(TarnoModelNewCase, AnOpenMakesNoNewCaseOverALinkThatNamesNothing) {
  temp_case_dir dir;
  const std::string link = dir.path() + "linked.tri";
  std::filesystem::create_symlink("elsewhere.tri", link);
  EXPECT_THROW(tarno_model(link, TARNO_BIN_DIR), vobex_exception);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "elsewhere.tri"));
  // Once it names a case, the open reads that case.
  {
    tarno_model made(dir.path() + "elsewhere.tri", TARNO_BIN_DIR);
    made.add_node("Hydraulic node", {1, 2}).set_comment("linked");
    made.save_model_input();
  }
  tarno_model opened(link, TARNO_BIN_DIR);
  ASSERT_EQ(opened.get_all_nodes().size(), 1U);
  EXPECT_EQ(opened.get_all_nodes().front()->get_comment(), "linked");
}

// A process killed while it copies the template (here by the file size limit,
// below the template's size) leaves no case at the path, never a partial one
// that every later open would refuse: the next open makes the case whole, and
// the killed process's scratch copy goes.
TEST(TarnoModelNewCase, ACopyKilledPartWayLeavesNoCase) {
  const std::string template_path = std::string(TARNO_BIN_DIR) + "untitled.tri";
  const rlimit size_limit{static_cast<rlim_t>(std::filesystem::file_size(template_path) / 2),
                          RLIM_INFINITY};
  for (bool renewed : {false, true}) {
    SCOPED_TRACE(renewed ? "new_tarno_case" : "an open of a missing case");
    temp_case_dir dir;
    const std::string path = dir.path() + "net.tri";
    const std::string other = dir.path() + "other.tri";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      try {
        if (renewed) {
          // Saved: its close has nothing left to write under the limit.
          tarno_model model(other, TARNO_BIN_DIR);
          model.save_model_input();
          setrlimit(RLIMIT_FSIZE, &size_limit);
          model.new_tarno_case(path);
        } else {
          setrlimit(RLIMIT_FSIZE, &size_limit);
          tarno_model model(path, TARNO_BIN_DIR);
        }
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)))
        << "a partial case is left";
    {
      tarno_model model(path, TARNO_BIN_DIR);
      model.add_node("Hydraulic node", {1, 2});
      model.save_model_input();
    }
    tarno_model reopened(path, TARNO_BIN_DIR);
    EXPECT_EQ(reopened.get_all_nodes().size(), 1U);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = renewed
                                                  ? std::vector<std::string>{"net.tri", "other.tri"}
                                                  : std::vector<std::string>{"net.tri"};
    EXPECT_EQ(names, expected);
  }
}

}  // namespace
