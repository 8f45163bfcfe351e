// The upgrade of an old case under failing system calls: every call of the
// operating system that a rebuilding upgrade makes fails in turn, once or from
// it on, below the file library. Whatever fails, the error says what is on
// disk (a failed upgrade leaves the old case byte for byte, a case "written"
// or "complete" is the upgraded one), the model is open on that case or
// closed, and the upgrade leaves no descriptor, file image, scratch case or
// temporary behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "../support/syscall_faults/syscall_faults_control.h"
#include "old_case_support.h"
#include "tarno_model_test_support.h"

namespace {

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The descriptors of the process (the listing's own included, as every time).
int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class UpgradeUnderFailingCalls : public ::testing::TestWithParam<bool> {
 protected:
  // A small old case that reads the definitions when it is opened: an
  // obsolete pipe at a node, and a sensor and an obsolete controller joined
  // by a line.
  void SetUp() override {
    ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
    path = dir.path() + "pump.tri";
    old_case::write_small_case(path);
    old_bytes = bytes_of(path);
    // Counted on a second upgrade: the first one of a process also reads the
    // definitions of the classes.
    for (int round = 0; round < 2; ++round) {
      write_bytes(path, old_bytes);
      tarno_model m(path, TARNO_BIN_DIR);
      faults.count();
      m.upgrade_model();
      faults.disarm();
      calls = faults.counted();
    }
    for (int n = 1; n <= calls; ++n) {
      names.push_back(faults.call_name(n));
      if (names.back() == "fsync") {
        syncs.push_back(n);
      }
    }
    ASSERT_GE(syncs.size(), 3U);
    // The upgrade's own calls end with the close of the case's directory
    // after its sync; the reopen that follows is an open of the case, swept
    // with the opens.
    upgrade_calls = syncs.back() + 1;
    ASSERT_EQ(names[upgrade_calls - 1], "close");
    upgraded = bytes_of(path);
    ASSERT_TRUE(upgraded != old_bytes);
    ASSERT_GT(calls, 50);
  }

  // What is beside the case besides the case and its backup: scratch cases,
  // temporaries, other files.
  std::vector<std::string> strays() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "pump.tri" && name != "pump_old_version.tri") {
        names.push_back(name);
      }
    }
    return names;
  }

  syscall_faults::control faults;
  temp_case_dir dir;
  std::string path;
  std::string old_bytes;
  std::string upgraded;
  int calls = 0;
  int upgrade_calls = 0;
  std::vector<std::string> names;  // of the counted calls, from 1
  std::vector<int> syncs;          // the numbers of the fsync calls
};

TEST_P(UpgradeUnderFailingCalls, ReportsWhatIsOnDiskAndReleasesWhatItOpened) {
  const bool lasting = GetParam();
  const std::string complete = "The upgrade of " + path + " is complete";
  int failed = 0;
  int done = 0;
  for (int n = 1; n <= upgrade_calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(upgrade_calls) +
                 " (" + names[n - 1] + ")" + (lasting ? " and every later one" : ""));
    write_bytes(path, old_bytes);
    const int descriptors = open_descriptors();
    auto m = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    tarno_model_test_peer peer(*m);
    std::string text;
    bool not_durable = false;
    faults.arm(SYSCALL_FAULTS_ALL, n, lasting);
    try {
      m->upgrade_model();
    } catch (const vobex_durability_exception& error) {
      not_durable = true;
      text = error.what();
    } catch (const std::exception& error) {
      text = error.what();
    }
    faults.disarm();
    const std::string on_disk = bytes_of(path);
    if (text.empty() || not_durable || text.starts_with(complete)) {
      ++done;
      ASSERT_TRUE(on_disk == upgraded)
          << "the upgrade reported success, the case is not upgraded: " << text;
      if (not_durable) {
        // The case's own entry, not the scratch copy's.
        EXPECT_TRUE(contains(text, "'" + path + "' is written")) << text;
        EXPECT_TRUE(contains(text, "may not survive a power loss")) << text;
      }
    } else {
      ++failed;
      ASSERT_TRUE(on_disk == old_bytes) << "a failed upgrade changed the case: " << text;
      EXPECT_FALSE(contains(text, "written")) << text;
    }
    // Open on the case on disk (its files are opened again by the next use
    // when the disk kept failing), or closed.
    if (peer.initialised()) {
      EXPECT_EQ(m->get_all_components().size(), 3U);
      if (on_disk == old_bytes) {
        ASSERT_NO_THROW(m->upgrade_model()) << "the retry of " << text;
        ASSERT_TRUE(bytes_of(path) == upgraded) << "the retry wrote another case";
      }
    }
    // The backup is the old case whole whenever it is there.
    if (std::filesystem::exists(dir.path() + "pump_old_version.tri")) {
      ASSERT_TRUE(bytes_of(dir.path() + "pump_old_version.tri") == old_bytes);
    }
    m.reset();
    ASSERT_EQ(open_descriptors(), descriptors) << "descriptors left open: " << text;
    // The next open removes what a disk that kept failing did not let go.
    tarno_model reopened(path, TARNO_BIN_DIR);
    EXPECT_EQ(strays(), std::vector<std::string>{});
    EXPECT_EQ(reopened.get_all_components().size(), 3U);
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(done, 0);
}

// The rebuilt case is synced in the scratch directory, then renamed into the
// case's directory, which is synced last. Only that last sync concerns the
// case: a failed sync of the scratch directory does not stop the upgrade, a
// failed sync of the case's directory is reported once the case is upgraded.
TEST_F(UpgradeUnderFailingCalls, OnlyTheSyncOfTheCasesDirectoryMakesTheUpgradeNotDurable) {
  for (const bool of_case : {false, true}) {
    SCOPED_TRACE(of_case ? "the case's directory" : "the scratch directory");
    write_bytes(path, old_bytes);
    tarno_model m(path, TARNO_BIN_DIR);
    faults.arm(SYSCALL_FAULTS_ALL, syncs[syncs.size() - (of_case ? 1 : 2)], false);
    std::string text;
    try {
      m.upgrade_model();
    } catch (const vobex_durability_exception& error) {
      text = error.what();
    }
    faults.disarm();
    EXPECT_TRUE(bytes_of(path) == upgraded);
    EXPECT_EQ(m.get_all_components().size(), 3U);
    if (of_case) {
      EXPECT_EQ(text,
                "The upgrade of " + path + " is complete: file '" + path +
                    "' is written, but syncing the directory '" +
                    dir.path().substr(0, dir.path().size() - 1) +
                    "' failed: Input/output error: the new file may not survive a power loss");
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OnceOrLasting, UpgradeUnderFailingCalls, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Lasting" : "Once";
                         });

}  // namespace
