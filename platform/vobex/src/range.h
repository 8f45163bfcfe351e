// Range addressing: turns the five (start, stop, step) triples of a call into
// the axes of a copy between a column and the caller's flat buffer.
#ifndef VOBEX_SRC_RANGE_H_
#define VOBEX_SRC_RANGE_H_

#include <cstddef>
#include <cstdint>
#include <utility>

#include "model.h"

namespace vobex {

// One dimension of a copy. dim < group dimensions: a group dimension, else value
// dimension dim - group dimensions. first is 0-based.
struct Axis {
  int dim;
  uint64_t first, count, step;
};

struct Selection {
  Axis axes[2 * kMaxDims];  // in flat buffer order, fastest first
  int axis_count = 0;
  uint64_t values = 0;  // 0: an empty range
  Extents highest{};    // per group dimension, the highest 1-based index addressed
};

enum class Direction { read, write };

// Checks the triples against the group's and element's dimensions; throws
// VOBEX_E_RANGE with a message naming the group, element and dimension.
Selection select(const Group& group, const Element& element, const int* index, Direction direction);

// Byte offsets of one step in each dimension of a column laid out at caps.
struct Layout {
  uint64_t stride[2 * kMaxDims];
};
Layout layout_of(const Group& group, const Element& element, const Extents& caps);

// True when the flat buffer of selection is the whole column byte for byte.
bool is_whole_column(const Selection& selection, const Layout& layout, const Element& element,
                     uint64_t column_bytes);

// Copies between a column's bytes and the flat buffer; the column must hold
// every addressed index (caps at least selection.highest).
void copy_out(const std::byte* column, const Selection& selection, const Layout& layout,
              const Element& element, std::byte* flat);
// copy_in returns the lowest and the end of the highest byte written.
std::pair<uint64_t, uint64_t> copy_in(std::byte* column, const Selection& selection,
                                      const Layout& layout, const Element& element,
                                      const std::byte* flat);

// copy_out for a column that holds less than the selection addresses (caps
// below selection.highest): values past caps read as unwritten. Value by value;
// only columns written less far than their group take this way.
void copy_out_clipped(const std::byte* column, const Extents& caps, const Selection& selection,
                      const Layout& layout, const Group& group, const Element& element,
                      std::byte* flat);

}  // namespace vobex

#endif  // VOBEX_SRC_RANGE_H_
