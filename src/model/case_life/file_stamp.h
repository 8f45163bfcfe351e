#ifndef TARNO_MODEL_CASE_LIFE_FILE_STAMP_H_
#define TARNO_MODEL_CASE_LIFE_FILE_STAMP_H_

#include <sys/stat.h>
#include <time.h>

#include <string>

#include "model/case_life/file_descriptor.h"

// What was at a path when the stamp was taken, to tell afterwards whether a
// file there was written since. The stamp reads the file system's own clock
// (the modification time of a scratch file made and removed beside the path)
// and sets the modification time of the file found at the path just before
// that reading, so that whatever its clock's resolution, a write since leaves
// a time at or after the reading and no write leaves one before it. A file
// put back with older times does not count as written either. The file found
// must be the caller's own to change (a run stamps the copy it put in place
// of the output it set aside): its time is not given back. While the stamp
// lives it holds the stamped file open (read only, not inherited by programs
// started meanwhile), so that its inode cannot be reused for a file made in
// its place.
//
// Where the clock cannot be read (no scratch file can be made beside the
// path) or the time cannot be set, the stamp falls back to device, inode,
// size and times, which a rewrite in place within one tick of the clock
// leaves equal.
class file_stamp {
 public:
  explicit file_stamp(const std::string& path);
  file_stamp(const file_stamp&) = delete;
  file_stamp& operator=(const file_stamp&) = delete;

  // True when a file is at the path now and it was written since the stamp;
  // false when nothing is there.
  bool written() const;

 private:
  void read_clock();
  void set_back();

  std::string path_;
  file_descriptor descriptor_;
  bool existed_ = false;
  struct stat before_ {};
  // The file system's clock at the stamp, when it could be read.
  bool clock_read_ = false;
  timespec clock_{};
  // The stamped file's time was set to one before the clock reading.
  bool set_back_ = false;
};

#endif  // TARNO_MODEL_CASE_LIFE_FILE_STAMP_H_
