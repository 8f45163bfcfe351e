#ifndef TARNO_MODEL_FILE_STAMP_H_
#define TARNO_MODEL_FILE_STAMP_H_

#include <sys/stat.h>

#include <string>

#include "model/file_descriptor.h"

// What was at a path when the stamp was taken, to tell afterwards whether a
// file there is another one: a program that replaces the file makes a new
// inode, one that rewrites it in place changes its size or times. While the
// stamp lives it holds the stamped file open (read only, not inherited by
// programs started meanwhile), so that its inode cannot be reused for a file
// made in its place.
class file_stamp {
 public:
  explicit file_stamp(const std::string& path);
  file_stamp(const file_stamp&) = delete;
  file_stamp& operator=(const file_stamp&) = delete;

  // True when a file is at the path now and it is not the stamped file as it
  // was; false when nothing is there.
  bool replaced() const;

 private:
  std::string path_;
  file_descriptor descriptor_;
  bool existed_ = false;
  struct stat before_ {};
};

#endif  // TARNO_MODEL_FILE_STAMP_H_
