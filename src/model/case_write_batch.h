#ifndef TARNO_MODEL_CASE_WRITE_BATCH_H_
#define TARNO_MODEL_CASE_WRITE_BATCH_H_

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "file_access/vobex_file.h"

// Cell writes of many items gathered and written with one library call per
// element (and position) and run of consecutive cells, instead of one call
// per cell. A later put to the same cell wins, as a later write would. The
// values are checked as case_io checks them, when written; a caller that
// reads what it put must write first.
class case_write_batch {
 public:
  // Every value of the element in the cell.
  // width: as case_io writes the element when -1, else passed to the library.
  void put_texts(std::string_view group, std::string_view element, int cell,
                 std::vector<std::string> values, int width = -1);
  void put_ints(std::string_view group, std::string_view element, int cell,
                std::vector<int> values);
  void put_reals(std::string_view group, std::string_view element, int cell,
                 std::vector<float> values);
  // One value of the cell at the 0-based position.
  void put_real_at(std::string_view group, std::string_view element, int cell, int position,
                   float value);
  void put_text_at(std::string_view group, std::string_view element, int cell, int position,
                   std::string value);

  // Writes everything put and empties the batch.
  void write(vobex_file& file);

 private:
  // Whole cells have position -1.
  using column_key = std::tuple<std::string, std::string, int>;
  template <typename T>
  struct column {
    std::vector<int> cells;
    // Values of cells[i]: per_cell of them from i * per_cell.
    std::vector<T> values;
    std::size_t per_cell = 0;
    int width = -1;
  };
  template <typename T>
  static column<T>& put(std::map<column_key, column<T>>& columns, std::string_view group,
                        std::string_view element, int cell, int position, std::vector<T> values);
  template <typename T, typename Order, typename Write>
  static void write_runs(std::map<column_key, column<T>>& columns, Order& order, Write write);

  std::map<column_key, column<std::string>> texts;
  std::map<column_key, column<int>> ints;
  std::map<column_key, column<float>> reals;
};

#endif  // TARNO_MODEL_CASE_WRITE_BATCH_H_
