// Opening and saving a generated case of 10,000 pipes in a chain, each with
// its node and an l-h profile: open, save after one edit, save after editing
// every pipe, against reading and writing the file's bytes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "case_bench_support.h"
#include "model/tarno_model.h"

namespace {

constexpr int pipe_count = 10000;
using case_bench::bench_dir;
using case_bench::set_profile;

std::string bin_dir() {
  return TARNO_BIN_DIR;
}

// The generated case, made once per run; each benchmark works on a copy.
const std::string& generated_case() {
  static bench_dir dir;
  static const std::string path = [] {
    const std::string case_path = dir.path() + "chain.tri";
    tarno_model model(case_path, bin_dir());
    tarno_component* previous = nullptr;
    for (int i = 0; i < pipe_count; ++i) {
      tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
      pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
      pipe.get_property("Inner diameter").set_scalar(0.3F);
      set_profile(pipe, static_cast<float>(i));
      if (previous != nullptr) {
        model.connect(*previous, 2, pipe, 1);
      }
      previous = &pipe;
    }
    model.save_model_input();
    return case_path;
  }();
  return path;
}

std::string copy_case(const bench_dir& dir) {
  const std::string target = dir.path() + "net.tri";
  std::filesystem::copy_file(generated_case(), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

void BM_OpenCase(benchmark::State& state) {
  bench_dir dir;
  const std::string path = copy_case(dir);
  for (auto _ : state) {
    tarno_model model(path, bin_dir());
    benchmark::DoNotOptimize(model.get_all_components().size());
  }
}
BENCHMARK(BM_OpenCase)->Unit(benchmark::kMillisecond);

void BM_SaveAfterOneEdit(benchmark::State& state) {
  bench_dir dir;
  tarno_model model(copy_case(dir), bin_dir());
  tarno_component& pipe = **model.get_all_pipes().begin();
  float value = 0.2F;
  for (auto _ : state) {
    pipe.get_property("Inner diameter").set_scalar(value += 0.001F);
    model.save_model_input();
  }
}
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond);

void BM_SaveAfterEditingEveryPipe(benchmark::State& state) {
  bench_dir dir;
  tarno_model model(copy_case(dir), bin_dir());
  std::vector<tarno_component*> pipes = model.get_all_pipes();
  float value = 0.2F;
  for (auto _ : state) {
    state.PauseTiming();
    value += 0.001F;
    for (tarno_component* pipe : pipes) {
      pipe->get_property("Inner diameter").set_scalar(value);
      set_profile(*pipe, value);
    }
    state.ResumeTiming();
    model.save_model_input();
  }
}
BENCHMARK(BM_SaveAfterEditingEveryPipe)->Unit(benchmark::kMillisecond);

// The floor: the case file's bytes read and written once.
void BM_ReadAndWriteFileBytes(benchmark::State& state) {
  bench_dir dir;
  const std::string path = copy_case(dir);
  const std::string target = dir.path() + "copy.tri";
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    benchmark::DoNotOptimize(bytes.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
  }
}
BENCHMARK(BM_ReadAndWriteFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace
