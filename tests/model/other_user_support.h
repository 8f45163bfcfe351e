#ifndef TARNO_TESTS_MODEL_OTHER_USER_SUPPORT_H_
#define TARNO_TESTS_MODEL_OTHER_USER_SUPPORT_H_

// Work done as users other than root, each in a child process that root
// switches to the user's ids (numeric ids need no entry in the user
// database). The child reports its findings as text: gtest's assertions in a
// child would not reach the parent.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace other_user {

// The exit code of a child that could not take the user's ids.
constexpr int cannot_switch = 77;

struct identity {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

// Failures collected as texts.
struct findings {
  std::string text;
  void expect(bool ok, const std::string& what) {
    if (!ok) {
      text += what + "\n";
    }
  }
};

// Runs work in a child process once become (called in the child) took the
// ids work needs, and returns the child's exit code: 0 with the report
// appended, cannot_switch when become failed or no child could be made, 1
// when the child did not end normally.
inline int run_in_child(const std::function<bool()>& become,
                        const std::function<std::string()>& work, std::string& report) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    return cannot_switch;
  }
  const pid_t child = fork();
  if (child < 0) {
    return cannot_switch;
  }
  if (child == 0) {
    close(pipe_ends[0]);
    if (!become()) {
      _exit(cannot_switch);
    }
    std::string text;
    try {
      text = work();
    } catch (const std::exception& error) {
      text = std::string("unexpected: ") + error.what();
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t put = write(pipe_ends[1], text.data() + done, text.size() - done);
      if (put <= 0) {
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    report += "the child process did not end normally";
    return 1;
  }
  return WEXITSTATUS(status);
}

// Runs work in a child process as who (run_in_child); cannot_switch when
// the ids could not be taken (not root, or refused).
inline int run_as(const identity& who, const std::function<std::string()>& work,
                  std::string& report) {
  if (geteuid() != 0) {
    return cannot_switch;
  }
  const auto become = [&who] {
    return setgroups(who.groups.size(), who.groups.data()) == 0 && setgid(who.gid) == 0 &&
           setuid(who.uid) == 0 && geteuid() != 0;
  };
  return run_in_child(become, work, report);
}

}  // namespace other_user

#endif  // TARNO_TESTS_MODEL_OTHER_USER_SUPPORT_H_
