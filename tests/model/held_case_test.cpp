// Which file a model holds, told by content: another version written into the
// case in place within one tick of a whole-second clock is another writer's,
// a touch or a copy of the same bytes is not; a file the model could not note
// refuses the next reclaim; a run takes only its program's writes; a closed
// model holds no descriptor. Coarse clocks and failing calls come from the
// preloaded system-call shim; other writers are other models of this process
// and other processes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/syscall_faults/syscall_faults_control.h"
#include "model/case_file_io.h"
#include "run_test_support.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string replaced = "was replaced on disk since it was read";
const std::string untold = "reload_input or initialize reads the case again";
// Far coarser than any real clock: a whole test falls in one tick.
constexpr long coarse_tick = 3600;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int open_descriptors() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = readdir(fds)) {
    count += entry->d_name[0] != '.';
  }
  closedir(fds);
  return count;
}

// The comment of pipe P 1 as the file holds it, read apart from any model.
std::string stored_pipe_comment(const std::string& path, const std::string& key) {
  vobex_file file(path);
  file.open('r');
  const int cells = case_io::cell_count(file, "H_COMPONENTS");
  const std::vector<std::string> keys =
      case_io::read_texts(file, "H_COMPONENTS", "H_comp_key", cells);
  const std::vector<std::string> comments =
      case_io::read_texts(file, "H_COMPONENTS", "Comment", cells);
  file.close();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) {
      return comments[i];
    }
  }
  return "no such pipe";
}

// Another process writes the comment of the pipe keyed key through the file
// library (which renames a new file over the path).
void other_process_sets_comment(const std::string& path, const std::string& key,
                                const std::string& comment) {
  const pid_t child = fork();
  if (child == 0) {
    int code = 1;
    try {
      vobex_file file(path);
      file.open('u');
      const int cells = case_io::cell_count(file, "H_COMPONENTS");
      const std::vector<std::string> keys =
          case_io::read_texts(file, "H_COMPONENTS", "H_comp_key", cells);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
          case_io::write_text(file, "H_COMPONENTS", "Comment", static_cast<int>(i) + 1, comment);
          code = 0;
        }
      }
      file.close();
    } catch (...) {
      code = 2;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

void run_shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class held_case_fixture : public ::testing::Test {
 protected:
  // Definitions and template come from the bin directory of the first case of
  // the process: the generated one, never a test's copy that goes with it.
  static void SetUpTestSuite() {
    temp_case_dir first;
    tarno_model(first.path() + "first.tri", TARNO_BIN_DIR);
  }

  void SetUp() override {
    bin = dir.path() + "bin/";
    fs::create_directory(bin);
    for (const char* file : {"tarnodef.dat", "untitled.tri", "lomar.exe", "unlomar.exe"}) {
      fs::copy_file(std::string(TARNO_BIN_DIR) + file, bin + file);
    }
  }

  // A pipe between two nodes with comment "first", saved.
  std::unique_ptr<tarno_model> pipe_case(const std::string& at) {
    auto made = std::make_unique<tarno_model>(at, bin);
    tarno_component& pipe = made->add_component("Pipe", {50, 0}, "1");
    made->connect(pipe, 1, made->add_node("Hydraulic node", {0, 0}));
    made->connect(pipe, 2, made->add_node("Hydraulic node", {100, 0}));
    pipe.get_property("Length").set_scalar(200.0F);
    pipe.get_property("Inner diameter").set_scalar(0.5F);
    pipe.set_comment("first");
    made->save_model_input();
    pipe_key = pipe.get_key_as_string();
    return made;
  }

  // Another version of the case of the same size: a copy whose pipe another
  // model commented, saved.
  std::string other_version(const std::string& comment) {
    const std::string other = dir.path() + "other.tri";
    fs::copy_file(path, other, fs::copy_options::overwrite_existing);
    tarno_model writer(other, bin);
    writer.get_component("P 1").set_comment(comment);
    writer.save_model_input();
    writer.close();
    EXPECT_EQ(fs::file_size(other), fs::file_size(path));
    return other;
  }

  std::string stored_comment() { return stored_pipe_comment(path, pipe_key); }

  syscall_faults::control faults;
  temp_case_dir dir;
  std::string bin;
  std::string path = dir.path() + "net.tri";
  std::string pipe_key;
};

// A tool writes another version into the case file in place (cp, rsync
// --inplace, a restore): same device, inode and size, and on a whole-second
// clock the same time. The save wrote this model's pipe over the other's
// with no error; now it is refused, open or closed, and on every retry.
TEST_F(held_case_fixture, AnotherVersionWrittenInPlaceWithinOneTickIsRefused) {
  if (!faults.loaded()) {
    GTEST_SKIP() << "the system-call shim is not preloaded";
  }
  faults.time_tick(coarse_tick);
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    std::unique_ptr<tarno_model> a = pipe_case(path);
    const std::string other = other_version("by other");
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    if (closed) {
      a->close();
    }
    run_shell("cp '" + other + "' '" + path + "'");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    a->get_component("P 1").set_comment("by A");
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string error = failure_of([&] { a->save_model_input(); });
      EXPECT_TRUE(contains(error, replaced)) << attempt << ": " << error;
      // Compared as bytes: this process's file library still holds the image
      // that the model read of the same inode.
      EXPECT_EQ(bytes_of(path), bytes_of(other)) << attempt;
    }
    a.reset();
    tarno_model reopened(path, bin);
    EXPECT_EQ(reopened.get_component("P 1").get_comment(), "by other");
    reopened.close();
    fs::remove(path);
  }
}

// A touch, a chmod, a copy of the same bytes in place or renamed over the
// case: the same content, so the save goes through, open or closed.
TEST_F(held_case_fixture, ATouchOrACopyOfTheSameBytesIsNoOtherWriter) {
  const std::string copy = dir.path() + "copy.tri.bak";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"touch", "touch -d '+1 hour' '" + path + "'"},
      {"chmod", "chmod 0640 '" + path + "'"},
      {"copy in place", "cp '" + path + "' '" + copy + "' && cp '" + copy + "' '" + path + "'"},
      {"copy renamed over",
       "cp -p '" + path + "' '" + copy + "' && mv '" + copy + "' '" + path + "'"},
  };
  for (const auto& [label, command] : rows) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE(label + (closed ? " closed" : " open"));
      std::unique_ptr<tarno_model> a = pipe_case(path);
      if (closed) {
        a->close();
      }
      run_shell(command);
      a->get_component("P 1").set_comment("by A");
      EXPECT_EQ(failure_of([&] { a->save_model_input(); }), "no error");
      a->get_component("P 1").set_comment("by A again");
      EXPECT_EQ(failure_of([&] { a->save_model_input(); }), "no error");
      a.reset();
      tarno_model reopened(path, bin);
      EXPECT_EQ(reopened.get_component("P 1").get_comment(), "by A again");
      reopened.close();
      fs::remove(path);
    }
  }
}

// The note of the saved file fails at one of its calls: the save may report
// success, but the next save must not pass over another writer's file (it
// renamed the model's pipe comment over the other's), in another process or
// in another model of this one. Read again, the model saves as usual.
TEST_F(held_case_fixture, AFileThatCouldNotBeNotedRefusesTheNextReclaim) {
  if (!faults.loaded()) {
    GTEST_SKIP() << "the system-call shim is not preloaded";
  }
  struct kind {
    const char* name;
    int mask;
  };
  const kind kinds[] = {{"open", SYSCALL_FAULTS_OPEN},
                        {"stat", SYSCALL_FAULTS_STAT},
                        {"read", SYSCALL_FAULTS_READ},
                        {"close", SYSCALL_FAULTS_CLOSE}};
  for (const kind& calls : kinds) {
    // The calls of this kind in a save, the note at its end included.
    std::unique_ptr<tarno_model> counted = pipe_case(path);
    counted->get_component("P 1").set_comment("counted");
    faults.count(calls.mask);
    counted->save_model_input();
    const int total = faults.counted();
    faults.disarm();
    counted.reset();
    fs::remove(path);
    ASSERT_GT(total, 0) << calls.name;
    for (bool lasting : {false, true}) {
      for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(std::string(calls.name) + (lasting ? " lasting from " : " once at ") +
                     std::to_string(n));
        const bool other_process = n % 2 == 0;
        std::unique_ptr<tarno_model> a = pipe_case(path);
        a->get_component("P 1").set_comment("by A");
        faults.arm(calls.mask, n, lasting);
        const std::string saved = failure_of([&] { a->save_model_input(); });
        faults.disarm();
        failure_of([&] { a->close(); });
        if (other_process) {
          other_process_sets_comment(path, pipe_key, "by other");
        } else {
          tarno_model other(path, bin);
          other.get_component("P 1").set_comment("by other");
          other.save_model_input();
        }
        a->get_component("P 1").set_comment("by A later");
        const std::string error = failure_of([&] { a->save_model_input(); });
        EXPECT_TRUE(contains(error, replaced) || contains(error, untold))
            << "first save: " << saved << "; then: " << error;
        EXPECT_EQ(stored_comment(), "by other");
        a->reload_input();
        a->get_component("P 1").set_comment("by A after reading");
        EXPECT_EQ(failure_of([&] { a->save_model_input(); }), "no error");
        EXPECT_EQ(stored_comment(), "by A after reading");
        a.reset();
        fs::remove(path);
      }
    }
  }
}

// The reclaim's own look fails at one of its first calls, once or lasting:
// the save never lets another writer's file pass, a lasting failure refuses
// it, and a retry once the calls work again tells the model's own file from
// another's.
TEST_F(held_case_fixture, AReclaimWhoseLookFailsFailsClosedAndARetryTellsAgain) {
  if (!faults.loaded()) {
    GTEST_SKIP() << "the system-call shim is not preloaded";
  }
  for (int mask :
       {SYSCALL_FAULTS_OPEN, SYSCALL_FAULTS_STAT, SYSCALL_FAULTS_READ, SYSCALL_FAULTS_CLOSE}) {
    for (bool another_writer : {false, true}) {
      for (bool lasting : {false, true}) {
        for (int n = 1; n <= 4; ++n) {
          SCOPED_TRACE(std::to_string(mask) + (another_writer ? " other" : " own") +
                       (lasting ? " lasting from " : " once at ") + std::to_string(n));
          std::unique_ptr<tarno_model> a = pipe_case(path);
          a->close();
          if (another_writer) {
            other_process_sets_comment(path, pipe_key, "by other");
          }
          a->get_component("P 1").set_comment("by A");
          faults.arm(mask, n, lasting);
          const std::string error = failure_of([&] { a->save_model_input(); });
          faults.disarm();
          // A failing close of what was only read loses nothing.
          if (another_writer || (lasting && mask != SYSCALL_FAULTS_CLOSE)) {
            EXPECT_NE(error, "no error");
          }
          EXPECT_EQ(stored_comment(), another_writer        ? "by other"
                                      : error == "no error" ? "by A"
                                                            : "first")
              << error;
          std::string retry = failure_of([&] { a->save_model_input(); });
          if (another_writer) {
            EXPECT_TRUE(contains(retry, replaced)) << retry;
            EXPECT_EQ(stored_comment(), "by other");
          } else {
            if (contains(retry, untold)) {
              a->reload_input();
              a->get_component("P 1").set_comment("by A");
              retry = failure_of([&] { a->save_model_input(); });
            }
            EXPECT_EQ(retry, "no error");
            EXPECT_EQ(stored_comment(), "by A");
          }
          a.reset();
          fs::remove(path);
        }
      }
    }
  }
}

// Another writer saves during the run (a real run lasts minutes): its
// network's results were bound to this model's items and the next save went
// through. Now the run is refused, the other's file stands, and so does every
// later save; the output computed from it is not left as the case's.
TEST_F(held_case_fixture, AnotherWritersSaveDuringARunRefusesTheRunsResults) {
  std::unique_ptr<tarno_model> a = pipe_case(path);
  const std::string other = dir.path() + "other.tri";
  fs::copy_file(path, other);
  {
    tarno_model writer(other, bin);
    writer.get_component("P 1").get_property("Length").set_scalar(999.0F);
    tarno_component& b = writer.add_component("Pipe", {50, 50}, "B");
    b.get_property("Length").set_scalar(10.0F);
    writer.save_model_input();
  }
  fs::rename(bin + "lomar.exe", bin + "real-lomar.exe");
  // Another writer's save lands while the real program runs.
  run_test::write_program(bin + "lomar.exe", "cp '" + other +
                                                 "' \"$1.new\" && mv \"$1.new\" \"$1\" && exec '" +
                                                 bin + "real-lomar.exe' \"$@\"");
  a->get_component("P 1").set_comment("by A");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string error = failure_of([&] { a->run_steady(); });
    EXPECT_TRUE(contains(error, replaced)) << attempt << ": " << error;
    EXPECT_FALSE(fs::exists(dir.path() + "net.tro")) << attempt;
  }
  EXPECT_TRUE(contains(failure_of([&] { a->save_model_input(); }), replaced));
  EXPECT_TRUE(contains(failure_of([&] { a->reload_output(); }), "doesn't exist"));
  a.reset();
  tarno_model reopened(path, bin);
  EXPECT_TRUE(reopened.component_exists("P B"));
  EXPECT_EQ(reopened.get_component("P 1").get_property("Length").get_scalar_float(), 999.0F);
  EXPECT_EQ(reopened.get_component("P 1").get_comment(), "first");
}

// The program's own write of the case (its status) is the model's, on a
// whole-second clock too: runs, saves and transient runs go on.
TEST_F(held_case_fixture, TheProgramsOwnWritesAreTheModels) {
  if (faults.loaded()) {
    faults.time_tick(coarse_tick);
  }
  std::unique_ptr<tarno_model> a = pipe_case(path);
  a->switch_to_transient_mode();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    a->get_component("P 1").set_comment("round " + std::to_string(round));
    EXPECT_EQ(run_test::run_error(*a, true), "no error");
    EXPECT_EQ(run_test::run_error(*a, false), "no error");
    a->close();
    EXPECT_EQ(run_test::run_error(*a, true), "no error");
    EXPECT_EQ(failure_of([&] { a->save_model_input(); }), "no error");
  }
  EXPECT_EQ(stored_comment(), "round 1");
}

// A closed model holds no descriptor of its case (a script that kept a
// thousand closed models ran out of them), and still tells another writer's
// file from its own, even when a later file may take the old one's inode.
TEST_F(held_case_fixture, AClosedModelHoldsNoDescriptorAndStillTellsItsFile) {
  std::vector<std::unique_ptr<tarno_model>> kept;
  const int before = open_descriptors();
  for (int i = 0; i < 20; ++i) {
    kept.push_back(pipe_case(dir.path() + "case" + std::to_string(i) + ".tri"));
    kept.back()->close();
  }
  EXPECT_EQ(open_descriptors(), before);
  const std::string first = dir.path() + "case0.tri";
  other_process_sets_comment(first, pipe_key, "by other");
  // Old inodes free for reuse: the comment moves through several files.
  for (int i = 0; i < 3; ++i) {
    other_process_sets_comment(first, pipe_key, "by other " + std::to_string(i));
  }
  kept[0]->get_component("P 1").set_comment("by A");
  EXPECT_TRUE(contains(failure_of([&] { kept[0]->save_model_input(); }), replaced));
  EXPECT_EQ(stored_pipe_comment(first, pipe_key), "by other 2");
  kept[1]->get_component("P 1").set_comment("by A");
  EXPECT_EQ(failure_of([&] { kept[1]->save_model_input(); }), "no error");
  kept[1]->close();
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
