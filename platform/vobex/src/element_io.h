// Reading and writing the values of one element of one group over a range.
#ifndef VOBEX_SRC_ELEMENT_IO_H_
#define VOBEX_SRC_ELEMENT_IO_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model.h"

namespace vobex {

struct Target {
  Image& image;
  Group& group;
  const Element& element;
  Column& column;
};

// The group and the element of its cell; fails naming whichever is missing.
Target find_target(Image& image, std::string_view group, std::string_view element);

// Fills at most room bytes of out with the range's values in flat order.
void read_values(const Target& target, const int* index, std::byte* out, uint64_t room);

// Takes the range's values from in; grows variable dimensions.
void write_values(const Target& target, const int* index, const std::byte* in);

}  // namespace vobex

#endif  // VOBEX_SRC_ELEMENT_IO_H_
