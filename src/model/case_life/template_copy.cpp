#include "model/case_life/template_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "file_access/vobex_exception.h"
#include "model/case_life/file_descriptor.h"

namespace template_copy {
namespace {

[[noreturn]] void fail(const std::string& template_path, const std::string& case_path, int error) {
  throw tarno_text_exception("Cannot copy the template " + template_path + " to " + case_path +
                             ": " + std::strerror(error));
}

// 0, or the errno of the read or write that failed.
int copy_contents(int from, int to) {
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
      if (put <= 0) {
        return put < 0 ? errno : ENOSPC;
      }
      done += put;
    }
  }
}

}  // namespace

bool copy_to_new_file(const std::string& template_path, const std::string& case_path) {
  const file_descriptor from(::open(template_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.valid()) {
    fail(template_path, case_path, errno);
  }
  // O_EXCL refuses any entry, a dangling link included, in the one call that
  // makes the file; the kernel applies the umask to 0666.
  file_descriptor to(::open(case_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!to.valid()) {
    if (errno == EEXIST) {
      return false;
    }
    fail(template_path, case_path, errno);
  }
  int error = copy_contents(from.get(), to.get());
  if (::close(to.release()) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    // The file is this call's own: a half copy would pass for a damaged case.
    ::unlink(case_path.c_str());
    fail(template_path, case_path, error);
  }
  return true;
}

}  // namespace template_copy
