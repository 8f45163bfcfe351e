// Element reads of the definitions database: thin forms over vobex_file that
// size every result exactly and refuse reads before a load.
#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"

// Every element read goes through here, so any read before a load throws a vobex_exception naming
// the file.
vobex_file& tarno_definitions::file() {
  if (!def_file.is_open()) {
    throw vobex_exception("The definitions database is not loaded: " + def_file.get_filename());
  }
  return def_file;
}

// A list count from the file, checked against the cells the group holds so
// that a corrupt count fails here instead of sizing buffers by it.
int tarno_definitions::count_of(const std::string& group, const std::string& attribute) {
  const int n = file().get_int_attribute(group, attribute);
  // A zero count returns at once, without asking for the group's cell count.
  if (n == 0)
    return 0;
  const int cells = file().get_maxdim_index(group);
  // Example: a count of 12 in a group holding 10 cells throws, before any vector is sized by it.
  if (n < 0 || n > cells) {
    throw std::runtime_error(group + ": " + attribute + " " + std::to_string(n) +
                             " does not match the " + std::to_string(cells) +
                             " cells of the group");
  }
  return n;
}

std::string tarno_definitions::read_text(const std::string& group, const std::string& element,
                                         int width) {
  // One cell, one value, width characters.
  std::vector<std::string> out(1);
  file().get_string_element(group, element, 1, 1, 1, width, out);
  return out[0];
}

std::vector<std::string> tarno_definitions::read_texts(const std::string& group,
                                                       const std::string& element, int cells,
                                                       int width) {
  std::vector<std::string> out(static_cast<size_t>(cells));
  // Zero cells skips the file call and returns an empty vector.
  if (cells > 0)
    file().get_string_element(group, element, 1, cells, 1, width, out);
  return out;
}

std::vector<std::string> tarno_definitions::read_cell_texts(const std::string& group,
                                                            const std::string& element, int values,
                                                            int width) {
  // Reads `values` texts of the first cell only, into a vector sized to match.
  std::vector<std::string> out(static_cast<size_t>(values));
  file().get_string_element(group, element, 1, 1, 1, width, out);
  return out;
}

std::vector<std::vector<std::string>> tarno_definitions::read_text_rows(const std::string& group,
                                                                        const std::string& element,
                                                                        int cells, int values,
                                                                        int width) {
  // Pre-sized cells × values, so the file read fills a grid of exactly that shape.
  std::vector<std::vector<std::string>> out(static_cast<size_t>(cells),
                                            std::vector<std::string>(static_cast<size_t>(values)));
  if (cells > 0) {
    // The second index range, 1 to values, reads the inner dimension of each cell.
    file().get_string_element(group, element, 1, cells, 1, 1, values, 1, width, out);
  }
  return out;
}

int tarno_definitions::read_int(const std::string& group, const std::string& element) {
  std::vector<int> out(1);
  file().get_int_element(group, element, 1, 1, 1, out);
  return out[0];
}

std::vector<int> tarno_definitions::read_ints(const std::string& group, const std::string& element,
                                              int cells) {
  // Sized to cells; zero cells skips the file call.
  std::vector<int> out(static_cast<size_t>(cells));
  if (cells > 0)
    file().get_int_element(group, element, 1, cells, 1, out);
  return out;
}

std::vector<int> tarno_definitions::read_cell_ints(const std::string& group,
                                                   const std::string& element, int values) {
  // Reads `values` integers of the first cell only.
  std::vector<int> out(static_cast<size_t>(values));
  file().get_int_element(group, element, 1, 1, 1, out);
  return out;
}

std::vector<float> tarno_definitions::read_reals(const std::string& group,
                                                 const std::string& element, int cells) {
  // One float per cell; zero cells skips the file call.
  std::vector<float> out(static_cast<size_t>(cells));
  if (cells > 0)
    file().get_float_element(group, element, 1, cells, 1, out);
  return out;
}

std::vector<std::vector<float>> tarno_definitions::read_real_rows(const std::string& group,
                                                                  const std::string& element,
                                                                  int cells, int values) {
  // Pre-sized cells × values, like read_text_rows, with the file filling each cell's row.
  std::vector<std::vector<float>> out(static_cast<size_t>(cells),
                                      std::vector<float>(static_cast<size_t>(values)));
  if (cells > 0)
    file().get_float_element(group, element, 1, cells, 1, 1, values, 1, out);
  return out;
}
