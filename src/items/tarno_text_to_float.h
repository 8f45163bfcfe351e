#ifndef TARNO_ITEMS_TARNO_TEXT_TO_FLOAT_H_
#define TARNO_ITEMS_TARNO_TEXT_TO_FLOAT_H_

#include <optional>
#include <string_view>

// Reads the number at the start of text as the C library's strtof does, but
// independent of the locale: leading white space is skipped, then an optional
// sign and the longest valid prefix of a decimal number (digits, optional
// point, optional exponent), a hexadecimal number ("0x", hex digits, optional
// point, optional binary exponent "p"), "inf", "infinity" or "nan" with an
// optional "(chars)" (any case); the rest is ignored. Returns nullopt when the
// text does not begin with a number. A value whose magnitude overflows the
// float range, or a non-zero value that rounds to zero, throws out_of_range
// "stof argument out of range"; subnormal results are returned as they are.
std::optional<float> tarno_text_to_float(std::string_view text);

// Reads text as one number, as tarno_text_to_float does, when that number is
// all of it: only white space may stand before and after it. A text with
// anything more ("0,005", "2,2e9", "12.5abc") is no number: nullopt, whatever
// its first digits read. out_of_range as above for a whole number beyond the
// float range.
std::optional<float> tarno_whole_text_to_float(std::string_view text);

#endif  // TARNO_ITEMS_TARNO_TEXT_TO_FLOAT_H_
