/*
 * Turns the (start, stop, step) triples of a read or write into a Selection, the axes of a copy in
 * flat-buffer order, and moves bytes along those axes between a column and a dense flat buffer.
 * select validates the triples and orders the axes. layout_of gives the byte strides of a column
 * laid out at given caps. plan merges axes into as few runs as the strides allow, and run walks
 * them like an odometer for copy_out and copy_in; copy_out_clipped instead goes value by value,
 * for a column whose caps fall short of the selection.
 */
#include "range.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "error.h"
#include "vobex/vobex.h"

namespace vobex {
namespace {

struct Triple {
  int64_t start, stop, step;
};

[[noreturn]] void bad_range(const Group& group, const Element& element, const std::string& why) {
  fail(VOBEX_E_RANGE, "bad range for element " + quoted(element.name) + " of group " +
                          quoted(group.name) + ": " + why);
}

// Highest index a read may address in group dimension d.
uint64_t readable(const Group& group, int d) {
  // The first group dimension, and any variable one, can be read only as far as written; a later
  // fixed dimension can be read to its declared size even where nothing was written.
  if (d == 0 || group.dims[d] == 0) {
    return group.written[d];
  }
  return group.dims[d];
}

// Triples are taken from the front: the first all-zero triple ends them, and any nonzero triple
// after it fails. Each used triple addresses one dimension, group dimensions first, so a
// 2-dimensional group of 1-dimensional elements allows at most 3.
int used_triples(const Group& group, const Element& element, const int* index) {
  int used = 0;
  while (used < kMaxDims && (index[3 * used] | index[3 * used + 1] | index[3 * used + 2]) != 0) {
    ++used;
  }
  for (int t = used; t < kMaxDims; ++t) {
    if ((index[3 * t] | index[3 * t + 1] | index[3 * t + 2]) != 0) {
      bad_range(group, element, "triple " + std::to_string(t + 1) + " follows an unused triple");
    }
  }
  int dims = static_cast<int>(group.dims.size() + element.dims.size());
  if (used > dims) {
    bad_range(
        group, element,
        std::to_string(used) + " triples address only " + std::to_string(dims) + " dimensions");
  }
  return used;
}

// start and last are 1-based; last is the highest index the triple reaches, not its stop. Value
// dimensions are checked only against the element's sizes, and group dimensions against a fixed
// size, what may be read, and kMaxIndex.
void check_bounds(const Group& group, const Element& element, int dim, int64_t start, uint64_t last,
                  Direction direction) {
  std::string where = " in dimension " + std::to_string(dim + 1);
  if (start < 1) {
    bad_range(group, element, "index " + std::to_string(start) + where + " is below 1");
  }
  int group_dims = static_cast<int>(group.dims.size());
  if (dim >= group_dims) {
    uint64_t size = element.dims[dim - group_dims];
    if (last > size) {
      bad_range(group, element,
                "index " + std::to_string(last) + where + " is past the element's " +
                    std::to_string(size) + " values");
    }
    return;
  }
  uint64_t fixed = group.dims[dim];
  if (fixed != 0 && last > fixed) {
    bad_range(group, element,
              "index " + std::to_string(last) + where + " is past the fixed size " +
                  std::to_string(fixed));
  }
  if (direction == Direction::read && last > readable(group, dim)) {
    bad_range(group, element,
              "index " + std::to_string(last) + where + " is past the highest index written (" +
                  std::to_string(readable(group, dim)) + ")");
  }
  if (last > kMaxIndex) {
    bad_range(group, element, "index " + std::to_string(last) + where + " is too large");
  }
}

// The extent of a dimension no triple addresses: a value dimension's size; for a read, what may be
// read; for a write, the fixed size or, for a variable dimension, what has been written so far.
uint64_t whole(const Group& group, const Element& element, int dim, Direction direction) {
  int group_dims = static_cast<int>(group.dims.size());
  if (dim >= group_dims) {
    return element.dims[dim - group_dims];
  }
  if (direction == Direction::read) {
    return readable(group, dim);
  }
  return group.dims[dim] != 0 ? group.dims[dim] : group.written[dim];
}

}  // namespace

Selection select(const Group& group, const Element& element, const int* index,
                 Direction direction) {
  int used = used_triples(group, element, index);
  int group_dims = static_cast<int>(group.dims.size());
  int dims = group_dims + static_cast<int>(element.dims.size());
  Axis addressed[kMaxDims];
  int64_t starts[kMaxDims];
  bool empty = false;
  for (int t = 0; t < used; ++t) {
    Triple tr{index[3 * t], index[3 * t + 1], index[3 * t + 2]};
    starts[t] = tr.start;
    if (tr.step < 1) {
      bad_range(group, element,
                "step " + std::to_string(tr.step) + " in dimension " + std::to_string(t + 1) +
                    " is below 1");
    }
    // For start 2, stop 9, step 3: (9 - 2) / 3 + 1 = 3 values, at indices 2, 5 and 8; a stop below
    // the start gives none, which empties the whole range before any bounds check.
    uint64_t count =
        tr.stop < tr.start ? 0 : static_cast<uint64_t>((tr.stop - tr.start) / tr.step) + 1;
    empty = empty || count == 0;
    addressed[t] = {t, 0, count, static_cast<uint64_t>(tr.step)};
  }
  Selection s;
  if (empty) {
    return s;
  }
  for (int t = 0; t < used; ++t) {
    Axis& a = addressed[t];
    // The highest index reached, 2 + 2 * 3 = 8 with the numbers above; only this is checked, so a
    // stop past a bound passes if no step lands there.
    uint64_t last = static_cast<uint64_t>(starts[t] + static_cast<int64_t>((a.count - 1) * a.step));
    check_bounds(group, element, t, starts[t], last, direction);
    a.first = static_cast<uint64_t>(starts[t] - 1);
  }
  // Dimensions no triple addresses come innermost, value dimensions first.
  for (int d = group_dims; d < dims; ++d) {
    if (d >= used) {
      s.axes[s.axis_count++] = {d, 0, whole(group, element, d, direction), 1};
    }
  }
  for (int d = 0; d < group_dims; ++d) {
    if (d >= used) {
      s.axes[s.axis_count++] = {d, 0, whole(group, element, d, direction), 1};
    }
  }
  // Reals vary the first addressed index fastest, integers and texts the last.
  for (int i = 0; i < used; ++i) {
    int t = element.type == Type::real ? i : used - 1 - i;
    s.axes[s.axis_count++] = addressed[t];
  }
  s.values = 1;
  for (int i = 0; i < s.axis_count; ++i) {
    s.values *= s.axes[i].count;
  }
  for (int i = 0; i < s.axis_count; ++i) {
    const Axis& a = s.axes[i];
    if (a.dim < group_dims) {
      // The 1-based highest index, e.g. first 1, count 3, step 3 gives 8: copy_out and copy_in
      // need caps at least this large.
      s.highest[a.dim] = a.count == 0 ? 0 : a.first + 1 + (a.count - 1) * a.step;
    }
  }
  // A dimension taken whole can have extent 0 when nothing is written yet; the product is then 0
  // and the selection is empty, with no axes.
  if (s.values == 0) {
    s.axis_count = 0;
  }
  return s;
}

// Cells follow each other with the first group dimension fastest, each cell_bytes long, and a
// cell's values run with the first value dimension fastest. For cell_bytes 24 and caps {10, 4},
// the strides are 24 and 240; for width 4 and value dims {3, 2}, they are 4 and 12.
Layout layout_of(const Group& group, const Element& element, const Extents& caps) {
  Layout layout{};
  int group_dims = static_cast<int>(group.dims.size());
  uint64_t stride = element.cell_bytes;
  for (int d = 0; d < group_dims; ++d) {
    layout.stride[d] = stride;
    stride *= caps[d];
  }
  stride = element.width;
  for (size_t j = 0; j < element.dims.size(); ++j) {
    layout.stride[group_dims + j] = stride;
    stride *= element.dims[j];
  }
  return layout;
}

namespace {

// The copy as runs: base offset, then per axis a count and a byte step in the
// column, neighbouring axes merged where the column is contiguous across them.
struct Walk {
  uint64_t base = 0;
  uint64_t count[2 * kMaxDims];
  uint64_t step[2 * kMaxDims];
  int axes = 0;
};

// An axis with one index only adds to base. An axis whose step equals the span of the one before
// it continues that one and is folded in: count 3 step 4, followed by a step 12 axis of count 2,
// becomes count 6 step 4. With no axis left, one run of count 1 stands for the single value.
Walk plan(const Selection& s, const Layout& layout) {
  Walk w;
  for (int i = 0; i < s.axis_count; ++i) {
    const Axis& a = s.axes[i];
    uint64_t stride = layout.stride[a.dim];
    w.base += a.first * stride;
    if (a.count == 1) {
      continue;  // a single index fits any neighbour
    }
    uint64_t step = stride * a.step;
    if (w.axes > 0 && step == w.count[w.axes - 1] * w.step[w.axes - 1]) {
      w.count[w.axes - 1] *= a.count;
      continue;
    }
    w.count[w.axes] = a.count;
    w.step[w.axes] = step;
    ++w.axes;
  }
  if (w.axes == 0) {
    w.count[0] = 1;
    w.step[0] = 0;
    w.axes = 1;
  }
  return w;
}

template <class Copy>
void run(const Selection& s, const Layout& layout, uint64_t value_size, Copy copy) {
  if (s.values == 0) {
    return;
  }
  Walk w = plan(s, layout);
  int inner = 0;
  uint64_t run_bytes = value_size;
  // A contiguous innermost axis is copied whole by each run, and the odometer starts at the next
  // axis; otherwise each run is one value.
  if (w.step[0] == value_size || w.count[0] == 1) {
    run_bytes = w.count[0] * value_size;
    inner = 1;
  }
  uint64_t index[2 * kMaxDims] = {};
  uint64_t offset = w.base;
  uint64_t flat = 0;
  // An odometer: a step moves offset on, and a wrap takes back that axis's whole span and carries
  // to the next axis; a carry past the last axis ends the walk. flat grows by run_bytes each time,
  // so the buffer is dense in selection order.
  for (;;) {
    copy(offset, flat, run_bytes);
    flat += run_bytes;
    int k = inner;
    for (; k < w.axes; ++k) {
      offset += w.step[k];
      if (++index[k] < w.count[k]) {
        break;
      }
      offset -= w.step[k] * w.count[k];
      index[k] = 0;
    }
    if (k == w.axes) {
      return;
    }
  }
}

}  // namespace

bool is_whole_column(const Selection& s, const Layout& layout, const Element& element,
                     uint64_t column_bytes) {
  if (s.values == 0) {
    return false;
  }
  Walk w = plan(s, layout);
  // Whole when a single contiguous run from byte 0 covers exactly column_bytes.
  return w.axes == 1 && w.base == 0 && (w.step[0] == element.width || w.count[0] == 1) &&
         w.count[0] * element.width == column_bytes;
}

void copy_out(const std::byte* column, const Selection& s, const Layout& layout,
              const Element& element, std::byte* flat) {
  run(s, layout, element.width,
      [&](uint64_t at, uint64_t to, uint64_t n) { std::memcpy(flat + to, column + at, n); });
}

std::pair<uint64_t, uint64_t> copy_in(std::byte* column, const Selection& s, const Layout& layout,
                                      const Element& element, const std::byte* flat) {
  // An empty selection copies nothing and returns {UINT64_MAX, 0}, with lowest above end.
  uint64_t lowest = UINT64_MAX, end = 0;
  run(s, layout, element.width, [&](uint64_t at, uint64_t from, uint64_t n) {
    std::memcpy(column + at, flat + from, n);
    lowest = std::min(lowest, at);
    end = std::max(end, at + n);
  });
  return {lowest, end};
}

void copy_out_clipped(const std::byte* column, const Extents& caps, const Selection& s,
                      const Layout& layout, const Group& group, const Element& element,
                      std::byte* flat) {
  // Value by value in run's order: index is an odometer over the axes, the first fastest. A value
  // is copied only if every group-dimension position lies below caps; value dimensions always lie
  // inside a cell. The rest is filled with spaces for text and with zero bytes otherwise.
  int group_dims = static_cast<int>(group.dims.size());
  std::byte fill = element.type == Type::text ? std::byte{' '} : std::byte{0};
  uint64_t width = element.width;
  uint64_t index[2 * kMaxDims] = {};
  for (uint64_t v = 0; v < s.values; ++v) {
    bool inside = true;
    uint64_t offset = 0;
    for (int i = 0; i < s.axis_count; ++i) {
      const Axis& a = s.axes[i];
      uint64_t at = a.first + index[i] * a.step;
      inside = inside && (a.dim >= group_dims || at < caps[a.dim]);
      offset += at * layout.stride[a.dim];
    }
    if (inside) {
      std::memcpy(flat + v * width, column + offset, width);
    } else {
      std::memset(flat + v * width, static_cast<int>(fill), width);
    }
    for (int i = 0; i < s.axis_count && ++index[i] == s.axes[i].count; ++i) {
      index[i] = 0;
    }
  }
}

}  // namespace vobex
