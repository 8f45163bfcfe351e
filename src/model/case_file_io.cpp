/*
 * Reads and writes one element of a case-file group over a run of cells through vobex_file. Each
 * call sizes or checks its values from the element's case_element_layout, which gives the number
 * of values per cell, the text width and whether the file declares that width itself. A group and
 * element pair without a layout throws invalid_argument before any file call. Reads allocate cells
 * × count values and skip the file when there are no cells. Writes of one cell go through the run
 * writers, which check the value count first. The *_at writers put one value per cell at a single
 * position.
 */
#include "model/case_file_io.h"

#include <stdexcept>
#include <utility>

#include "items/tarno_stored_text.h"
#include "model/case_file_layout.h"

namespace case_io {
namespace {

// Every public call goes through here, so an unknown pair fails before the file is touched.
const case_element_layout& layout_of(std::string_view group, std::string_view element) {
  const case_element_layout* layout = find_case_element(group, element);
  if (layout == nullptr) {
    throw std::invalid_argument(std::string(element) + " is not an element of " +
                                std::string(group));
  }
  return *layout;
}

// A negative cell count counts as 0; 3 cells with 4 values per cell give 12 slots. The layout is
// still looked up, so an unknown element throws even for 0 cells.
std::size_t slots(std::string_view group, std::string_view element, int cells) {
  return static_cast<std::size_t>(cells > 0 ? cells : 0) *
         static_cast<std::size_t>(layout_of(group, element).count);
}

// Declared-width texts go with width 0: the file's own definition holds.
int call_width(std::string_view group, std::string_view element) {
  // With width 0 the library uses the file's own width; otherwise the layout's width is passed.
  const case_element_layout& layout = layout_of(group, element);
  return layout.declared ? 0 : layout.width;
}

// A write hands the library every value of the cell: fewer would let it read
// past the buffer, more would be ignored silently.
template <typename T>
void check_count(std::string_view group, std::string_view element, int cells,
                 const std::vector<T>& values) {
  // Zero or negative cells are refused even with no values; with 2 values per cell, 3 cells need
  // exactly 6.
  if (cells < 1 || values.size() != slots(group, element, cells)) {
    throw std::invalid_argument(std::string(group) + "/" + std::string(element) + " takes " +
                                std::to_string(slots(group, element, cells)) + " values, not " +
                                std::to_string(values.size()));
  }
}

}  // namespace

// Returns what get_maxdim_index reports for the group.
int cell_count(vobex_file& file, std::string_view group) {
  return file.get_maxdim_index(std::string(group));
}

int values_per_cell(std::string_view group, std::string_view element) {
  return layout_of(group, element).count;
}

std::vector<std::string> read_texts(vobex_file& file, std::string_view group,
                                    std::string_view element, int cells) {
  // The buffer is sized before the call; with 0 cells there is no file call and the result is
  // empty.
  std::vector<std::string> values(slots(group, element, cells));
  if (cells > 0) {
    file.get_string_element(std::string(group), std::string(element), 1, cells, 1,
                            call_width(group, element), values);
  }
  return values;
}

// Returns every text in one flat buffer at the width the library reports, rather than as one
// string per value.
text_cells read_text_cells(vobex_file& file, std::string_view group, std::string_view element,
                           int cells) {
  const std::size_t count = slots(group, element, cells);
  // No file call for an empty range; the result is a default text_cells.
  if (count == 0) {
    return {};
  }
  std::vector<char> flat;
  const int width = file.get_string_block(std::string(group), std::string(element), 1, cells, 1,
                                          call_width(group, element), count, flat);
  return text_cells(std::move(flat), width);
}

std::vector<int> read_ints(vobex_file& file, std::string_view group, std::string_view element,
                           int cells) {
  // Same sizing as read_texts: 0 cells means no file call.
  std::vector<int> values(slots(group, element, cells));
  if (cells > 0) {
    file.get_int_element(std::string(group), std::string(element), 1, cells, 1, values);
  }
  return values;
}

std::vector<float> read_reals(vobex_file& file, std::string_view group, std::string_view element,
                              int cells) {
  std::vector<float> values(slots(group, element, cells));
  if (cells > 0) {
    file.get_float_element(std::string(group), std::string(element), 1, cells, 1, values);
  }
  return values;
}

// Reads a single cell, given as cell..cell, with count values.
std::vector<std::string> read_cell_texts(vobex_file& file, std::string_view group,
                                         std::string_view element, int cell) {
  std::vector<std::string> values(slots(group, element, 1));
  file.get_string_element(std::string(group), std::string(element), cell, cell, 1,
                          call_width(group, element), values);
  return values;
}

std::vector<int> read_cell_ints(vobex_file& file, std::string_view group, std::string_view element,
                                int cell) {
  std::vector<int> values(slots(group, element, 1));
  file.get_int_element(std::string(group), std::string(element), cell, cell, 1, values);
  return values;
}

std::vector<float> read_cell_reals(vobex_file& file, std::string_view group,
                                   std::string_view element, int cell) {
  std::vector<float> values(slots(group, element, 1));
  file.get_float_element(std::string(group), std::string(element), cell, cell, 1, values);
  return values;
}

// Copies the text, then trims it as every text setter does.
std::string stored_text(const std::string& text) {
  return tarno_stored_text(text);
}

// Compares the raw length with the layout width, trailing blanks included: for width 8, "abcd
// x" (9) does not fit.
bool text_fits(std::string_view group, std::string_view element, const std::string& text) {
  return text.size() <= static_cast<std::size_t>(layout_of(group, element).width);
}

void write_text(vobex_file& file, std::string_view group, std::string_view element, int cell,
                const std::string& text) {
  // A single text is a run of 1 cell, so an element with more than one value per cell throws here.
  write_texts(file, group, element, cell, {text});
}

void write_texts(vobex_file& file, std::string_view group, std::string_view element, int cell,
                 std::vector<std::string> values) {
  write_run_texts(file, group, element, cell, 1, std::move(values));
}

void write_int(vobex_file& file, std::string_view group, std::string_view element, int cell,
               int value) {
  write_ints(file, group, element, cell, {value});
}

void write_ints(vobex_file& file, std::string_view group, std::string_view element, int cell,
                std::vector<int> values) {
  write_run_ints(file, group, element, cell, 1, std::move(values));
}

void write_real(vobex_file& file, std::string_view group, std::string_view element, int cell,
                float value) {
  write_reals(file, group, element, cell, {value});
}

void write_reals(vobex_file& file, std::string_view group, std::string_view element, int cell,
                 std::vector<float> values) {
  write_run_reals(file, group, element, cell, 1, std::move(values));
}

void write_real_at(vobex_file& file, std::string_view group, std::string_view element, int cell,
                   int position, float value) {
  write_run_reals_at(file, group, element, cell, position, {value});
}

void write_text_at(vobex_file& file, std::string_view group, std::string_view element, int cell,
                   int position, const std::string& text) {
  write_run_texts_at(file, group, element, cell, position, {text});
}

void write_run_texts(vobex_file& file, std::string_view group, std::string_view element, int first,
                     int cells, std::vector<std::string> values) {
  // The count is checked before the file call; the last cell is inclusive, so first 5 with 3 cells
  // writes cells 5 to 7.
  check_count(group, element, cells, values);
  file.write_string_elements(std::string(group), std::string(element), first, first + cells - 1, 1,
                             call_width(group, element), std::move(values));
}

void write_run_ints(vobex_file& file, std::string_view group, std::string_view element, int first,
                    int cells, std::vector<int> values) {
  check_count(group, element, cells, values);
  file.write_int_elements(std::string(group), std::string(element), first, first + cells - 1, 1,
                          std::move(values));
}

void write_run_reals(vobex_file& file, std::string_view group, std::string_view element, int first,
                     int cells, std::vector<float> values) {
  check_count(group, element, cells, values);
  file.write_float_elements(std::string(group), std::string(element), first, first + cells - 1, 1,
                            std::move(values));
}

void write_run_reals_at(vobex_file& file, std::string_view group, std::string_view element,
                        int first, int position, std::vector<float> values) {
  // One value per cell with no count check; position is 0-based, so first 4, three values and
  // position 2 write cells 4 to 6 at file index 3.
  const int last = first + static_cast<int>(values.size()) - 1;
  // One row: the position's values over the cells, the first index varying
  // fastest.
  file.write_float_elements(std::string(group), std::string(element), first, last, 1, position + 1,
                            position + 1, 1, {std::move(values)});
}

void write_run_texts_at(vobex_file& file, std::string_view group, std::string_view element,
                        int first, int position, std::vector<std::string> values) {
  // The layout supplies both the declared flag and the width passed below.
  const case_element_layout& layout = layout_of(group, element);
  // The two-range form takes no width from the file.
  if (layout.declared) {
    throw std::invalid_argument(std::string(element) + " of " + std::string(group) +
                                " has a width of its own: it is written a cell at a time");
  }
  const int last = first + static_cast<int>(values.size()) - 1;
  file.write_string_elements(std::string(group), std::string(element), first, last, 1, position + 1,
                             position + 1, 1, layout.width, {std::move(values)});
}

}  // namespace case_io
