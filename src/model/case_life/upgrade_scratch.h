#ifndef TARNO_MODEL_CASE_LIFE_UPGRADE_SCRATCH_H_
#define TARNO_MODEL_CASE_LIFE_UPGRADE_SCRATCH_H_

#include <string>

#include "model/case_life/file_descriptor.h"

// The scratch place of an upgrade's rebuild: a hidden directory beside the
// case, ".<case file name>.upgrade-<pid>-<n>", on which the upgrade holds an
// flock while it lives, and in which the rebuilt case is made under the
// case's own file name before it is renamed over the case. An upgrade killed
// part-way leaves the directory behind; the next open of the case for
// writing removes it, as the file library removes the temporaries of a
// write whose writer is gone.
class upgrade_scratch {
 public:
  // Removes the abandoned scratch directories of case_path, then makes and
  // locks a new one. runtime_error naming the directory when it cannot be
  // made.
  explicit upgrade_scratch(const std::string& case_path);
  // Removes the directory with whatever is left in it, then drops the lock.
  ~upgrade_scratch();
  upgrade_scratch(const upgrade_scratch&) = delete;
  upgrade_scratch& operator=(const upgrade_scratch&) = delete;

  // Where the rebuilt case is made: the case's file name in the directory.
  const std::string& case_path() const { return case_path_; }

  // Copies source (synced) into the directory and renames the copy to target,
  // a name beside the case: whatever entry stands at target is replaced,
  // never written through (the file a link there names stays as it was), and
  // a failed copy leaves target as it was. The copy keeps source's mode.
  // runtime_error naming target when any step fails.
  void place_copy(const std::string& source, const std::string& target) const;
  // Gives the rebuilt case the permission bits of the case it replaces, and
  // its group where the process may set it, as a save keeps them.
  // runtime_error naming the case when either cannot be read or set.
  void take_mode_of(const std::string& case_path) const;

 private:
  std::string directory_;
  std::string case_path_;
  file_descriptor lock_fd_;
};

// ".<case file name>.upgrade-": followed by the upgrade's pid, '-' and a
// counter.
std::string upgrade_scratch_prefix(const std::string& case_file_name);

// Removes the scratch directories beside case_path whose upgrade is gone:
// none holds the lock on it, and the pid in its name is no live process
// (this process's own pid counts as gone: its upgrades hold their locks). A
// scratch of a live upgrade is never removed; one whose pid was reused stays
// until that process ends. Failures are ignored: the removal only saves
// space.
void remove_abandoned_upgrades(const std::string& case_path) noexcept;

// Syncs the directory that holds path, so that an entry renamed into it
// survives a power loss. Empty on success, else what failed: "opening the
// directory '<directory>' failed: <reason>" or "syncing the directory ...".
std::string sync_directory_of(const std::string& path);

#endif  // TARNO_MODEL_CASE_LIFE_UPGRADE_SCRATCH_H_
