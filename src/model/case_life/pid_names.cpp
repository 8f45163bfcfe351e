/*
 * Parses the pid out of scratch names and tests whether it lives. leading_pid takes a positive
 * decimal and returns the rest of the text. counted_pid then requires "-" and a whole unsigned
 * counter, while part_pid requires exactly the suffix. For example, ".out.run-123-4" with prefix
 * ".out.run-" gives 123, and ".out.run-123-" gives 0.
 */
#include "model/case_life/pid_names.h"

#include <signal.h>

#include <cerrno>
#include <charconv>

namespace pid_names {
namespace {

// The decimal number at the start of text, and the rest after it; 0 when
// there is none.
pid_t leading_pid(std::string_view text, std::string_view& rest) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // No digits, zero, a negative number or an overflowing one all give 0, so 0 always means the
  // name is not of the form.
  if (error != std::errc() || pid <= 0) {
    return 0;
  }
  rest = text.substr(static_cast<std::size_t>(end - text.data()));
  return pid;
}

bool is_counter(std::string_view text) {
  unsigned n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be digits that fit in an unsigned; an empty counter is rejected.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

pid_t counted_pid(std::string_view name, std::string_view prefix) {
  std::string_view rest;
  if (!name.starts_with(prefix)) {
    return 0;
  }
  const pid_t pid = leading_pid(name.substr(prefix.size()), rest);
  return pid != 0 && rest.starts_with('-') && is_counter(rest.substr(1)) ? pid : 0;
}

pid_t part_pid(std::string_view name, std::string_view prefix, std::string_view suffix) {
  std::string_view rest;
  if (!name.starts_with(prefix)) {
    return 0;
  }
  const pid_t pid = leading_pid(name.substr(prefix.size()), rest);
  return pid != 0 && rest == suffix ? pid : 0;
}

bool is_alive(pid_t pid) {
  // EPERM: a live process of another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

place place_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    // "./" lets callers build a path simply by putting the directory in front of a name.
    return {"./", path};
  }
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace pid_names
