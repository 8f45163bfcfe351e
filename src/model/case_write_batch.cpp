// Gathered cell writes: each element's cells sorted, the last put of a cell
// kept, and every run of consecutive cells written in one call, so a save
// that changes thousands of items pays per element, not per item.

#include "model/case_write_batch.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "model/case_file_io.h"

template <typename T>
void case_write_batch::put(std::map<column_key, column<T>>& columns, std::string_view group,
                           std::string_view element, int cell, int position,
                           std::vector<T> values) {
  column<T>& target = columns[column_key{std::string(group), std::string(element), position}];
  if (target.cells.empty()) {
    target.per_cell = values.size();
  } else if (values.size() != target.per_cell) {
    // case_io refuses a wrong count by its own check when written one by one.
    throw std::invalid_argument(std::string(group) + "/" + std::string(element) + " takes " +
                                std::to_string(target.per_cell) + " values, not " +
                                std::to_string(values.size()));
  }
  target.cells.push_back(cell);
  std::move(values.begin(), values.end(), std::back_inserter(target.values));
}

template <typename T, typename Write>
void case_write_batch::write_runs(std::map<column_key, column<T>>& columns, Write write) {
  for (auto& [key, source] : columns) {
    const auto& [group, element, position] = key;
    std::vector<std::size_t> order(source.cells.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable: of two puts to one cell the later comes last and is kept.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return source.cells[a] < source.cells[b];
    });
    std::size_t i = 0;
    while (i < order.size()) {
      const int first = source.cells[order[i]];
      int next = first;
      std::vector<T> run;
      for (; i < order.size() && source.cells[order[i]] <= next; ++i) {
        const bool last_of_cell =
            i + 1 == order.size() || source.cells[order[i + 1]] != source.cells[order[i]];
        if (!last_of_cell) {
          continue;
        }
        const auto from =
            source.values.begin() + static_cast<std::ptrdiff_t>(order[i] * source.per_cell);
        std::move(from, from + static_cast<std::ptrdiff_t>(source.per_cell),
                  std::back_inserter(run));
        next = source.cells[order[i]] + 1;
      }
      write(group, element, position, first, next - first, std::move(run));
    }
  }
  columns.clear();
}

void case_write_batch::put_texts(std::string_view group, std::string_view element, int cell,
                                 std::vector<std::string> values) {
  put(texts, group, element, cell, -1, std::move(values));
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
  write_runs(texts, [&](const std::string& group, const std::string& element, int position,
                        int first, int cells, std::vector<std::string> values) {
    if (position < 0) {
      case_io::write_run_texts(file, group, element, first, cells, std::move(values));
    } else {
      case_io::write_run_texts_at(file, group, element, first, position, std::move(values));
    }
  });
  write_runs(ints, [&](const std::string& group, const std::string& element, int position,
                       int first, int cells, std::vector<int> values) {
    (void)position;
    case_io::write_run_ints(file, group, element, first, cells, std::move(values));
  });
  write_runs(reals, [&](const std::string& group, const std::string& element, int position,
                        int first, int cells, std::vector<float> values) {
    if (position < 0) {
      case_io::write_run_reals(file, group, element, first, cells, std::move(values));
    } else {
      case_io::write_run_reals_at(file, group, element, first, position, std::move(values));
    }
  });
}
