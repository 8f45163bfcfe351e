#ifndef TARNO_FILE_ACCESS_VOBEX_EXCEPTION_H_
#define TARNO_FILE_ACCESS_VOBEX_EXCEPTION_H_

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

class vobex_file;

// Error of the structured file layer. Made from a file after a failed library
// call ("Vobex exception on file: <name>, Error:<last error>", the last error
// taken when the exception is made), or by the wrapper's own checks with its
// specific text and a null file. The file pointer is for the catcher only; it
// is never followed after construction. Copies hold the same text and pointer.
class vobex_exception : public std::runtime_error {
 public:
  // Message composed from the file's name and the library's last error.
  explicit vobex_exception(const vobex_file* file);
  // The wrapper's own check: the text as given, no file.
  explicit vobex_exception(const std::string& text);
  ~vobex_exception() override;

  const char* what() const noexcept override;
  const vobex_file* file() const noexcept { return file_; }

 private:
  const vobex_file* file_ = nullptr;
};

// Not a failed write: the file holds everything written (the new file is in
// place), but syncing its directory failed, so that a power loss may still
// bring back the previous file. Raised by the flushes and close, whose work
// is otherwise complete; the text is made as for a failed call of the file.
class vobex_durability_exception : public vobex_exception {
 public:
  explicit vobex_durability_exception(const vobex_file* file) : vobex_exception(file) {}
  // The same report made by a caller that syncs a directory itself.
  explicit vobex_durability_exception(const std::string& text) : vobex_exception(text) {}
};

// Failure "of the standard base type exception carrying a text": std::exception
// has no text constructor outside Windows, so this small class stands in.
class tarno_text_exception : public std::exception {
 public:
  explicit tarno_text_exception(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

#endif  // TARNO_FILE_ACCESS_VOBEX_EXCEPTION_H_
