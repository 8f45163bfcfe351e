#include "model/copy_names.h"

#include <algorithm>

namespace {

// Width of the case file's name element; set_name refuses longer names.
constexpr std::size_t name_field = 128;

bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::string utf8_prefix(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) {
    return text;
  }
  std::size_t end = bytes;
  // A cut inside a character would leave invalid UTF-8 in the case file and
  // in every text handed to a script.
  while (end > 0 && is_continuation(text[end])) {
    --end;
  }
  return text.substr(0, end);
}

std::string suffixed_copy_name(const std::string& name, long long number, std::size_t stem_limit) {
  const std::string suffix = "_" + std::to_string(number);
  return utf8_prefix(name, std::min(stem_limit, name_field - suffix.size())) + suffix;
}
