#include "items/tarno_text_to_float.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace {

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool has_hex_prefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Parses an unsigned number at the start of text; nullopt when there is none.
std::optional<float> parse_unsigned(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  float value = 0.0F;
  if (has_hex_prefix(text)) {
    auto hex = std::from_chars(first + 2, last, value, std::chars_format::hex);
    if (hex.ec == std::errc()) {
      return value;
    }
    if (hex.ec == std::errc::result_out_of_range) {
      throw std::out_of_range("stof argument out of range");
    }
    // "0x" without hex digits: strtof takes the leading 0 alone.
    return 0.0F;
  }
  // from_chars takes no sign of its own here: the caller removed the one sign.
  if (first == last || *first == '-' || *first == '+') {
    return std::nullopt;
  }
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    throw std::out_of_range("stof argument out of range");
  }
  if (result.ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<float> tarno_text_to_float(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_c_space(text[start])) {
    ++start;
  }
  bool negative = false;
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
    negative = text[start] == '-';
    ++start;
  }
  std::optional<float> value = parse_unsigned(text.substr(start));
  if (value && negative) {
    *value = -*value;
  }
  return value;
}
