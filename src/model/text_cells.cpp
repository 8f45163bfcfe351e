#include "model/text_cells.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Length of a slot without its trailing blanks and NULs. Most slots are
// short texts in wide padded fields, so the padding is skipped eight bytes
// at a time: a byte is a blank or a NUL exactly when OR-ing 0x20 into it
// gives a blank.
std::size_t trimmed_length(const char* cell, std::size_t length) {
  constexpr std::uint64_t blanks = 0x2020202020202020ULL;
  while (length >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, cell + length - 8, sizeof word);
    if ((word | blanks) != blanks) {
      break;
    }
    length -= 8;
  }
  while (length > 0 && (cell[length - 1] == ' ' || cell[length - 1] == '\0')) {
    --length;
  }
  return length;
}

}  // namespace

text_cells::text_cells(std::vector<char> flat, int slot_width)
    : bytes(std::move(flat)), width(slot_width > 0 ? static_cast<std::size_t>(slot_width) : 0) {
  count = width == 0 ? 0 : bytes.size() / width;
}

std::string_view text_cells::operator[](std::size_t slot) const {
  if (slot >= count) {
    throw std::out_of_range("Text slot " + std::to_string(slot) + " is outside the " +
                            std::to_string(count) + " read");
  }
  const char* cell = bytes.data() + slot * width;
  return {cell, trimmed_length(cell, width)};
}
