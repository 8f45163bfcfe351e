#ifndef TARNO_MODEL_COPY_NAMES_H_
#define TARNO_MODEL_COPY_NAMES_H_

#include <cstddef>
#include <string>

// Names of copies: a copy whose source name is taken in the case gets the
// source's name followed by "_" and a number.

// The longest start of text of at most bytes bytes that does not end inside
// a UTF-8 character (a cut before a continuation byte moves back to the
// character's first byte). Text of at most bytes bytes is returned whole.
std::string utf8_prefix(const std::string& text, std::size_t bytes);

// name cut to at most stem_limit bytes, and further where "_" + number would
// not fit the name field, always on a character boundary; then "_" + number.
// The result never exceeds the field (128 bytes).
std::string suffixed_copy_name(const std::string& name, long long number, std::size_t stem_limit);

#endif  // TARNO_MODEL_COPY_NAMES_H_
