// One-cell read of a text element through the wrapper: the pattern of the
// definitions readers, which fetch class names and units cell by cell.
#include <benchmark/benchmark.h>

#include <vobex/vobex.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_access/vobex_file.h"

namespace {

// Turns any nonzero status of a vobex setup call into an exception carrying the wrapper's last
// error, so a failed setup ends before timing.
void ok(int result) {
  if (result != 0) {
    throw std::runtime_error("setup failed: " + vobex_file::get_last_error());
  }
}

// Builds the file through the raw library: a 16-character text element in one cell layout, and a
// group CLASSES of such cells for the benchmark to fill.
std::string make_file() {
  std::string path = (std::filesystem::temp_directory_path() / "vobex_file_bench.dat").string();
  int fd = 0;
  ok(vobex_create(&fd, path.c_str()));
  ok(vobex_define_element(&fd, "Name", VOBEX_TYPE_TEXT, 16, 0, nullptr, nullptr, nullptr, nullptr));
  const char* elements[] = {"Name"};
  ok(vobex_define_cell(&fd, "CELL", 1, elements));
  int dims[] = {0};
  ok(vobex_define_group(&fd, "CLASSES", "CELL", 1, dims));
  ok(vobex_close(&fd));
  return path;
}

void BM_get_string_element_one_cell(benchmark::State& state) {
  std::string path = make_file();
  vobex_file file(path);
  file.open('u');
  std::vector<std::string> names(64);
  for (int i = 0; i < 64; ++i) {
    names[i] = "CLASS_" + std::to_string(i);
  }
  file.write_string_elements("CLASSES", "Name", 1, 64, 1, 16, names);
  std::vector<std::string> out(1);
  int cell = 0;
  for (auto _ : state) {
    // Reads one 1-based cell; the mask below cycles cell through 0 to 63 (63 goes back to 0), so
    // each read hits one of the 64 written names.
    file.get_string_element("CLASSES", "Name", cell + 1, cell + 1, 1, 16, out);
    benchmark::DoNotOptimize(out.data());
    cell = (cell + 1) & 63;
  }
  file.close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_get_string_element_one_cell);

}  // namespace
