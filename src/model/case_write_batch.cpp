// Gathered cell writes: each element's cells sorted, the last put of a cell
// kept, and every run of consecutive cells written in one call, so a save
// that changes thousands of items pays per element, not per item.

#include "model/case_write_batch.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "model/case_file_io.h"

namespace {

// The put that each cell keeps, in cell order: of two puts to one cell the
// later comes last in the stable order and is kept. The elements of one kind
// of item share their cells, so the order of the last cells is kept.
class put_order {
 public:
  // Gives the indices of the puts this batch keeps, sorted by cell with one per cell. For cells
  // {5,3,5,4}, the stable sort gives indices {1,3,0,2} (cells 3,4,5,5), and the unique from the
  // back keeps {1,3,2}, the later put to cell 5. The reference stays valid only until the next
  // call with other cells.
  const std::vector<std::size_t>& of(const std::vector<int>& cells) {
    // The comparison is by content, so columns of one item kind that were put to the same cells
    // reuse the order worked out for the first of them.
    if (cells == last_cells) {
      return kept;
    }
    last_cells = cells;
    kept.resize(cells.size());
    std::iota(kept.begin(), kept.end(), std::size_t{0});
    std::stable_sort(kept.begin(), kept.end(),
                     [&](std::size_t a, std::size_t b) { return cells[a] < cells[b]; });
    // Unique from the back: the kept puts end up at the back.
    const auto last_puts =
        std::unique(kept.rbegin(), kept.rend(),
                    [&](std::size_t a, std::size_t b) { return cells[a] == cells[b]; });
    // The reverse unique packs the kept indices at the back, so the duplicates left at the front
    // are erased.
    kept.erase(kept.begin(), last_puts.base());
    return kept;
  }

 private:
  std::vector<int> last_cells;
  std::vector<std::size_t> kept;
};

}  // namespace

template <typename T>
case_write_batch::column<T>& case_write_batch::put(std::map<column_key, column<T>>& columns,
                                                   std::string_view group, std::string_view element,
                                                   int cell, int position, std::vector<T> values) {
  // A column is keyed by group, element and position. operator[] makes an empty column on the
  // first put to a key.
  column<T>& target = columns[column_key{std::string(group), std::string(element), position}];
  // The first put fixes how many values each cell takes, and every later put to the column must
  // bring the same count.
  if (target.cells.empty()) {
    target.per_cell = values.size();
  } else if (values.size() != target.per_cell) {
    // case_io refuses a wrong count by its own check when written one by one.
    throw std::invalid_argument(std::string(group) + "/" + std::string(element) + " takes " +
                                std::to_string(target.per_cell) + " values, not " +
                                std::to_string(values.size()));
  }
  // The values lie flat, one block per put, so the values of put i start at i * per_cell.
  target.cells.push_back(cell);
  std::move(values.begin(), values.end(), std::back_inserter(target.values));
  return target;
}

template <typename T, typename Order, typename Write>
void case_write_batch::write_runs(std::map<column_key, column<T>>& columns, Order& order,
                                  Write write) {
  for (auto& [key, source] : columns) {
    const auto& [group, element, position] = key;
    const std::size_t per_cell = source.per_cell;
    // The column's cells are not changed before the loop ends, so kept stays valid for the whole
    // loop.
    const std::vector<std::size_t>& kept = order.of(source.cells);
    std::size_t i = 0;
    while (i < kept.size()) {
      std::size_t end = i + 1;
      // A run grows while each kept cell is one more than the one before. Kept cells 3,4,5,9 give
      // two writes: first 3 with 3 cells, then first 9 with 1 cell.
      while (end < kept.size() && source.cells[kept[end]] == source.cells[kept[end - 1]] + 1) {
        ++end;
      }
      const int first = source.cells[kept[i]];
      const int cells = static_cast<int>(end - i);
      std::vector<T> run;
      // One run covering all the puts, with no duplicate cell and puts already in cell order,
      // means the stored values are already the run, so they are moved instead of gathered.
      if (i == 0 && end == kept.size() && kept.size() == source.cells.size() &&
          std::is_sorted(source.cells.begin(), source.cells.end())) {
        // Put in cell order already: the values are the run.
        run = std::move(source.values);
      } else {
        run.reserve((end - i) * per_cell);
        for (std::size_t k = i; k < end; ++k) {
          // kept[k] is the index of a put, and multiplying by per_cell gives the offset of its
          // block in the flat values.
          const auto from = source.values.begin() + static_cast<std::ptrdiff_t>(kept[k] * per_cell);
          std::move(from, from + static_cast<std::ptrdiff_t>(per_cell), std::back_inserter(run));
        }
      }
      write(group, element, position, source.width, first, cells, std::move(run));
      i = end;
    }
  }
  // Clearing empties the batch for the next round and drops any values that were moved out.
  columns.clear();
}

void case_write_batch::put_texts(std::string_view group, std::string_view element, int cell,
                                 std::vector<std::string> values, int width) {
  // Position -1 marks whole-cell values. The _at puts give a position and one value per cell.
  column<std::string>& target = put(texts, group, element, cell, -1, std::move(values));
  // The width is taken from the first put to the column. A second, different width is refused
  // rather than letting one win.
  if (target.cells.size() == 1) {
    target.width = width;
  } else if (target.width != width) {
    throw std::invalid_argument(std::string(group) + "/" + std::string(element) +
                                " is written with two widths");
  }
}

void case_write_batch::put_ints(std::string_view group, std::string_view element, int cell,
                                std::vector<int> values) {
  put(ints, group, element, cell, -1, std::move(values));
}

void case_write_batch::put_reals(std::string_view group, std::string_view element, int cell,
                                 std::vector<float> values) {
  put(reals, group, element, cell, -1, std::move(values));
}

void case_write_batch::put_real_at(std::string_view group, std::string_view element, int cell,
                                   int position, float value) {
  put(reals, group, element, cell, position, std::vector<float>{value});
}

void case_write_batch::put_text_at(std::string_view group, std::string_view element, int cell,
                                   int position, std::string value) {
  put(texts, group, element, cell, position, std::vector<std::string>{std::move(value)});
}

void case_write_batch::write(vobex_file& file) {
  // A single put_order is shared by texts, ints and reals, so a cell list cached for one kind also
  // serves the others.
  put_order order;
  write_runs(texts, order,
             [&](const std::string& group, const std::string& element, int position, int width,
                 int first, int cells, std::vector<std::string> values) {
               // Whole-cell texts with a width of zero or more go straight to the file library,
               // one string per cell. Texts with a negative width go through case_io.
               if (position < 0 && width >= 0) {
                 file.write_string_elements(group, element, first, first + cells - 1, 1, width,
                                            std::move(values));
               } else if (position < 0) {
                 case_io::write_run_texts(file, group, element, first, cells, std::move(values));
               } else {
                 case_io::write_run_texts_at(file, group, element, first, position,
                                             std::move(values));
               }
             });
  write_runs(ints, order,
             [&](const std::string& group, const std::string& element, int position, int width,
                 int first, int cells, std::vector<int> values) {
               (void)position;
               (void)width;
               // Ints have no positioned put, so position and width are unused here.
               case_io::write_run_ints(file, group, element, first, cells, std::move(values));
             });
  write_runs(reals, order,
             [&](const std::string& group, const std::string& element, int position, int width,
                 int first, int cells, std::vector<float> values) {
               (void)width;
               // Positioned reals come only from put_real_at, so each cell of the run carries a
               // single value.
               if (position < 0) {
                 case_io::write_run_reals(file, group, element, first, cells, std::move(values));
               } else {
                 case_io::write_run_reals_at(file, group, element, first, position,
                                             std::move(values));
               }
             });
}
