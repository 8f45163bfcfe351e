#ifndef TARNO_MODEL_CASE_LIFE_CASE_IDENTITY_H_
#define TARNO_MODEL_CASE_LIFE_CASE_IDENTITY_H_

#include <sys/stat.h>

#include <string>

#include "model/case_life/file_descriptor.h"

// Which file a case was when its model last read or wrote it, so that a model
// coming back to its case (after close, or after a refused save) can tell
// whether the path still names that file as it left it: another writer's save
// renames a new file over the path (another inode), a rewrite in place
// changes its size or times. The file taken is held open (read only, not
// inherited by programs), so that its inode cannot be reused for a file made
// in its place.
class case_identity {
 public:
  // The file now at path, as it is now. When it cannot be looked at, nothing
  // is known and every check passes until the next take.
  void take(const std::string& path) noexcept;
  // True when path names the file taken, unchanged, when nothing is at path
  // (opening it reports that) or when nothing was taken. vobex_exception
  // naming the path when the path cannot be looked up.
  bool still_names(const std::string& path) const;

 private:
  file_descriptor held_;
  bool known_ = false;
  struct stat taken_ {};
};

#endif  // TARNO_MODEL_CASE_LIFE_CASE_IDENTITY_H_
