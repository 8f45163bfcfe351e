#ifndef TARNO_MODEL_CASE_LIFE_PID_NAMES_H_
#define TARNO_MODEL_CASE_LIFE_PID_NAMES_H_

#include <sys/types.h>

#include <string>
#include <string_view>

// Names of scratch files and directories that carry the pid of the process
// that made them, as the file library names its temporaries: what a process
// that is gone left behind can be told from the work of a live one.
namespace pid_names {

// The pid of "<prefix><pid>-<n>" (n a decimal counter), or 0 when name is
// not of that form.
pid_t counted_pid(std::string_view name, std::string_view prefix);
// The pid of "<prefix><pid><suffix>", or 0 when name is not of that form.
pid_t part_pid(std::string_view name, std::string_view prefix, std::string_view suffix);
// Whether a process of that pid lives (of any user).
bool is_alive(pid_t pid);

// Where scratch files beside a file go: the directory of path with its
// trailing '/' ("./" for a bare name), and the file's own name.
struct place {
  std::string directory;
  std::string name;
};
place place_of(const std::string& path);

}  // namespace pid_names

#endif  // TARNO_MODEL_CASE_LIFE_PID_NAMES_H_
