#ifndef TARNO_OUTPUT_OUTPUT_WRITER_H_
#define TARNO_OUTPUT_OUTPUT_WRITER_H_

// The writer of a case's output file (.tro): output times, one value and one
// extreme group per output postfix, the three index groups, both message
// groups and the version text, in the row layout of docs/output-file.md.
// The rows come from a saved case and the definitions database; the values
// from the caller.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "flow_model/saved_items.h"

namespace tarno_output {

enum class item_kind { physical, control, node };

// One item of the saved case, as the layout sees it.
struct output_item {
  item_kind kind = item_kind::physical;
  std::string key;        // "H0000001", "C0000001", "N0000001"
  std::string class_key;  // physical: sort key; control and node: class key
  int points = 0;         // connection points of a physical class
  int elements = 0;       // N_elements of a physical component
  bool disused = false;
};

// One row of an OUTP_ group. position counts from 0 within the item's rows of
// that postfix and species: element point k of a component with elements,
// else connection point k + 1 for quantities; specification k + 1 for the
// HOS, HOV, COS, COV, NOS and NOV lists; channel k + 1 for "CHANNEL"; 0 for a
// node quantity. species is 1 and up for composition rows, else 0.
struct output_row {
  const output_item* item = nullptr;
  std::string postfix;
  int position = 0;
  int species = 0;
};

struct output_message {
  std::string text;  // at most 256 characters
  char type = 'E';   // message class, for example 'E' or 'T'
  std::string item_key;
  float time = 0.0F;
};

struct output_run {
  std::vector<float> times;
  // Value of one row at one output time; called once per row and time.
  std::function<float(const output_row& row, float time)> value;
  std::vector<output_message> steady_messages;
  std::vector<output_message> unsteady_messages;
  std::string version;  // at most version_width characters
};

// Declared width of the version text element (named by two blanks).
inline constexpr int version_width = 80;

// The items of the saved case with their rows, in file order.
struct output_layout {
  std::vector<output_item> items;
  // postfix -> its rows, row r of OUTP_<postfix> at index r.
  std::vector<std::pair<std::string, std::vector<output_row>>> groups;
  // Postfixes the classes of physical components and of nodes carry, in
  // group order: each gets an index element, also when it has no rows.
  std::vector<std::string> component_postfixes;
  std::vector<std::string> node_postfixes;
  // Per class of the case, every postfix its items may have rows in, in the
  // class's own order: its quantities by connection point and symbol, then
  // its counted lists (channels, output series, output values).
  std::map<std::pair<item_kind, std::string>, std::vector<std::string>> class_postfixes;
  int species_count = 0;
};

// Lays out the rows of the case at case_path (a saved .tri) with the class
// lists of the definitions database at definitions_path. flow_model::flow_error
// (a runtime_error) with the file library's text for a file it cannot read or
// naming the group of a class it cannot use; invalid_argument naming
// the class and the postfix for a group or element name over 16 characters.
// The returned rows point at the layout's own items: keep it unmoved.
output_layout lay_out_output(const std::string& case_path, const std::string& definitions_path);
// The same for the items of a saved case read already.
output_layout lay_out_output(const flow_model::saved_items& saved,
                             const std::string& definitions_path);

// Writes the complete output file at output_path: beside it first, then
// renamed over it, so the path holds the previous file or the new one whole.
// Checks every text of run before the first write (invalid_argument). On any
// failure nothing is left beside the path and the previous file stays.
void write_output_file(const output_layout& layout, const output_run& run,
                       const std::string& output_path);

// lay_out_output, then write_output_file.
void write_output_file(const std::string& case_path, const std::string& definitions_path,
                       const output_run& run, const std::string& output_path);

}  // namespace tarno_output

#endif  // TARNO_OUTPUT_OUTPUT_WRITER_H_
