// Failures inside the library and the process-wide last-error text.
#ifndef VOBEX_SRC_ERROR_H_
#define VOBEX_SRC_ERROR_H_

#include <exception>
#include <string>
#include <string_view>

namespace vobex {

// A failure of one entry point: a result code (VOBEX_E_...) and a message that
// names the thing concerned. Thrown inside the library only; the entry points
// turn it into a result code and the last error.
class Error : public std::exception {
 public:
  Error(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int code_;
  std::string message_;
};

[[noreturn]] void fail(int code, std::string message);

// 'name' with every byte outside printable ASCII written as \xNN, so that names
// of blanks and damaged names show plainly in messages.
std::string quoted(std::string_view name);

// Longer texts are cut to VOBEX_ERROR_LEN - 1 bytes.
void set_last_error(std::string_view text) noexcept;
const char* last_error() noexcept;

}  // namespace vobex

#endif  // VOBEX_SRC_ERROR_H_
