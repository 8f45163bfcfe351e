/*
 * Helpers that vet paths built outside the library before any file is used: visible_nul renders
 * embedded NULs as "\0" for messages, refuse_nul throws with that rendering, and unusable_entry
 * says why an existing entry cannot serve as a file.
 */
#include "file_access/path_checks.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace path_checks {

std::string visible_nul(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown;
}

void refuse_nul(const std::string& path, std::string_view what) {
  if (path.find('\0') != std::string::npos) {
    throw std::invalid_argument(std::string(what) +
                                " contains a NUL character: " + visible_nul(path));
  }
}

std::string unusable_entry(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Tested before the error code, since a missing path also sets it; a missing file is left for
  // the caller to handle.
  if (status.type() == std::filesystem::file_type::not_found) {
    return "";
  }
  if (error) {
    return "cannot be looked up (" + error.message() + ")";
  }
  return std::filesystem::is_regular_file(status) ? "" : "is not a regular file";
}

}  // namespace path_checks
