#ifndef TARNO_MODEL_CASE_FILE_IO_H_
#define TARNO_MODEL_CASE_FILE_IO_H_

#include <string>
#include <string_view>
#include <vector>

#include "file_access/vobex_file.h"
#include "model/text_cells.h"

// Reads and writes of case file elements by name, with the width and the
// values per cell taken from the case file layout (case_file_layout.h). Group
// reads cover cells 1 to the group's highest cell index in one call and
// return count values per cell, cell after cell; cell reads and writes address
// one cell and move all of its values. An element the layout lacks is a
// programming error: invalid_argument. File failures raise vobex_exception,
// a text wider than its element runtime_error, before anything is written.
namespace case_io {

// Highest cell index of the group (0 for a group without cells).
int cell_count(vobex_file& file, std::string_view group);
// Values per cell of the element.
int values_per_cell(std::string_view group, std::string_view element);

std::vector<std::string> read_texts(vobex_file& file, std::string_view group,
                                    std::string_view element, int cells);
// The same texts without a string per cell, for elements read over many cells
// of which few are kept.
text_cells read_text_cells(vobex_file& file, std::string_view group, std::string_view element,
                           int cells);
std::vector<int> read_ints(vobex_file& file, std::string_view group, std::string_view element,
                           int cells);
std::vector<float> read_reals(vobex_file& file, std::string_view group, std::string_view element,
                              int cells);

std::vector<std::string> read_cell_texts(vobex_file& file, std::string_view group,
                                         std::string_view element, int cell);
std::vector<int> read_cell_ints(vobex_file& file, std::string_view group, std::string_view element,
                                int cell);
std::vector<float> read_cell_reals(vobex_file& file, std::string_view group,
                                   std::string_view element, int cell);

// A text as a read gives it back after a write: without trailing blanks and
// NULs (the padding of text cells).
std::string stored_text(const std::string& text);

// True when every text fits its element; the writers below check the same.
bool text_fits(std::string_view group, std::string_view element, const std::string& text);

// values: exactly the element's values per cell (a single value for the
// one-value forms).
void write_text(vobex_file& file, std::string_view group, std::string_view element, int cell,
                const std::string& text);
void write_texts(vobex_file& file, std::string_view group, std::string_view element, int cell,
                 std::vector<std::string> values);
void write_int(vobex_file& file, std::string_view group, std::string_view element, int cell,
               int value);
void write_ints(vobex_file& file, std::string_view group, std::string_view element, int cell,
                std::vector<int> values);
void write_real(vobex_file& file, std::string_view group, std::string_view element, int cell,
                float value);
void write_reals(vobex_file& file, std::string_view group, std::string_view element, int cell,
                 std::vector<float> values);
// One value of a cell, position 0-based, the cell's other values untouched.
void write_real_at(vobex_file& file, std::string_view group, std::string_view element, int cell,
                   int position, float value);
void write_text_at(vobex_file& file, std::string_view group, std::string_view element, int cell,
                   int position, const std::string& text);

// Runs of consecutive cells from first, in one library call: values cell
// after cell, every value of each (cells of them); the _at forms one value
// per cell at the 0-based position.
void write_run_texts(vobex_file& file, std::string_view group, std::string_view element, int first,
                     int cells, std::vector<std::string> values);
void write_run_ints(vobex_file& file, std::string_view group, std::string_view element, int first,
                    int cells, std::vector<int> values);
void write_run_reals(vobex_file& file, std::string_view group, std::string_view element, int first,
                     int cells, std::vector<float> values);
void write_run_reals_at(vobex_file& file, std::string_view group, std::string_view element,
                        int first, int position, std::vector<float> values);
void write_run_texts_at(vobex_file& file, std::string_view group, std::string_view element,
                        int first, int position, std::vector<std::string> values);

}  // namespace case_io

#endif  // TARNO_MODEL_CASE_FILE_IO_H_
