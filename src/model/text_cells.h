#ifndef TARNO_MODEL_TEXT_CELLS_H_
#define TARNO_MODEL_TEXT_CELLS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The texts of one element over many cells as the file library hands them
// over: fixed-width padded slots in one buffer. A slot reads as its text
// without trailing blanks and NULs, as the string reads give it, but no
// string is made until a caller keeps one.
class text_cells {
 public:
  text_cells() = default;
  // flat: slots of width bytes each (its size a multiple of width).
  text_cells(std::vector<char> flat, int width);

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The slot's text; valid while this object lives. Slots are 0-based.
  std::string_view operator[](std::size_t slot) const;
  std::string text(std::size_t slot) const { return std::string((*this)[slot]); }

 private:
  std::vector<char> bytes;
  std::size_t width = 0;
  std::size_t count = 0;
};

#endif  // TARNO_MODEL_TEXT_CELLS_H_
