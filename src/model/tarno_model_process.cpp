// Starting a computation program and waiting for it.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/tarno_model.h"

extern char** environ;

namespace {

// The longest command line the runs accept, with its terminator.
constexpr std::size_t kMaxCommandLine = 32768;

// Length of the line the program would see on a system that takes one text:
// the quoted program, a blank, then a blank and each quoted argument.
std::size_t command_line_length(const std::string& program,
                                const std::vector<std::string>& arguments) {
  std::size_t length = program.size() + 2 + 1;
  for (const std::string& argument : arguments) {
    length += 1 + argument.size() + 2;
  }
  return length;
}

// Owns the spawn attributes and file actions for the duration of one start.
class spawn_setup {
 public:
  spawn_setup() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~spawn_setup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  spawn_setup(const spawn_setup&) = delete;
  spawn_setup& operator=(const spawn_setup&) = delete;

  // Standard input from /dev/null, every signal at its default and none
  // blocked, whatever the calling process (an interpreter) has set.
  int prepare() {
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    int result = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (result == 0)
      result = posix_spawnattr_setsigdefault(&attributes_, &all);
    if (result == 0)
      result = posix_spawnattr_setsigmask(&attributes_, &none);
    if (result == 0)
      result =
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    return result;
  }
  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

[[noreturn]] void start_failed(int code, const std::string& program) {
  // The system text of the original platform ends in a line break before "path=".
  throw std::runtime_error("CreateProcess failed: " + std::to_string(code) + " = " +
                           std::strerror(code) + "\npath=" + program);
}

// The exit code, or the negative number of the signal that ended the child.
int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
    }
  }
  if (WIFSIGNALED(status)) {
    return -WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}

}  // namespace

void tarno_model::run_process(const std::string& program,
                              const std::vector<std::string>& arguments) {
  // PATH_MAX counts the terminator.
  if (program.size() >= PATH_MAX) {
    throw std::runtime_error("Executable path is longer than MAX_PATH: " + program);
  }
  std::size_t length = command_line_length(program, arguments);
  if (length + 1 > kMaxCommandLine) {
    throw std::runtime_error("length of path = " + std::to_string(length) + " max=32768");
  }
  // No shell and no search: the program is started by its path and each
  // argument reaches it whole, blanks and quotes included.
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  spawn_setup setup;
  int result = setup.prepare();
  if (result != 0) {
    start_failed(result, program);
  }
  pid_t child = 0;
  result = posix_spawn(&child, program.c_str(), setup.actions(), setup.attributes(), argv.data(),
                       environ);
  if (result != 0) {
    start_failed(result, program);
  }
  int code = wait_for(child);
  if (code != 0) {
    throw std::runtime_error("Process exit code: " + std::to_string(code) + "\n ");
  }
}
