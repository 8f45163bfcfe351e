// tarno-outputs BIN_DIR SECTION [--into FILE]
//
// Prints a generated section of the documentation: "classes", the outputs of
// every class of BIN_DIR/tarnodef.dat in the order the flow model gives them,
// or "case-wide", the case-wide variables and the modes and options. With
// --into it replaces the section's block in FILE instead, between the lines
//   <!-- tarno-outputs SECTION -->  and  <!-- end tarno-outputs SECTION -->
// Exit 0 on success, 1 when a file cannot be read or written or FILE has no
// such block, 2 for bad arguments.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "class_table.h"

namespace {

std::string section_text(const std::string& bin_dir, const std::string& section) {
  if (section == "classes") {
    return tarno_outputs::class_tables(bin_dir + "/tarnodef.dat");
  }
  return tarno_outputs::case_wide_tables();
}

void replace_block(const std::string& path, const std::string& section, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  std::string doc = whole.str();
  const std::string begin = "<!-- tarno-outputs " + section + " -->\n";
  const std::string end = "<!-- end tarno-outputs " + section + " -->\n";
  const std::size_t from = doc.find(begin);
  const std::size_t to = from == std::string::npos ? from : doc.find(end, from);
  if (to == std::string::npos) {
    throw std::runtime_error(path + " has no block for " + section);
  }
  doc.replace(from + begin.size(), to - from - begin.size(), "\n" + text + "\n");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << doc;
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string section = argc > 2 ? argv[2] : "";
  const bool into = argc == 5 && std::string(argv[3]) == "--into";
  if ((argc != 3 && !into) || (section != "classes" && section != "case-wide")) {
    std::fprintf(stderr, "usage: tarno-outputs BIN_DIR classes|case-wide [--into FILE]\n");
    return 2;
  }
  try {
    const std::string text = section_text(argv[1], section);
    if (into) {
      replace_block(argv[4], section, text);
    } else {
      std::cout << text;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tarno-outputs: %s\n", error.what());
    return 1;
  }
  return 0;
}
