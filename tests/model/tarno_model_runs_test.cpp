// Steady and transient runs through the stand-in programs of the bin
// directory: outcomes, saving first, messages across runs, arguments, and the
// programs alone.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_access/vobex_exception.h"
#include "run_test_support.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

// A bin directory of its own: the generated definitions, template and both
// programs, so a test may replace a program.
class run_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = dir.path() + "bin/";
    fs::create_directory(bin);
    for (const char* file : {"tarnodef.dat", "untitled.tri", "lomar.exe", "unlomar.exe"}) {
      fs::copy_file(std::string(TARNO_BIN_DIR) + file, bin + file);
    }
    case_path = dir.path() + "net.tri";
  }

  // Two nodes, a pipe between them and a valve after it; saved.
  tarno_model& build() {
    model = std::make_unique<tarno_model>(case_path, bin);
    tarno_node& a = model->add_node("Hydraulic node", {0, 0});
    tarno_node& b = model->add_node("Hydraulic node", {100, 0});
    tarno_node& c = model->add_node("Hydraulic node", {200, 0});
    tarno_component& pipe = model->add_component("Pipe", {50, 0});
    model->connect(pipe, 1, a);
    model->connect(pipe, 2, b);
    pipe.get_property("Length").set_scalar(100.0F);
    pipe.get_property("Inner diameter").set_scalar(0.5F);
    tarno_component& valve = model->add_component("Check valve", {150, 0});
    model->connect(valve, 1, b);
    model->connect(valve, 2, c);
    pipe_name = pipe.get_complete_name_spec();
    valve_name = valve.get_complete_name_spec();
    model->save_model_input();
    return *model;
  }

  tarno_component& pipe() { return model->get_component(pipe_name); }
  // A test switch of the stand-in programs, on the pipe.
  void ask(const std::string& keyword) { pipe().add_keyword(keyword); }

  std::string run_error(bool transient) { return run_test::run_error(*model, transient); }

  void write_program(const std::string& name, const std::string& body) {
    run_test::write_program(bin + name, body);
  }

  int status_unsteady() {
    tarno_model_test_peer peer(*model);
    vobex_file& input = peer.input_file();
    std::vector<int> status(1, 0);
    input.get_int_element("STATUS", "Status_unsteady", 1, 1, 1, status);
    return status[0];
  }

  // Definitions and template come from the bin directory of the first case of
  // the process: the generated one, never a test's copy that goes with it.
  static void SetUpTestSuite() {
    temp_case_dir first;
    tarno_model(first.path() + "first.tri", TARNO_BIN_DIR);
  }

  temp_case_dir dir;
  std::string pipe_name;
  std::string valve_name;
  std::string bin;
  std::string case_path;
  std::unique_ptr<tarno_model> model;
};

TEST_F(run_fixture, SteadyRunBindsResultsAndSetsTheUnsteadyStatus) {
  build();
  EXPECT_EQ(status_unsteady(), 0);
  model->run_steady();
  tarno_model_test_peer peer(*model);
  EXPECT_TRUE(peer.input_file().is_open());
  EXPECT_TRUE(peer.output_file().is_open());
  EXPECT_EQ(model->get_time_steps(), std::vector<float>{0.0F});
  EXPECT_EQ(status_unsteady(), 1);
  EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
  // Every element point of the pipe's head has its own value.
  std::vector<float> heads;
  int points = pipe().get_num_elements() + 1;
  for (int k = 0; k < points; ++k) {
    heads.push_back(pipe().get_property("Head").get_series(k).at(0));
  }
  for (int k = 1; k < points; ++k) {
    EXPECT_NEAR(heads[k] - heads[k - 1], 0.1F, 1e-4) << k;
  }
}

TEST_F(run_fixture, TransientRunWritesEveryOutputTime) {
  build();
  model->switch_to_transient_mode();
  model->run_unsteady();
  std::vector<float> times = model->get_time_steps();
  ASSERT_GT(times.size(), 2U);
  EXPECT_EQ(model->get_tarno_version(), "unlomar.exe stand-in 1.0.0");
  std::vector<float> series = pipe().get_property("Head").get_series(0);
  ASSERT_EQ(series.size(), times.size());
  EXPECT_GT(series.back(), series.front());
  EXPECT_FLOAT_EQ(pipe().get_property("Head").get_extr_max(0), series.back());
}

TEST_F(run_fixture, FailedRunsLeaveBothFilesClosedAndTheCorrectedCaseRuns) {
  build();
  struct row {
    std::string keyword;
    std::string error;
  };
  std::vector<row> rows = {
      {"lomar:exit=3", "Process exit code: 3\n "},
      {"lomar:signal=9", "Process exit code: -9\n "},
      {"lomar:no-output", "Error: " + dir.path() + "net.tro does not exist"},
  };
  for (const row& r : rows) {
    ask(r.keyword);
    EXPECT_EQ(run_error(false), r.error) << r.keyword;
    tarno_model_test_peer peer(*model);
    EXPECT_FALSE(peer.output_file().is_open()) << r.keyword;
    // The program left the input as it was; only "no output" reopens it.
    EXPECT_EQ(peer.input_file().is_open(), r.keyword == "lomar:no-output") << r.keyword;
    pipe().clear_keywords();
    EXPECT_EQ(run_error(false), "no error") << r.keyword;
    EXPECT_EQ(run_error(false), "no error") << r.keyword;
  }
}

// A program that ends with 0 but writes nothing leaves the previous output in
// place: the run must not report that file as its own.
TEST_F(run_fixture, ARunSucceedsOnlyOverAnOutputItsOwnProgramWrote) {
  struct row {
    bool transient;
    std::string program;  // the one that writes nothing
    std::string version;  // of the mended run
  };
  const std::vector<row> rows = {
      {false, "lomar.exe", "lomar.exe stand-in 1.0.0"},
      {true, "unlomar.exe", "unlomar.exe stand-in 1.0.0"},
  };
  const std::string output = dir.path() + "net.tro";
  const std::string missing = "Error: " + output + " does not exist";
  for (const row& r : rows) {
    SCOPED_TRACE(r.program);
    build();
    if (r.transient) {
      model->switch_to_transient_mode();
    }
    model->run_steady();
    const std::string steady_output = bytes_of(output);
    write_program(r.program, "exit 0");
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(run_error(r.transient), missing) << attempt;
      tarno_model_test_peer peer(*model);
      EXPECT_TRUE(peer.input_file().is_open()) << attempt;
      EXPECT_FALSE(peer.output_file().is_open()) << attempt;
      // What the last good run left stays as it was.
      EXPECT_EQ(bytes_of(output), steady_output) << attempt;
    }
    fs::copy_file(std::string(TARNO_BIN_DIR) + r.program, bin + r.program,
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(run_error(r.transient), "no error");
    EXPECT_EQ(model->get_tarno_version(), r.version);
    const std::size_t times = model->get_time_steps().size();
    EXPECT_EQ(times > 1, r.transient);
    // The output is the mended run's in a fresh model too.
    model.reset();
    model = std::make_unique<tarno_model>(case_path, bin);
    EXPECT_EQ(model->get_tarno_version(), r.version);
    model->reload_output();
    EXPECT_EQ(model->get_time_steps().size(), times);
    model.reset();
    fs::remove(case_path);
    fs::remove(output);
  }
}

// The transient program's own switch: the steady run before it wrote an
// output, the transient one none.
TEST_F(run_fixture, ATransientRunWithoutOutputIsAFailureAndTheCorrectedCaseRuns) {
  build();
  model->switch_to_transient_mode();
  ask("unlomar:no-output");
  const std::string output = dir.path() + "net.tro";
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(run_error(true), "Error: " + output + " does not exist") << attempt;
    vobex_file left(output);
    left.open('r');
    std::vector<std::string> version(1);
    left.get_string_element("TARNO", "  ", 1, 1, 1, 0, version);
    left.close();
    EXPECT_EQ(version[0], "lomar.exe stand-in 1.0.0") << attempt;
  }
  pipe().clear_keywords();
  EXPECT_EQ(run_error(true), "no error");
  EXPECT_EQ(model->get_tarno_version(), "unlomar.exe stand-in 1.0.0");
  EXPECT_GT(model->get_time_steps().size(), 1U);
}

TEST_F(run_fixture, ProgramFailuresBeforeTheStart) {
  build();
  fs::remove(bin + "lomar.exe");
  EXPECT_EQ(run_error(false),
            "CreateProcess failed: 2 = No such file or directory\npath=" + bin + "lomar.exe");
  fs::copy_file(std::string(TARNO_BIN_DIR) + "lomar.exe", bin + "lomar.exe");
  EXPECT_EQ(run_error(false), "no error");
}

TEST_F(run_fixture, RunsAreTextExceptions) {
  build();
  ask("lomar:exit=3");
  EXPECT_THROW(model->run_steady(), tarno_text_exception);
}

TEST_F(run_fixture, TransientRunNeedsTransientModeAndNoSteadyErrors) {
  build();
  std::string before = bytes_of(case_path);
  EXPECT_EQ(run_error(true), "Model is not set to transient mode");
  EXPECT_EQ(bytes_of(case_path), before);
  model->switch_to_transient_mode();
  for (const char* type : {"E", "T"}) {
    ask(std::string("lomar:message=") + type);
    EXPECT_EQ(run_error(true), "Unsteady not started there are steady errors") << type;
    pipe().clear_keywords();
    EXPECT_EQ(run_error(true), "no error") << type;
  }
  // A warning does not block.
  ask("lomar:message=W");
  EXPECT_EQ(run_error(true), "no error");
  EXPECT_EQ(pipe().get_message_type(), std::vector<char>{'W'});
}

// A time step that is not positive and finite is refused, naming it, before
// anything is saved or run; mended, the same model runs.
TEST_F(run_fixture, TransientRunRefusesATimeStepThatIsNotPositiveAndFinite) {
  build();
  model->switch_to_transient_mode();
  model->save_model_input();
  const std::string before = bytes_of(case_path);
  tarno_property& time_step = model->get_property("Time step");
  for (const float bad : {0.0F, -0.5F, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    time_step.set_scalar(bad);
    const std::string error = run_error(true);
    EXPECT_EQ(error.rfind("Time step must be positive and finite: ", 0), 0U) << error;
    EXPECT_EQ(bytes_of(case_path), before);
    EXPECT_FALSE(fs::exists(dir.path() + "net.tro"));
  }
  time_step.set_scalar(0.02F);
  EXPECT_EQ(run_error(true), "no error");
  EXPECT_GT(model->get_time_steps().size(), 1U);
  // Through a reopen in a fresh model: the refused value was never stored.
  model.reset();
  model = std::make_unique<tarno_model>(case_path, bin);
  EXPECT_EQ(model->get_property("Time step").get_scalar_float(), 0.02F);
}

TEST_F(run_fixture, MessagesOfEachRunReplaceTheLastOnes) {
  build();
  ask("lomar:message=E");
  model->run_steady();
  EXPECT_EQ(pipe().get_message_type(), std::vector<char>{'E'});
  pipe().clear_keywords();
  model->run_steady();
  EXPECT_TRUE(pipe().get_messages().empty());
  model->get_component(valve_name).add_keyword("lomar:message=T");
  model->run_steady();
  EXPECT_TRUE(pipe().get_messages().empty());
  EXPECT_EQ(model->get_component(valve_name).get_message_type(), std::vector<char>{'T'});
  // The reopen reads them back with the results and changes nothing.
  model->close();
  tarno_model reopened(case_path, bin);
  EXPECT_EQ(reopened.get_component(valve_name).get_message_type(), std::vector<char>{'T'});
  EXPECT_FALSE(reopened.is_modified());
  EXPECT_FALSE(reopened.get_component(valve_name).is_modified());
  EXPECT_FALSE(reopened.get_component(pipe_name).is_modified());
}

TEST_F(run_fixture, TransientRunKeepsTheSteadyMessages) {
  build();
  model->switch_to_transient_mode();
  ask("lomar:message=W");
  ask("unlomar:message=E");
  model->run_unsteady();
  std::vector<char> types = pipe().get_message_type();
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<char>{'E', 'W'}));
}

TEST_F(run_fixture, SavesFirstOnlyWhenTheCaseChanged) {
  build();
  model->run_steady();
  ASSERT_FALSE(model->is_modified());
  // The program sees the input as the run found it on disk.
  write_program("lomar.exe", "cp \"$1\" " + dir.path() + "seen.tri; exec " +
                                 std::string(TARNO_BIN_DIR) + "lomar.exe \"$@\"");
  std::string before = bytes_of(case_path);
  model->run_steady();
  EXPECT_EQ(bytes_of(dir.path() + "seen.tri"), before);
  pipe().get_property("Length").set_scalar(200.0F);
  model->run_steady();
  tarno_model seen(dir.path() + "seen.tri", bin);
  EXPECT_FLOAT_EQ(seen.get_component(pipe_name).get_property("Length").get_scalar_float(), 200.0F);
}

TEST_F(run_fixture, UnsteadyRunsTheSteadyComputationFirstWhenItsStatusIsZero) {
  build();
  model->switch_to_transient_mode();
  model->save_model_input();
  write_program("lomar.exe", "echo steady >> " + dir.path() + "calls; exec " +
                                 std::string(TARNO_BIN_DIR) + "lomar.exe \"$@\"");
  write_program("unlomar.exe", "echo transient >> " + dir.path() + "calls; exec " +
                                   std::string(TARNO_BIN_DIR) + "unlomar.exe \"$@\"");
  model->run_unsteady();
  EXPECT_EQ(bytes_of(dir.path() + "calls"), "steady\ntransient\n");
  EXPECT_EQ(status_unsteady(), 1);
  // Unchanged and steady done: the transient program alone.
  fs::remove(dir.path() + "calls");
  model->run_unsteady();
  EXPECT_EQ(bytes_of(dir.path() + "calls"), "transient\n");
  // Modified although the status is 1: saved, then steady first.
  fs::remove(dir.path() + "calls");
  pipe().get_property("Length").set_scalar(300.0F);
  model->run_unsteady();
  EXPECT_EQ(bytes_of(dir.path() + "calls"), "steady\ntransient\n");
  // An explicit save deletes the output: steady first again.
  fs::remove(dir.path() + "calls");
  pipe().get_property("Length").set_scalar(400.0F);
  model->save_model_input();
  model->run_unsteady();
  EXPECT_EQ(bytes_of(dir.path() + "calls"), "steady\ntransient\n");
}

TEST_F(run_fixture, ArgumentsReachTheProgramWhole) {
  std::string odd = dir.path() + "-a \"b\" 'c' d/";
  fs::create_directory(odd);
  case_path = odd + "my case.tri";
  build();
  write_program("lomar.exe", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " + dir.path() +
                                 "args; exec " + std::string(TARNO_BIN_DIR) + "lomar.exe \"$@\"");
  model->run_steady();
  EXPECT_EQ(bytes_of(dir.path() + "args"), "[" + odd + "my case.tri]\n[" + odd + "my case.tro]\n[" +
                                               bin + "]\n[" + bin + "]\n[my case]\n");
}

TEST_F(run_fixture, ACasePathWithoutASlashNamesTheCaseByItsFileName) {
  build();
  model.reset();
  fs::path here = fs::current_path();
  fs::current_path(dir.path());
  {
    tarno_model local("net.tri", bin);
    write_program("lomar.exe", "printf '%s' \"$5\" > " + dir.path() + "name; exec " +
                                   std::string(TARNO_BIN_DIR) + "lomar.exe \"$@\"");
    local.run_steady();
  }
  fs::current_path(here);
  EXPECT_EQ(bytes_of(dir.path() + "name"), "net");
}

// The programs alone: started through the runner with their five arguments.
TEST_F(run_fixture, ProgramsRefuseBadInputAndLeaveTheInputAlone) {
  build();
  model.reset();
  std::string before = bytes_of(case_path);
  std::string out = dir.path() + "net.tro";
  std::string garbage = dir.path() + "garbage.tri";
  std::ofstream(garbage) << "not a case";
  struct row {
    std::vector<std::string> arguments;
    std::string error;
  };
  std::vector<row> rows = {
      {{case_path, out, bin, bin}, "Process exit code: 2\n "},
      {{case_path, case_path, bin, bin, "net"}, "Process exit code: 2\n "},
      {{dir.path() + "missing.tri", out, bin, bin, "missing"}, "Process exit code: 2\n "},
      {{garbage, out, bin, bin, "garbage"}, "Process exit code: 1\n "},
      {{case_path, out, dir.path(), dir.path(), "net"}, "Process exit code: 1\n "},
  };
  for (const char* program : {"lomar.exe", "unlomar.exe"}) {
    for (const row& r : rows) {
      std::string error = "no error";
      try {
        tarno_model_test_peer::run_process(bin + program, r.arguments);
      } catch (const std::runtime_error& e) {
        error = e.what();
      }
      EXPECT_EQ(error, r.error) << program << " " << r.arguments.size();
      EXPECT_FALSE(fs::exists(out)) << program;
      EXPECT_EQ(bytes_of(case_path), before) << program;
    }
  }
}

}  // namespace
