// Storage of one column in memory: growing it as writes address new cells, and
// laying it out compactly for the file.
#ifndef VOBEX_SRC_COLUMN_H_
#define VOBEX_SRC_COLUMN_H_

#include <cstddef>
#include <span>
#include <vector>

#include "model.h"

namespace vobex {

// Unwritten values: zero for numbers, blanks for texts.
std::byte fill_of(const Element& element);

// Bytes of a column laid out at extents (0 when any extent is 0).
uint64_t column_bytes(const Group& group, const Element& element, const Extents& extents);

// Makes a loaded column hold every index up to need in each group dimension,
// keeping its values; variable dimensions other than the last grow geometrically
// so cell-by-cell writes stay linear. Fails past kMaxColumnBytes.
void ensure_caps(Column& column, const Group& group, const Element& element, const Extents& need);

// The column's bytes laid out at the group's written extents, as the file
// stores them: a view of the column itself when its layout allows, else a
// compacted copy in scratch. The column must be loaded.
std::span<const std::byte> stored_bytes(Column& column, const Group& group, const Element& element,
                                        std::vector<std::byte>& scratch);

}  // namespace vobex

#endif  // VOBEX_SRC_COLUMN_H_
