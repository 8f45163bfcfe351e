// Which output a run takes as its program's: one written in place within one
// tick of a coarse file system clock, not one put back from before the run,
// and the leftovers of programs killed while writing removed; runs killed or
// given up part-way. The file system's clock is made coarse by the preloaded
// system-call shim.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/syscall_faults/syscall_faults_control.h"
#include "file_access/vobex_exception.h"
#include "run_test_support.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

// An hour: far coarser than any real clock, so a run surely falls in one tick.
constexpr long kCoarseTick = 3600;

class run_output_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!faults.loaded()) {
      GTEST_SKIP() << "the system-call shim is not preloaded";
    }
    bin = dir.path() + "bin/";
    fs::create_directory(bin);
    for (const char* file : {"tarnodef.dat", "untitled.tri", "lomar.exe", "unlomar.exe"}) {
      fs::copy_file(std::string(TARNO_BIN_DIR) + file, bin + file);
    }
    case_path = dir.path() + "net.tri";
    output = dir.path() + "net.tro";
  }

  // A pipe between two nodes, saved and run through the steady program: the
  // case is unchanged and its output in place. transient: in transient mode.
  void build_and_run(bool transient) {
    model = std::make_unique<tarno_model>(case_path, bin);
    tarno_component& pipe = model->add_component("Pipe", {50, 0});
    model->connect(pipe, 1, model->add_node("Hydraulic node", {0, 0}));
    model->connect(pipe, 2, model->add_node("Hydraulic node", {100, 0}));
    pipe.get_property("Length").set_scalar(100.0F);
    pipe_name = pipe.get_complete_name_spec();
    if (transient) {
      model->switch_to_transient_mode();
    }
    model->run_steady();
  }

  std::string run_error(bool transient) { return run_test::run_error(*model, transient); }

  void write_program(const std::string& name, const std::string& body) {
    run_test::write_program(bin + name, body);
  }

  void restore_program(const std::string& name) {
    fs::copy_file(std::string(TARNO_BIN_DIR) + name, bin + name,
                  fs::copy_options::overwrite_existing);
  }

  static const char* program_of(bool transient) { return transient ? "unlomar.exe" : "lomar.exe"; }

  // Entries of the case directory but the bin directory, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename() != "bin") {
        names.push_back(entry.path().filename().string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Definitions and template come from the bin directory of the first case of
  // the process: the generated one, never a test's copy that goes with it.
  static void SetUpTestSuite() {
    temp_case_dir first;
    tarno_model(first.path() + "first.tri", TARNO_BIN_DIR);
  }

  syscall_faults::control faults;
  temp_case_dir dir;
  std::string bin;
  std::string case_path;
  std::string output;
  std::string pipe_name;
  std::unique_ptr<tarno_model> model;
};

// The program copies the output it finds and writes the copy back over it:
// the same inode, size and bytes, and on this clock the same times.
TEST_F(run_output_fixture, AnOutputRewrittenInPlaceWithinOneClockTickIsTheRunsOwn) {
  for (bool transient : {false, true}) {
    SCOPED_TRACE(program_of(transient));
    // The whole case lives on the coarse clock: the model notes its case file
    // by the same times that it checks them with.
    faults.time_tick(kCoarseTick);
    build_and_run(transient);
    const std::string before = bytes_of(output);
    write_program(program_of(transient),
                  "cat \"$2\" > \"$2.copy\" && cat \"$2.copy\" > \"$2\" && rm \"$2.copy\"");
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(run_error(transient), "no error") << attempt;
    }
    EXPECT_EQ(bytes_of(output), before);
    EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
    EXPECT_EQ(model->get_time_steps().size(), 1U);
    restore_program(program_of(transient));
    EXPECT_EQ(run_error(transient), "no error");
    model.reset();
    faults.time_tick(0);
    fs::remove(case_path);
    fs::remove(output);
  }
}

// An older output put back, by a copy that keeps its times or by a rename,
// is not this run's; nor is the output left untouched, which keeps its time.
TEST_F(run_output_fixture, AnOlderOutputPutBackOrLeftAloneFailsTheRun) {
  struct row {
    const char* name;
    std::string program;
  };
  const std::vector<row> rows = {
      {"copy keeping times", "cp -p \"$(dirname \"$2\")/old.tro\" \"$2\""},
      {"rename", "cp -p \"$(dirname \"$2\")/old.tro\" \"$2.x\" && mv \"$2.x\" \"$2\""},
      {"nothing", "exit 0"},
  };
  for (bool coarse : {false, true}) {
    for (bool transient : {false, true}) {
      for (const row& r : rows) {
        SCOPED_TRACE(std::string(program_of(transient)) + ", " + r.name +
                     (coarse ? ", coarse clock" : ""));
        faults.time_tick(coarse ? kCoarseTick : 0);
        build_and_run(transient);
        const std::string old = dir.path() + "old.tro";
        fs::copy_file(output, old);
        fs::last_write_time(old, fs::last_write_time(old) - std::chrono::hours(2));
        struct stat kept {};
        ASSERT_EQ(::stat(output.c_str(), &kept), 0);
        const std::string before = bytes_of(output);
        write_program(program_of(transient), r.program);
        EXPECT_EQ(run_error(transient), "Error: " + output + " does not exist");
        EXPECT_EQ(bytes_of(output), before);
        if (std::string(r.name) == "nothing" && !coarse) {
          // Its own time back: the stamp leaves no trace on an untouched file
          // (on the coarse clock that time is the tick the shim reported).
          struct stat now {};
          ASSERT_EQ(::stat(output.c_str(), &now), 0);
          EXPECT_EQ(now.st_ino, kept.st_ino);
          EXPECT_EQ(now.st_mtim.tv_sec, kept.st_mtim.tv_sec);
          EXPECT_EQ(now.st_mtim.tv_nsec, kept.st_mtim.tv_nsec);
        }
        restore_program(program_of(transient));
        EXPECT_EQ(run_error(transient), "no error");
        EXPECT_EQ(model->get_tarno_version(),
                  transient ? "unlomar.exe stand-in 1.0.0" : "lomar.exe stand-in 1.0.0");
        EXPECT_EQ(entries(), (std::vector<std::string>{"net.tri", "net.tro", "old.tro"}));
        model.reset();
        faults.time_tick(0);
        fs::remove(case_path);
        fs::remove(output);
        fs::remove(old);
      }
    }
  }
}

// A program killed while writing: its partial output, the file library's
// temporary of it and a run's clock file of a process that is gone. Those
// of a live process stay.
TEST_F(run_output_fixture, LeftoversOfKilledProgramsGoAtTheNextRunAndOpen) {
  const std::string live = std::to_string(::getpid());
  const std::vector<std::string> kept = {"net.tri", "net.tro", "net.tro." + live + ".part"};
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "open" : "run");
    build_and_run(false);
    write_program("lomar.exe",
                  "d=$(dirname \"$2\")\n"
                  "echo part > \"$2.$$.part\"\n"
                  "echo temporary > \"$d/.net.tro.$$.part.vobex-$$-1\"\n"
                  "echo clock > \"$d/.net.tro.run-$$-7\"\n"
                  "kill -9 $$");
    std::ofstream(output + "." + live + ".part") << "a live program's\n";
    EXPECT_EQ(run_error(false), "Process exit code: -9\n ");
    EXPECT_EQ(entries().size(), 6U);
    restore_program("lomar.exe");
    if (reopen) {
      model.reset();
      model = std::make_unique<tarno_model>(case_path, bin);
    } else {
      EXPECT_EQ(run_error(false), "no error");
    }
    EXPECT_EQ(entries(), kept);
    model.reset();
    fs::remove(case_path);
    fs::remove(output);
    fs::remove(output + "." + live + ".part");
  }
}

// After a save the output is gone: whatever a failed run's program leaves at
// the output path (an older output put back, times kept) is of no saved
// input, and neither reload_output nor a fresh model binds it. The transient
// run keeps the output of the steady run it made first, of the saved input.
TEST_F(run_output_fixture, AFailedRunAfterASaveBindsNothingOfTheOldInput) {
  const std::string no_output =
      "Tarno output file doesn't exist, run steady and/or unsteady computations to create "
      "simulation output";
  for (bool transient : {false, true}) {
    SCOPED_TRACE(program_of(transient));
    build_and_run(transient);
    const std::string old = dir.path() + "old.tro";
    fs::copy_file(output, old);
    fs::last_write_time(old, fs::last_write_time(old) - std::chrono::hours(2));
    write_program(program_of(transient), "cp -p \"$(dirname \"$2\")/old.tro\" \"$2\"");
    model->get_component(pipe_name).get_property("Length").set_scalar(250.0F);
    EXPECT_EQ(run_error(transient), "Error: " + output + " does not exist");
    EXPECT_EQ(fs::exists(output), transient);
    for (bool fresh : {false, true}) {
      SCOPED_TRACE(fresh ? "a fresh model" : "the model of the run");
      if (fresh) {
        model.reset();
        model = std::make_unique<tarno_model>(case_path, bin);
        EXPECT_EQ(model->get_component(pipe_name).get_property("Length").get_scalar_float(),
                  250.0F);
      }
      if (transient) {
        EXPECT_NE(bytes_of(output), bytes_of(old));
        model->reload_output();
        EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
        continue;
      }
      try {
        model->reload_output();
        ADD_FAILURE() << "results of the old input were bound";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), no_output);
      }
    }
    restore_program(program_of(transient));
    EXPECT_EQ(run_error(transient), "no error");
    model.reset();
    for (const std::string& path : {case_path, output, old}) {
      fs::remove(path);
    }
  }
}

// A run killed while its program runs (the program kills the model's
// process) leaves the output it found with its inode and times, also behind
// a link and on a clock coarse enough that the output's time is the run's
// own tick; the next open of the case puts it back at the output path.
TEST_F(run_output_fixture, ARunKilledPartWayLeavesTheOutputsTimesAsTheyWere) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "output behind a link" : "output file");
    build_and_run(false);
    model.reset();
    const std::string target = linked ? dir.path() + "elsewhere.tro" : output;
    if (linked) {
      fs::rename(output, target);
      fs::create_symlink("elsewhere.tro", output);
    }
    struct stat kept {};
    ASSERT_EQ(::stat(output.c_str(), &kept), 0);
    const std::string before = bytes_of(output);
    write_program("lomar.exe", "kill -9 $PPID\nsleep 2");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      faults.time_tick(kCoarseTick);
      try {
        tarno_model(case_path, bin).run_steady();
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    // The file the output was, wherever the killed run left it.
    bool found = false;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      struct stat now {};
      if (::stat(entry.path().c_str(), &now) == 0 && now.st_ino == kept.st_ino) {
        found = true;
        EXPECT_EQ(now.st_mtim.tv_sec, kept.st_mtim.tv_sec) << entry.path();
        EXPECT_EQ(now.st_mtim.tv_nsec, kept.st_mtim.tv_nsec) << entry.path();
      }
    }
    EXPECT_TRUE(found) << "the output is gone";
    restore_program("lomar.exe");
    model = std::make_unique<tarno_model>(case_path, bin);
    EXPECT_EQ(fs::is_symlink(output), linked);
    struct stat back {};
    ASSERT_EQ(::stat(output.c_str(), &back), 0);
    EXPECT_EQ(back.st_ino, kept.st_ino);
    EXPECT_EQ(back.st_mtim.tv_sec, kept.st_mtim.tv_sec);
    EXPECT_EQ(back.st_mtim.tv_nsec, kept.st_mtim.tv_nsec);
    EXPECT_EQ(bytes_of(output), before);
    std::vector<std::string> expected = {"net.tri", "net.tro"};
    if (linked) {
      expected.insert(expected.begin(), "elsewhere.tro");
    }
    EXPECT_EQ(entries(), expected);
    model->reload_output();
    EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
    EXPECT_EQ(run_error(false), "no error");
    model.reset();
    for (const std::string& path : {case_path, output, target}) {
      fs::remove(path);
    }
  }
}

// A program whose run was given up (its process terminated, as a process
// pool terminates a sweep worker) ends with that process: it never puts its
// output over the one of a later run.
TEST_F(run_output_fixture, AProgramEndsWithTheProcessThatStartedIt) {
  build_and_run(false);
  model.reset();
  const std::string pid_file = dir.path() + "program.pid";
  const std::string go = dir.path() + "go";
  const std::string stale = dir.path() + "stale.tro";
  fs::copy_file(output, stale);
  write_program("lomar.exe", "echo $$ > \"" + pid_file + ".x\" && mv \"" + pid_file + ".x\" \"" +
                                 pid_file + "\"\nwhile [ ! -e \"" + go +
                                 "\" ]; do sleep 0.05; done\nmv \"" + stale + "\" \"$2\"");
  const pid_t worker = fork();
  ASSERT_GE(worker, 0);
  if (worker == 0) {
    try {
      tarno_model(case_path, bin).run_steady();
    } catch (...) {
    }
    _exit(0);
  }
  pid_t program = 0;
  for (int wait = 0; wait < 2000 && program == 0; ++wait) {
    std::ifstream(pid_file) >> program;
    if (program == 0) {
      ::usleep(10000);
    }
  }
  ASSERT_NE(program, 0) << "the program did not start";
  ASSERT_EQ(::kill(worker, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(worker, &status, 0), worker);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  bool gone = false;
  for (int wait = 0; wait < 1000 && !gone; ++wait) {
    gone = run_test::has_ended(program);
    if (!gone) {
      ::usleep(10000);
    }
  }
  EXPECT_TRUE(gone) << "the program outlived its run";
  // The variant again, with another length; the program of the run given up
  // would replace this run's output once it goes on.
  restore_program("lomar.exe");
  model = std::make_unique<tarno_model>(case_path, bin);
  model->get_component(pipe_name).get_property("Length").set_scalar(300.0F);
  model->run_steady();
  const std::string fresh = bytes_of(output);
  std::ofstream(go) << "go\n";
  for (int wait = 0; wait < 1000 && !run_test::has_ended(program); ++wait) {
    ::usleep(10000);
  }
  EXPECT_EQ(bytes_of(output), fresh) << "the run given up replaced the output";
  model.reset();
  model = std::make_unique<tarno_model>(case_path, bin);
  model->reload_output();
  EXPECT_EQ(bytes_of(output), fresh);
}

// Every call of a run over an unchanged case that sets its output aside, puts
// it back or drops it fails in turn, once and from it on. Whatever fails, an
// output of the case stands at the output path once the case is opened again
// (the one from before the run, or the run's own: the same bytes), nothing the
// run made is left beside it, and the run made again succeeds.
TEST_F(run_output_fixture, EveryFailedCallOfARunLeavesAnOutputOfTheCase) {
  constexpr int mask = SYSCALL_FAULTS_OPEN | SYSCALL_FAULTS_WRITE | SYSCALL_FAULTS_SYNC |
                       SYSCALL_FAULTS_RENAME | SYSCALL_FAULTS_UNLINK | SYSCALL_FAULTS_CHMOD;
  build_and_run(false);
  const std::string before = bytes_of(output);
  faults.count(mask);
  ASSERT_EQ(run_error(false), "no error");
  const int calls = faults.counted();
  faults.disarm();
  ASSERT_GT(calls, 10);
  for (bool lasting : {false, true}) {
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + (lasting ? " and on" : ""));
      faults.arm(mask, n, lasting);
      const std::string error = run_error(false);
      const std::string failed = faults.call_name(n);
      faults.disarm();
      SCOPED_TRACE(failed + ": " + error);
      model.reset();
      model = std::make_unique<tarno_model>(case_path, bin);
      EXPECT_TRUE(bytes_of(output) == before);
      EXPECT_EQ(entries(), (std::vector<std::string>{"net.tri", "net.tro"}));
      EXPECT_EQ(run_error(false), "no error");
      EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
    }
  }
}

// A save whose removal of the output fails (the system call, once and from it
// on) is refused before it writes the case: the output still belongs to the
// case on disk and stays readable. Once the removal works the same save goes
// through and leaves no output, also for a fresh model.
TEST_F(run_output_fixture, ASaveThatCannotRemoveTheOutputWritesNothing) {
  for (bool lasting : {false, true}) {
    SCOPED_TRACE(lasting ? "lasting" : "once");
    build_and_run(false);
    const std::string input = bytes_of(case_path);
    const std::string results = bytes_of(output);
    model->get_component(pipe_name).get_property("Length").set_scalar(250.0F);
    faults.arm(SYSCALL_FAULTS_UNLINK, 1, lasting, EIO);
    for (int attempt = 0; attempt < (lasting ? 2 : 1); ++attempt) {
      try {
        model->save_model_input();
        ADD_FAILURE() << "the save went through over the output";
      } catch (const vobex_exception& error) {
        EXPECT_TRUE(
            std::string(error.what())
                .starts_with("Error: " + output + " cannot be removed (Input/output error)"))
            << error.what();
      }
    }
    faults.disarm();
    EXPECT_TRUE(bytes_of(case_path) == input);
    EXPECT_TRUE(bytes_of(output) == results);
    EXPECT_TRUE(model->is_modified());
    model->reload_output();
    model->save_model_input();
    EXPECT_FALSE(fs::exists(output));
    model.reset();
    model = std::make_unique<tarno_model>(case_path, bin);
    EXPECT_EQ(model->get_component(pipe_name).get_property("Length").get_scalar_float(), 250.0F);
    EXPECT_THROW(model->reload_output(), std::runtime_error);
    model.reset();
    fs::remove(case_path);
  }
}

}  // namespace
