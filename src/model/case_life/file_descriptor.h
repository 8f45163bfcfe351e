#ifndef TARNO_MODEL_CASE_LIFE_FILE_DESCRIPTOR_H_
#define TARNO_MODEL_CASE_LIFE_FILE_DESCRIPTOR_H_

#include <unistd.h>

#include <utility>

// Owns one POSIX file descriptor (negative: none) and closes it when it goes.
class file_descriptor {
 public:
  file_descriptor() = default;
  explicit file_descriptor(int fd) : fd_(fd) {}
  ~file_descriptor() { reset(); }
  file_descriptor(file_descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  file_descriptor& operator=(file_descriptor&& other) noexcept {
    if (this != &other) {
      reset(std::exchange(other.fd_, -1));
    }
    return *this;
  }
  file_descriptor(const file_descriptor&) = delete;
  file_descriptor& operator=(const file_descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up the one held without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the one held and takes fd.
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

#endif  // TARNO_MODEL_CASE_LIFE_FILE_DESCRIPTOR_H_
