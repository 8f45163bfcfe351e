// tarnodef-builder OUTPUT SOURCE.json...
// Reads the readable catalogue, checks it and writes the definitions file.
// A refused catalogue prints the class and field concerned and exits 1,
// leaving no output file behind.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue_checker.h"
#include "catalogue_reader.h"
#include "tarnodef_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tarnodef-builder OUTPUT SOURCE.json...\n";
    return 2;
  }
  const std::string output = argv[1];
  const std::vector<std::string> sources(argv + 2, argv + argc);
  // Written beside the output and renamed at the end, so that a failed build
  // never leaves a file that looks up to date.
  const std::string partial = output + ".partial";
  try {
    const tarnodef::catalogue c = tarnodef::read_catalogue(sources);
    tarnodef::check_catalogue(c);
    tarnodef::write_tarnodef(c, partial);
    std::filesystem::rename(partial, output);
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    std::filesystem::remove(output, ignored);
    std::cerr << "tarnodef-builder: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
