// Which output a run takes as its program's: one written in place within one
// tick of a coarse file system clock, not one put back from before the run,
// and the leftovers of programs killed while writing removed. The file
// system's clock is made coarse by the preloaded system-call shim.
#include <sys/stat.h>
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

}  // namespace
