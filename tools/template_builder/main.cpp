// template-builder SETTINGS UNITS OUTPUT
//   Builds the template case OUTPUT (untitled.tri) from the case file layout,
//   the template settings (catalogue/template/case_settings.json) and the
//   definitions' unit source (catalogue/definitions/units.json). The file is
//   written beside OUTPUT first and renamed into place only when complete.
// template-builder --print-layout
//   Prints the case file layout as Markdown tables (docs/case-file.md).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "model/case_file_layout.h"
#include "template_values.h"
#include "template_writer.h"

namespace {

// ordered_json keeps the source's key order, which unit_group_pairs relies on. An unreadable file
// and a parse error both become runtime_error messages that start with the path.
nlohmann::ordered_json read_json(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    throw std::runtime_error(path + ": cannot be read");
  }
  try {
    return nlohmann::ordered_json::parse(in);
  } catch (const nlohmann::json::parse_error& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
}

// Type names for the Markdown table; the empty text is reached only by a value outside the three
// cases.
const char* type_text(case_value_type type) {
  switch (type) {
    case case_value_type::integer:
      return "int";
    case case_value_type::real:
      return "real";
    case case_value_type::text:
      return "text";
  }
  return "";
}

// Prints a heading for each group, then a line giving its cell, whether it uses only cell 1
// (dimension 1) or one cell per record, its count attribute and its element count, followed by one
// table row per element.
void print_layout() {
  for (const case_group_layout& group : case_file_groups()) {
    std::cout << "### `" << group.name << "`\n\ncell `" << group.cell << "`, "
              << (group.dimension == 1 ? "cell 1 only" : "one cell per record (variable)")
              << ", count attribute "
              << (group.count_attribute.empty() ? std::string("none")
                                                : "`" + std::string(group.count_attribute) + "`")
              << ", " << group.elements.size()
              << (group.elements.size() == 1 ? " element\n\n" : " elements\n\n")
              << "| element | type | width | values |\n|---|---|---|---|\n";
    for (const case_element_layout& element : group.elements) {
      std::cout << "| `" << element.name << "` | " << type_text(element.type) << " | "
                << element.width << " | " << element.count << " |\n";
    }
    std::cout << "\n";
  }
}

// The settings are read and checked before any file is touched, so bad settings create nothing. A
// failed write or rename removes the partial file and rethrows for main. An existing OUTPUT is not
// removed.
void build(const std::string& settings, const std::string& units, const std::string& output) {
  const auto values = read_template_values(read_json(settings), read_json(units));
  const std::string partial = output + ".partial";
  try {
    write_template_case(partial, values);
    std::filesystem::rename(partial, output);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

}  // namespace

// Exits with 0 on success, 2 on wrong arguments and 1 on any failure.
int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string(argv[1]) == "--print-layout") {
      print_layout();
      return 0;
    }
    if (argc != 4) {
      std::cerr << "usage: template-builder SETTINGS UNITS OUTPUT | --print-layout\n";
      return 2;
    }
    build(argv[1], argv[2], argv[3]);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "template-builder: " << error.what() << "\n";
    return 1;
  }
}
