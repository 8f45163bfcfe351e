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

// A number read from the start of a text, the characters it took, and
// whether its value lies beyond the float range.
struct parsed_number {
  float value = 0.0F;
  std::size_t length = 0;
  bool out_of_range = false;
};

parsed_number checked(float value, std::from_chars_result result, const char* first) {
  return {value, static_cast<std::size_t>(result.ptr - first),
          result.ec == std::errc::result_out_of_range};
}

// Parses an unsigned number at the start of text; nullopt when there is none.
std::optional<parsed_number> parse_unsigned(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  float value = 0.0F;
  if (has_hex_prefix(text)) {
    auto hex = std::from_chars(first + 2, last, value, std::chars_format::hex);
    if (hex.ec == std::errc() || hex.ec == std::errc::result_out_of_range) {
      return checked(value, hex, first);
    }
    // "0x" without hex digits: strtof takes the leading 0 alone.
    return parsed_number{0.0F, 1, false};
  }
  // from_chars takes no sign of its own here: the caller removed the one sign.
  if (first == last || *first == '-' || *first == '+') {
    return std::nullopt;
  }
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc() || result.ec == std::errc::result_out_of_range) {
    return checked(value, result, first);
  }
  return std::nullopt;
}

// The number at the start of text (after white space and one sign), and
// where it ends in text.
std::optional<parsed_number> parse_leading(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_c_space(text[start])) {
    ++start;
  }
  bool negative = false;
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
    negative = text[start] == '-';
    ++start;
  }
  std::optional<parsed_number> number = parse_unsigned(text.substr(start));
  if (number) {
    number->value = negative ? -number->value : number->value;
    number->length += start;
  }
  return number;
}

float value_in_range(const parsed_number& number) {
  if (number.out_of_range) {
    throw std::out_of_range("stof argument out of range");
  }
  return number.value;
}

}  // namespace

std::optional<float> tarno_text_to_float(std::string_view text) {
  const std::optional<parsed_number> number = parse_leading(text);
  return number ? std::optional<float>(value_in_range(*number)) : std::nullopt;
}

std::optional<float> tarno_whole_text_to_float(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && is_c_space(text[end - 1])) {
    --end;
  }
  const std::optional<parsed_number> number = parse_leading(text.substr(0, end));
  // A text with more than the number is none, whatever its first digits give.
  if (!number || number->length != end) {
    return std::nullopt;
  }
  return value_in_range(*number);
}
