// What killed runs and programs leave beside the output file.
#include "model/case_life/run_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string_view>

#include "model/case_life/file_descriptor.h"
#include "model/case_life/pid_names.h"
#include "model/case_life/run_output.h"

namespace {

using pid_names::counted_pid;
using pid_names::part_pid;

// The file library's temporary of a partial output: its writer's pid, when
// the name is one.
pid_t temporary_writer(std::string_view name, std::string_view output_name) {
  // ".<output>.<pid>.part.vobex-<pid>-<n>"
  const std::string_view marker = ".part.vobex-";
  if (!name.starts_with('.')) {
    return 0;
  }
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos) {
    return 0;
  }
  const std::string part = std::string(name.substr(1, at - 1 + 5));
  if (part_pid(part, std::string(output_name) + ".", ".part") == 0) {
    return 0;
  }
  return counted_pid(name.substr(at + 5), ".vobex-");
}

// Removes the entry while holding its lock, so no writer can be using it.
void remove_if_unlocked(int directory, const char* name) {
  const file_descriptor fd(openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.valid() && flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
    unlinkat(directory, name, 0);
  }
}

void remove_if_abandoned(int directory, std::string_view name, const std::string& output_name) {
  const std::string entry(name);
  const pid_t program = part_pid(name, output_name + ".", ".part");
  if (program != 0) {
    // The program is started and waited for by its run; nothing else writes
    // the name, and no lock tells of a live one.
    if (!pid_names::is_alive(program)) {
      unlinkat(directory, entry.c_str(), 0);
    }
    return;
  }
  const pid_t writer = temporary_writer(name, output_name);
  if (writer != 0) {
    if (writer == getpid() || !pid_names::is_alive(writer)) {
      remove_if_unlocked(directory, entry.c_str());
    }
    return;
  }
  const pid_t run = counted_pid(name, run_clock_prefix(output_name));
  if (run != 0 && (run == getpid() || !pid_names::is_alive(run))) {
    unlinkat(directory, entry.c_str(), 0);
    return;
  }
  const pid_t copier = counted_pid(name, run_output::copy_prefix(output_name));
  if (copier != 0 && (copier == getpid() || !pid_names::is_alive(copier))) {
    unlinkat(directory, entry.c_str(), 0);
    return;
  }
  // The output as it was before the killed run: whatever its program left
  // in its place is the work of a run that is gone.
  const pid_t keeper = counted_pid(name, run_output::kept_prefix(output_name));
  if (keeper != 0 && (keeper == getpid() || !pid_names::is_alive(keeper))) {
    renameat(directory, entry.c_str(), directory, output_name.c_str());
  }
}

}  // namespace

std::string run_clock_prefix(const std::string& output_file_name) {
  return "." + output_file_name + ".run-";
}

void remove_abandoned_run_files(const std::string& output_path) noexcept {
  try {
    const std::size_t slash = output_path.find_last_of('/');
    const std::string directory =
        slash == std::string::npos ? "." : output_path.substr(0, slash + 1);
    const std::string name =
        slash == std::string::npos ? output_path : output_path.substr(slash + 1);
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) {
      return;
    }
    while (const dirent* entry = readdir(listing)) {
      remove_if_abandoned(dirfd(listing), entry->d_name, name);
    }
    closedir(listing);
  } catch (...) {
  }
}
