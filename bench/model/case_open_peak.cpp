// Opens one case in a fresh process and prints, over the case file's size,
// how far the open raised the process's peak and held resident memory:
// "peak_per_file_byte held_per_file_byte file_bytes". A benchmark process
// that has opened cases before reuses freed memory and cannot tell this.
// Usage: case_open_peak CASE BIN_DIR

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/tarno_model.h"
#include "process_memory.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: case_open_peak CASE BIN_DIR\n");
    return 2;
  }
  const double file_bytes = static_cast<double>(std::filesystem::file_size(argv[1]));
  const long before = status_bytes("VmRSS");
  try {
    tarno_model model(argv[1], argv[2]);
    const long held = status_bytes("VmRSS") - before;
    const long peak = status_bytes("VmHWM") - before;
    std::printf("%.4f %.4f %.0f\n", static_cast<double>(peak) / file_bytes,
                static_cast<double>(held) / file_bytes, file_bytes);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
