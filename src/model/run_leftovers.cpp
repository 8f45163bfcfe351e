// What killed runs and programs leave beside the output file.
#include "model/run_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "model/file_descriptor.h"

namespace {

// The decimal number at the start of text, and the rest after it; 0 when
// there is none.
pid_t leading_pid(std::string_view text, std::string_view& rest) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || pid <= 0) {
    return 0;
  }
  rest = text.substr(static_cast<std::size_t>(end - text.data()));
  return pid;
}

bool is_counter(std::string_view text) {
  unsigned n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The pid of "<prefix><pid>-<n>", or 0.
pid_t counted_pid(std::string_view name, std::string_view prefix) {
  std::string_view rest;
  if (!name.starts_with(prefix)) {
    return 0;
  }
  const pid_t pid = leading_pid(name.substr(prefix.size()), rest);
  return pid != 0 && rest.starts_with('-') && is_counter(rest.substr(1)) ? pid : 0;
}

// The pid of "<prefix><pid><suffix>", or 0.
pid_t part_pid(std::string_view name, std::string_view prefix, std::string_view suffix) {
  std::string_view rest;
  if (!name.starts_with(prefix)) {
    return 0;
  }
  const pid_t pid = leading_pid(name.substr(prefix.size()), rest);
  return pid != 0 && rest == suffix ? pid : 0;
}

bool alive(pid_t pid) {
  // EPERM: a live process of another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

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
    if (!alive(program)) {
      unlinkat(directory, entry.c_str(), 0);
    }
    return;
  }
  const pid_t writer = temporary_writer(name, output_name);
  if (writer != 0) {
    if (writer == getpid() || !alive(writer)) {
      remove_if_unlocked(directory, entry.c_str());
    }
    return;
  }
  const pid_t run = counted_pid(name, run_clock_prefix(output_name));
  if (run != 0 && (run == getpid() || !alive(run))) {
    unlinkat(directory, entry.c_str(), 0);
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
