/*
 * Copies the bytes left to read from one descriptor into another, first with copy_file_range
 * inside the kernel and otherwise through a 64 KiB buffer. copy_in_kernel reports through done
 * whether its result is final, and copy uses the buffer only when done is false. That happens only
 * when the first call fails with one of the listed errors before any byte has moved, so no byte is
 * copied twice. Both ways read and write at the descriptors' current offsets.
 */
#include "model/case_life/file_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace file_bytes {
namespace {

// The kernel's copy where the file systems allow it (no pass through user
// memory, shared extents on some); -1 with nothing copied when they do not.
int copy_in_kernel(int from, int to, bool& done) {
  done = false;
  bool copied_any = false;
  for (;;) {
    // Up to 1 GiB per call; the loop ends only when a call returns 0 at the end of the input, or
    // on an error.
    const ssize_t put = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (put > 0) {
      copied_any = true;
      continue;
    }
    if (put == 0) {
      done = true;
      return 0;
    }
    if (errno == EINTR) {
      continue;
    }
    // Once bytes have moved, the offsets have advanced, so a later error is final and there is no
    // fallback.
    if (!copied_any && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                        errno == EOPNOTSUPP || errno == EBADF)) {
      return -1;
    }
    done = true;
    return errno;
  }
}

int copy_through_buffer(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return got < 0 ? errno : 0;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) {
        continue;
      }
      // A write that returns 0 makes no progress, so it ends the copy as ENOSPC rather than
      // looping.
      if (put <= 0) {
        return put < 0 ? errno : ENOSPC;
      }
      done += put;
    }
  }
}

}  // namespace

int copy(int from, int to) {
  bool done = false;
  const int result = copy_in_kernel(from, to, done);
  return done ? result : copy_through_buffer(from, to);
}

}  // namespace file_bytes
