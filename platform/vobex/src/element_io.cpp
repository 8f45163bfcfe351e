/*
 * Moves the values of one element of one group between a caller's buffer and that element's
 * column. find_target resolves the names to a Target of references into the image. read_values and
 * write_values turn the index array into a Selection and copy between the buffer and the column
 * laid out at its caps, loading the column from the file first when needed. A write also grows the
 * caps, widens the group's written extents and marks the column and the image as changed.
 */
#include "element_io.h"

#include <algorithm>

#include "column.h"
#include "error.h"
#include "format.h"
#include "range.h"
#include "vobex/vobex.h"

namespace vobex {

Target find_target(Image& image, std::string_view group_name, std::string_view element_name) {
  Group& group = image.group(group_name);
  const Cell& cell = image.cells[group.cell];
  // slot gives the element's position within the cell, and that position indexes both the cell's
  // element list and the group's columns.
  auto slot = cell.slot.find(element_name);
  if (slot == cell.slot.end()) {
    image.element_number(element_name);  // the better message when it exists nowhere
    fail(VOBEX_E_NOT_FOUND, "element " + quoted(element_name) + " is not in cell " +
                                quoted(cell.name) + " of group " + quoted(group.name) +
                                " in file '" + image.path + "'");
  }
  return {image, group, image.elements[cell.elements[slot->second]], group.columns[slot->second]};
}

void read_values(const Target& t, const int* index, std::byte* out, uint64_t room) {
  if (index == nullptr) {
    fail(VOBEX_E_ARGUMENT, "the index array is a null pointer");
  }
  Selection s = select(t.group, t.element, index, Direction::read);
  uint64_t bytes = s.values * t.element.width;
  if (room < bytes) {
    fail(VOBEX_E_RANGE, "room of " + std::to_string(room) + " bytes is too small for the " +
                            std::to_string(bytes) + " bytes of element " + quoted(t.element.name) +
                            " of group " + quoted(t.group.name));
  }
  // A range with no values returns before the buffer is checked, so out may be null then.
  if (bytes == 0) {
    return;
  }
  if (out == nullptr) {
    fail(VOBEX_E_ARGUMENT, "the buffer is a null pointer");
  }
  Column& c = t.column;
  if (!c.loaded) {
    // A read of the whole column goes straight from the file to the caller.
    if (is_whole_column(s, layout_of(t.group, t.element, c.caps), t.element, c.disk_size)) {
      read_column_into(t.image, t.group, t.element, c, out);
      return;
    }
    load_column(t.image, t.group, t.element, c);
  }
  Layout layout = layout_of(t.group, t.element, c.caps);
  for (size_t d = 0; d < t.group.dims.size(); ++d) {
    // If the selection goes past the caps in any one dimension, the clipped copy is used.
    if (s.highest[d] > c.caps[d]) {
      // Written less far than its group (or a fixed size): reading must not
      // allocate, so the missing part reads as unwritten.
      copy_out_clipped(c.data.data(), c.caps, s, layout, t.group, t.element, out);
      return;
    }
  }
  copy_out(c.data.data(), s, layout, t.element, out);
}

void write_values(const Target& t, const int* index, const std::byte* in) {
  if (index == nullptr) {
    fail(VOBEX_E_ARGUMENT, "the index array is a null pointer");
  }
  Selection s = select(t.group, t.element, index, Direction::write);
  // An empty range changes nothing: there is no load and no growth, and in may be null.
  if (s.values == 0) {
    return;
  }
  if (in == nullptr) {
    fail(VOBEX_E_ARGUMENT, "the buffer is a null pointer");
  }
  Column& c = t.column;
  if (!c.loaded) {
    load_column(t.image, t.group, t.element, c);
  }
  // The caps grow before the layout is taken, because the layout depends on them.
  ensure_caps(c, t.group, t.element, s.highest);
  const auto [from, to] =
      copy_in(c.data.data(), s, layout_of(t.group, t.element, c.caps), t.element, in);
  // copy_in reports the span of bytes it changed, and note_change records that span on the column.
  note_change(c, from, to);
  for (size_t d = 0; d < t.group.dims.size(); ++d) {
    // written only ever grows, reaching the highest index that any write has touched.
    t.group.written[d] = std::max(t.group.written[d], s.highest[d]);
  }
  c.checksum_current = false;
  t.image.dirty = true;
}

}  // namespace vobex
