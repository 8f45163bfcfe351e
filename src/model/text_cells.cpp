#include "model/text_cells.h"

#include <stdexcept>
#include <utility>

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
  std::size_t length = width;
  while (length > 0 && (cell[length - 1] == ' ' || cell[length - 1] == '\0')) {
    --length;
  }
  return {cell, length};
}
