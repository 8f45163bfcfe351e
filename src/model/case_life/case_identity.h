#ifndef TARNO_MODEL_CASE_LIFE_CASE_IDENTITY_H_
#define TARNO_MODEL_CASE_LIFE_CASE_IDENTITY_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "model/case_life/case_digest.h"

// Which file a case was when its model last read or wrote it, told by its
// content (case_digest.h): another writer's save renames a new file over the
// path, a tool writes another version into it in place, perhaps with the
// same size within one tick of a coarse clock; a touch, a chmod or a copy of
// the same bytes is no other content. Nothing is held open between looks.
class case_identity {
 public:
  enum class match {
    same,    // the file taken, its content unchanged
    moved,   // another file (inode) with the content taken
    absent,  // nothing at the path
    other,   // another content
  };

  // The file now at path, as it is now; false when it cannot be read, and
  // then nothing is known: every look fails until the next take.
  bool take(const std::string& path) noexcept;
  bool taken() const { return taken_; }
  // Nothing is known any more, for the reason given.
  void lose(const std::string& why) noexcept;
  // Why the last take failed.
  const std::string& failure() const { return failure_; }
  // How the file at path compares to the one taken; vobex_exception naming
  // the path when it cannot be looked at or read, or when nothing was taken.
  match look(const std::string& path) const;
  std::uint64_t digest() const { return digest_; }

 private:
  bool taken_ = false;
  std::string failure_ = "not read yet";
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t digest_ = 0;
};

// One look at the regular file at a path: its device, inode and content
// summary, and with groups its directory's digests per group. nullopt with
// errno set when it cannot be read (ENOENT: nothing there).
struct case_look {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t digest = 0;
  // Empty when not asked for or not of the file library's layout.
  std::optional<case_digest::group_digests> groups;
};
std::optional<case_look> look_at_case(const std::string& path, bool groups);

#endif  // TARNO_MODEL_CASE_LIFE_CASE_IDENTITY_H_
