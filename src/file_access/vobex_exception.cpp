#include "file_access/vobex_exception.h"

#include "file_access/vobex_file.h"

namespace {

// The last error is read now: it is process-wide and a later failure of any
// file would replace it.
std::string file_message(const vobex_file* file) {
  std::string name = file != nullptr ? file->get_filename() : std::string();
  return "Vobex exception on file: " + name + ", Error:" + vobex_file::get_last_error();
}

}  // namespace

vobex_exception::vobex_exception(const vobex_file* file)
    : std::runtime_error(file_message(file)), file_(file) {}

vobex_exception::vobex_exception(const std::string& text) : std::runtime_error(text) {}

vobex_exception::~vobex_exception() = default;

const char* vobex_exception::what() const noexcept {
  return std::runtime_error::what();
}
