// The scratch copy of an upgrade beside its case: the next open of the case
// for writing removes the copy of an upgrade that is gone (its process ended
// and nobody holds its lock), never that of a live one. Upgrades of other
// processes are forked children holding a scratch copy of the case.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "model/case_life/upgrade_scratch.h"
#include "tarno_model_test_support.h"

namespace {

// A forked child that runs work, tells the parent it is done and then lives
// until released (or ends at once when asked to).
class child_process {
 public:
  child_process(const std::function<void()>& work, bool stay) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
      std::abort();
    }
    pid_ = fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      work();
      char done = 1;
      if (write(ready[1], &done, 1) != 1) {
        _exit(2);
      }
      if (stay) {
        read(release[0], &done, 1);
      }
      // No destructor runs: what the work left stays as a kill would leave it.
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char done = 0;
    ready_ = read(ready[0], &done, 1) == 1;
    ::close(ready[0]);
    if (!stay) {
      end();
    }
  }
  ~child_process() { end(); }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

  // Releases the child and waits until it has ended.
  void end() {
    if (release_ >= 0) {
      ::close(release_);
      release_ = -1;
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool ready_ = false;
};

// In a child: a scratch copy of the case at path, left as a killed upgrade
// leaves it (the child ends without destructors).
void leave_scratch_copy(const std::string& path) {
  static std::optional<upgrade_scratch> scratch;
  scratch.emplace(path);
  std::filesystem::copy_file(path, scratch->case_path());
}

// The write end of a pipe that a process reads until the end is closed.
struct pipe_end {
  explicit pipe_end(int fd) : fd(fd) {}
  ~pipe_end() { ::close(fd); }
  pipe_end(const pipe_end&) = delete;
  pipe_end& operator=(const pipe_end&) = delete;
  int fd;
};

struct scratch_owner {
  const char* who;
  // Removed by the next open of the case for writing.
  bool removed;
  // Makes the scratch copy; what holds it lets go when the result goes.
  std::function<std::shared_ptr<void>(const std::string& path)> make;
  // Whether it has let go for certain once the result is gone.
  bool ends_with_result = true;
};

void PrintTo(const scratch_owner& row, std::ostream* out) {
  *out << row.who;
}

class UpgradeScratch : public ::testing::TestWithParam<scratch_owner> {
 protected:
  void SetUp() override { path = dir.copy_template("pump.tri"); }

  // The scratch directories beside the case.
  std::vector<std::string> scratches() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".upgrade-") != std::string::npos) {
        names.push_back(name);
      }
    }
    return names;
  }

  void open_for_writing() { tarno_model(path, TARNO_BIN_DIR); }

  temp_case_dir dir;
  std::string path;
};

TEST_P(UpgradeScratch, IsRemovedByTheNextOpenOnlyWhenItsUpgradeIsGone) {
  const scratch_owner& row = GetParam();
  std::shared_ptr<void> owner = row.make(path);
  ASSERT_EQ(scratches().size(), 1U);
  open_for_writing();
  EXPECT_EQ(scratches().empty(), row.removed);
  if (!row.removed && row.ends_with_result) {
    owner.reset();
    open_for_writing();
    EXPECT_TRUE(scratches().empty()) << "kept after its upgrade had ended";
  }
}

std::shared_ptr<void> owned_by_child(const std::string& path, bool stay) {
  auto child = std::make_shared<child_process>([&] { leave_scratch_copy(path); }, stay);
  EXPECT_TRUE(child->ready());
  return child;
}

INSTANTIATE_TEST_SUITE_P(
    Owners, UpgradeScratch,
    ::testing::Values(
        scratch_owner{"an upgrade whose process has ended", true,
                      [](const std::string& path) { return owned_by_child(path, false); }},
        scratch_owner{"an upgrade of a live process", false,
                      [](const std::string& path) { return owned_by_child(path, true); }},
        scratch_owner{
            "a live upgrade of this process", false,
            [](const std::string& path) { return std::make_shared<upgrade_scratch>(path); }},
        // The pid alone: the lock of the ended process lives on in its child.
        scratch_owner{"an ended process whose child still holds the lock", false,
                      [](const std::string& path) -> std::shared_ptr<void> {
                        int hold[2];
                        if (pipe(hold) != 0) {
                          std::abort();
                        }
                        child_process child(
                            [&] {
                              leave_scratch_copy(path);
                              if (fork() == 0) {
                                ::close(hold[1]);
                                char byte = 0;
                                read(hold[0], &byte, 1);
                                _exit(0);
                              }
                            },
                            false);
                        ::close(hold[0]);
                        EXPECT_TRUE(child.ready());
                        return std::make_shared<pipe_end>(hold[1]);
                      },
                      // Its child cannot be waited for.
                      false},
        // The lock alone: a scratch named for a live process, locked by none.
        scratch_owner{"a live process that holds no lock", false,
                      [](const std::string& path) {
                        auto child = std::make_shared<child_process>([] {}, true);
                        std::filesystem::create_directory(
                            std::filesystem::path(path).parent_path() /
                            (upgrade_scratch_prefix("pump.tri") + std::to_string(child->pid()) +
                             "-1"));
                        return child;
                      }}),
    [](const ::testing::TestParamInfo<scratch_owner>& info) {
      std::string name = info.param.who;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// Only the case's own scratch copies go, and only what the scratch holds.
TEST_F(UpgradeScratch, AnOpenKeepsTheScratchCopiesOfOtherCases) {
  const std::string other = dir.copy_template("pump2.tri");
  child_process child([&] { leave_scratch_copy(other); }, false);
  ASSERT_TRUE(child.ready());
  open_for_writing();
  EXPECT_EQ(scratches().size(), 1U);
  tarno_model(other, TARNO_BIN_DIR);
  EXPECT_TRUE(scratches().empty());
}

}  // namespace
