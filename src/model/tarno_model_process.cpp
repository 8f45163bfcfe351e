// Starting a computation program and waiting for it.
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

[[noreturn]] void start_failed(int code, const std::string& program) {
  // The system text of the original platform ends in a line break before "path=".
  throw std::runtime_error("CreateProcess failed: " + std::to_string(code) + " = " +
                           std::strerror(code) + "\npath=" + program);
}

// In the child, between fork and exec: only calls that are safe after a fork
// of a process with threads. Every signal at its default, none blocked,
// standard input from /dev/null, and the child ends with the thread that
// started it (a run given up, its process killed, leaves no program behind
// to write an output afterwards). An errno goes to report when exec fails.
[[noreturn]] void become_program(const char* program, char* const argv[], pid_t parent,
                                 int report) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) {
      sigaction(signal, &default_action, nullptr);
    }
  }
  int error = 0;
  // The parent may have ended before the death signal was set: then it has
  // no parent to end with, and never starts.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    error = errno;
  } else if (getppid() != parent) {
    error = ESRCH;
  }
  const int null_input = error == 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
  if (error == 0 && null_input < 0) {
    error = errno;
  }
  // dup2 onto itself would keep close-on-exec: a caller without standard
  // input gets /dev/null as descriptor 0 straight away.
  if (error == 0 && (null_input == 0 ? fcntl(0, F_SETFD, 0) : dup2(null_input, 0)) < 0) {
    error = errno;
  }
  if (error == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program, argv, environ);
    error = errno;
  }
  while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// The errno the child reported before it could exec, 0 once it did (the
// report pipe closed on exec with nothing written).
int exec_outcome(int report) {
  int error = 0;
  ssize_t got;
  while ((got = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Starts program in a child process; the errno of a failed start, or 0 with
// child set. All signals stay blocked in this thread from the fork until the
// child has its own dispositions: a handler of the caller's (an
// interpreter's) must never run in the child.
int start_child(const std::string& program, char* const argv[], pid_t& child) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return errno;
  }
  sigset_t all;
  sigset_t caller;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &caller);
  const pid_t parent = getpid();
  child = fork();
  if (child == 0) {
    close(report[0]);
    become_program(program.c_str(), argv, parent, report[1]);
  }
  const int fork_error = child < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &caller, nullptr);
  close(report[1]);
  const int error = fork_error != 0 ? fork_error : exec_outcome(report[0]);
  close(report[0]);
  if (error != 0 && child > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return error;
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

  pid_t child = 0;
  const int result = start_child(program, argv.data(), child);
  if (result != 0) {
    start_failed(result, program);
  }
  int code = wait_for(child);
  if (code != 0) {
    throw std::runtime_error("Process exit code: " + std::to_string(code) + "\n ");
  }
}
