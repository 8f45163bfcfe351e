#include "items/tarno_helper_functions.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

using template_map = std::unordered_map<std::string, tarno_prop_template>;

constexpr std::string_view table_suffix = "TABLE";
constexpr std::string_view table_end = "END_TABLE";

bool opens_table(const std::string& field) {
  return field.size() >= table_suffix.size() &&
         field.compare(field.size() - table_suffix.size(), table_suffix.size(), table_suffix) == 0;
}

// State of one pass over a template file.
struct template_reader {
  template_map result;
  std::string table_key;
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;

  void close_table() {
    // Outside a table this still makes an entry under the last key, with no rows.
    result.emplace(table_key, tarno_prop_template{std::string(), std::move(rows)});
    rows.clear();
    in_table = false;
  }

  void open_table(const std::string& field) {
    table_key = field.substr(0, field.find(':'));
    in_table = true;
  }

  void read_line(std::vector<std::string> fields) {
    if (fields.empty()) {
      return;
    }
    if (fields.front() == table_end) {
      close_table();
    } else if (opens_table(fields.front())) {
      open_table(fields.front());
    } else if (in_table) {
      rows.push_back(std::move(fields));
    } else if (fields.size() >= 2) {
      result.emplace(std::move(fields[0]), tarno_prop_template{std::move(fields[1]), {}});
    }
  }
};

}  // namespace

std::unordered_map<std::string, tarno_prop_template> tarno_helper_functions::load_template(
    const std::string& file_name) {
  std::error_code error;
  if (!std::filesystem::exists(file_name, error)) {
    throw std::invalid_argument(file_name + " does not exit");
  }
  std::ifstream file(file_name);
  template_reader reader;
  std::string line;
  while (std::getline(file, line)) {
    // Files written on Windows keep their CR before the LF.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    reader.read_line(split(line, '\t'));
  }
  return std::move(reader.result);
}

std::vector<std::string> tarno_helper_functions::split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}
