// Starting a program: arguments passed whole, exit codes, signals, limits.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarno_model_test_support.h"

namespace {

// A program made of a shell script in the temp directory.
std::string write_program(const temp_case_dir& dir, const std::string& name,
                          const std::string& body) {
  std::string path = dir.path() + name;
  // The temporary stream is flushed and closed at the end of this statement, so the script is
  // complete before chmod and any run.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // Mode 0755 makes the script executable, so run_process can start it by path and the shebang
  // line picks /bin/sh.
  chmod(path.c_str(), 0755);
  return path;
}

std::string read_file(const std::string& path) {
  std::ostringstream text;
  // A file that cannot be opened inserts nothing, so the result is an empty string.
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Returns the runtime_error text, or "no error" when run_process returns; other exception types
// pass through.
std::string run_error(const std::string& program, const std::vector<std::string>& arguments) {
  try {
    tarno_model_test_peer::run_process(program, arguments);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST(RunProcess, PassesEveryArgumentWholeWithoutAShell) {
  temp_case_dir dir;
  std::string record = dir.path() + "args";
  std::string program = write_program(
      dir, "recorder", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " + record);
  // Spaces, quotes, a command substitution, an empty string and a glob must each arrive as exactly
  // one argument.
  std::vector<std::string> arguments = {"/a b/\"q\" 'x'/-c.tri", "-n",
                                        "$(touch " + dir.path() + "x)", "", "*"};
  tarno_model_test_peer::run_process(program, arguments);
  EXPECT_EQ(read_file(record),
            "[/a b/\"q\" 'x'/-c.tri]\n[-n]\n[$(touch " + dir.path() + "x)]\n[]\n[*]\n");
  // No file x proves the $(touch ...) text was never evaluated by a shell.
  EXPECT_FALSE(std::ifstream(dir.path() + "x").good());
}

TEST(RunProcess, StandardInputIsEmptyAndSignalsAreDefault) {
  temp_case_dir dir;
  std::string record = dir.path() + "in";
  // A blocked or ignored SIGTERM in the parent must not reach the child.
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigset_t old;
  // The old mask is kept so it can be restored right after the run.
  pthread_sigmask(SIG_BLOCK, &block, &old);
  // The script reads standard input to its end, then signals itself; with SIGTERM still blocked it
  // would sleep and exit 0 instead.
  std::string program =
      write_program(dir, "reader", "cat > " + record + "; kill -TERM $$; sleep 5");
  std::string error = run_error(program, {});
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(read_file(record), "");
  // A death by signal is reported as the negative signal number.
  EXPECT_EQ(error, "Process exit code: -" + std::to_string(SIGTERM) + "\n ");
}

TEST(RunProcess, ReportsFailuresInTheRunnersTexts) {
  temp_case_dir dir;
  std::string exit3 = write_program(dir, "exit3", "exit 3");
  std::string exit0 = write_program(dir, "exit0", "exit 0");
  std::string killed = write_program(dir, "killed", "kill -KILL $$");
  std::string missing = dir.path() + "missing.exe";
  // A leading slash plus PATH_MAX characters is one longer than PATH_MAX.
  std::string long_path = "/" + std::string(PATH_MAX, 'p');
  struct row {
    std::string program;
    std::vector<std::string> arguments;
    std::string error;
  };
  std::vector<row> rows = {
      {exit0, {"a"}, "no error"},
      {exit3, {"a"}, "Process exit code: 3\n "},
      {killed, {}, "Process exit code: -9\n "},
      {missing, {}, "CreateProcess failed: 2 = No such file or directory\npath=" + missing},
      {long_path, {}, "Executable path is longer than MAX_PATH: " + long_path},
  };
  for (const row& r : rows) {
    EXPECT_EQ(run_error(r.program, r.arguments), r.error) << r.program.substr(0, 80);
  }
}

TEST(RunProcess, RefusesACommandLineOver32767Characters) {
  temp_case_dir dir;
  std::string program = write_program(dir, "exit0", "exit 0");
  // Quoted program, a blank, then a blank and the quoted argument per argument.
  std::size_t fixed = program.size() + 3 + 3;
  std::string fits(32767 - fixed, 'a');
  EXPECT_EQ(run_error(program, {fits}), "no error");
  std::string over = fits + "a";
  EXPECT_EQ(run_error(program, {over}), "length of path = 32768 max=32768");
}

}  // namespace
