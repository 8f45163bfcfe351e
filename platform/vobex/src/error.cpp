/*
 * Turns failures into thrown Errors and keeps the last error text in a fixed, process-wide buffer
 * that the guarded entry points fill when they fail.
 */
#include "error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vobex/vobex.h"

namespace vobex {
namespace {

// A fixed buffer: recording a failure must not fail for want of memory.
char last_error_text[VOBEX_ERROR_LEN] = "";

}  // namespace

void fail(int code, std::string message) {
  throw Error(code, std::move(message));
}

std::string quoted(std::string_view name) {
  std::string out = "'";
  // For example, "a", a tab and "b" show as 'a\x09b', and a backslash itself becomes \x5c.
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "'";
}

void set_last_error(std::string_view text) noexcept {
  size_t n = std::min(text.size(), sizeof last_error_text - 1);
  std::memcpy(last_error_text, text.data(), n);
  last_error_text[n] = '\0';
}

const char* last_error() noexcept {
  return last_error_text;
}

}  // namespace vobex
