/*
 * Keeps each column as a dense grid whose first group dimension varies fastest, sized by its caps
 * rather than by what was written. ensure_caps grows the caps before a write: it extends the
 * buffer in place when only the last dimension grows, and otherwise lays the grid out anew with
 * copy_grid. stored_bytes later compacts the grid to the group's written extents for the file.
 * fill_of supplies the value of every cell that no write has reached.
 */
#include "column.h"

#include <algorithm>
#include <cstring>

#include "error.h"
#include "vobex/vobex.h"

namespace vobex {
namespace {

// Copies the cells within extent from a grid laid out at from_caps to one laid
// out at to_caps; rows along the first dimension are contiguous in both.
void copy_grid(const std::byte* from, const Extents& from_caps, std::byte* to,
               const Extents& to_caps, const Extents& extent, int dims, uint64_t cell_bytes) {
  // An empty extent anywhere means there are no cells; without this check the loop below would
  // copy the first row before it tests the higher indexes.
  for (int d = 0; d < dims; ++d) {
    if (extent[d] == 0) {
      return;
    }
  }
  uint64_t row = extent[0] * cell_bytes;
  uint64_t index[kMaxDims] = {};
  for (;;) {
    // Each offset is the index times a stride built up from the caps. For example, with 4-byte
    // cells, from_caps {2,5}, to_caps {4,5} and index {0,1}, from_at is 8 and to_at is 16, and
    // each copy moves one row of extent[0] cells.
    uint64_t from_at = 0, to_at = 0, from_stride = cell_bytes, to_stride = cell_bytes;
    for (int d = 0; d < dims; ++d) {
      from_at += index[d] * from_stride;
      to_at += index[d] * to_stride;
      from_stride *= from_caps[d];
      to_stride *= to_caps[d];
    }
    std::memcpy(to + to_at, from + from_at, row);
    // Advances the higher indexes like an odometer, starting at dimension 1; once every one of
    // them has wrapped, all rows have been copied.
    int d = 1;
    for (; d < dims; ++d) {
      if (++index[d] < extent[d]) {
        break;
      }
      index[d] = 0;
    }
    if (d >= dims) {
      return;
    }
  }
}

// Grows data to size bytes, the new ones set to fill, with room growing
// geometrically so that cell-by-cell appends stay linear. Bytes' own fills and
// copies go element by element; memset and memcpy run at memory speed.
void grow_bytes(Bytes& data, uint64_t size, std::byte fill) {
  size_t old = data.size();
  if (size > data.capacity()) {
    Bytes grown;
    // At least doubles the room: a column that grows one byte at a time past a capacity of 100
    // gets room for 200.
    grown.reserve(std::max<uint64_t>(size, 2 * data.capacity()));
    grown.resize(size);
    if (old > 0) {
      // memcpy is never handed the pointer of an empty buffer.
      std::memcpy(grown.data(), data.data(), old);
    }
    data.swap(grown);
  } else {
    data.resize(size);
  }
  // Runs after both branches, so every new byte takes the fill whichever path was taken.
  if (size > old) {
    std::memset(data.data() + old, static_cast<int>(fill), size - old);
  }
}

}  // namespace

std::byte fill_of(const Element& element) {
  return element.type == Type::text ? std::byte{' '} : std::byte{0};
}

uint64_t column_bytes(const Group& group, const Element& element, const Extents& extents) {
  uint64_t bytes = element.cell_bytes;
  for (size_t d = 0; d < group.dims.size(); ++d) {
    if (extents[d] == 0) {
      return 0;
    }
    // An overflowing product gives UINT64_MAX, which a caller comparing against a size limit sees
    // as too large.
    if (__builtin_mul_overflow(bytes, extents[d], &bytes)) {
      return UINT64_MAX;
    }
  }
  return bytes;
}

void ensure_caps(Column& column, const Group& group, const Element& element, const Extents& need) {
  int dims = static_cast<int>(group.dims.size());
  Extents caps = column.caps;
  bool grow = false;
  bool only_last = true;
  for (int d = 0; d < dims; ++d) {
    if (need[d] <= caps[d]) {
      continue;
    }
    grow = true;
    // The last dimension varies slowest, so growing it only appends to the buffer, whose room
    // already grows geometrically in grow_bytes.
    if (d == dims - 1) {
      caps[d] = need[d];
      continue;
    }
    only_last = false;
    // A fixed group dimension caps the growth at its size, and a variable one (0) at kMaxIndex.
    // For example, caps 4 and need 5 in a variable dimension give 8.
    uint64_t limit = group.dims[d] != 0 ? group.dims[d] : kMaxIndex;
    caps[d] = std::min(std::max(need[d], 2 * caps[d]), limit);
  }
  if (!grow) {
    return;
  }
  uint64_t bytes = column_bytes(group, element, caps);
  if (bytes > kMaxColumnBytes) {
    fail(VOBEX_E_RANGE, "element " + quoted(element.name) + " of group " + quoted(group.name) +
                            " would need more than 4 GiB");
  }
  // When only the last dimension grew, every existing cell keeps its offset, so the buffer is
  // extended in place.
  if (only_last) {
    grow_bytes(column.data, bytes, fill_of(element));
  } else {
    Bytes grown;
    grow_bytes(grown, bytes, fill_of(element));
    // Caps never shrink here, so keep equals the old caps and the whole old grid is copied into
    // the new layout.
    Extents keep{};
    for (int d = 0; d < dims; ++d) {
      keep[d] = std::min(column.caps[d], caps[d]);
    }
    copy_grid(column.data.data(), column.caps, grown.data(), caps, keep, dims, element.cell_bytes);
    column.data.swap(grown);
    // Laid out anew: no longer as in the file.
    column.matches_disk = false;
  }
  column.caps = caps;
}

std::span<const std::byte> stored_bytes(Column& column, const Group& group, const Element& element,
                                        std::vector<std::byte>& scratch) {
  uint64_t bytes = column_bytes(group, element, group.written);
  if (bytes == 0) {
    return {};
  }
  // The written extents can exceed this column's caps when other elements of the group were
  // written further; growing first puts fill values there for the copy.
  ensure_caps(column, group, element, group.written);
  int dims = static_cast<int>(group.dims.size());
  bool prefix = true;
  // The in-memory layout equals the stored one when every dimension but the last is held at
  // exactly its written extent; the written cells are then a leading prefix of data.
  for (int d = 0; d + 1 < dims; ++d) {
    prefix = prefix && column.caps[d] == group.written[d];
  }
  if (prefix) {
    return {column.data.data(), bytes};
  }
  scratch.assign(bytes, std::byte{0});
  copy_grid(column.data.data(), column.caps, scratch.data(), group.written, group.written, dims,
            element.cell_bytes);
  return {scratch.data(), bytes};
}

}  // namespace vobex
