// Saving the generated case (pipes in a chain, each with its node and an l-h
// profile): after one edit, after editing every pipe and after a case-wide
// change that every pipe's element count follows, against the file
// library rewriting the same file after one put, and the file's bytes read and
// written once.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chain_case.h"
#include "file_access/vobex_file.h"

namespace {

using chain_case::bin_dir;
using chain_case::copy_of;
using temp_dir = chain_case::bench_dir;

void BM_SaveAfterOneEdit(benchmark::State& state) {
  temp_dir dir;
  tarno_model model(copy_of(static_cast<int>(state.range(0)), dir), bin_dir());
  tarno_component& pipe = **model.get_all_pipes().begin();
  float value = 0.2F;
  for (auto _ : state) {
    pipe.get_property("Inner diameter").set_scalar(value += 0.001F);
    model.save_model_input();
  }
}
BENCHMARK(BM_SaveAfterOneEdit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveAfterEditingEveryPipe(benchmark::State& state) {
  temp_dir dir;
  tarno_model model(copy_of(static_cast<int>(state.range(0)), dir), bin_dir());
  std::vector<tarno_component*> pipes = model.get_all_pipes();
  float value = 0.2F;
  for (auto _ : state) {
    state.PauseTiming();
    value += 0.001F;
    for (tarno_component* pipe : pipes) {
      pipe->get_property("Inner diameter").set_scalar(value);
      chain_case::set_profile(*pipe, value);
    }
    state.ResumeTiming();
    model.save_model_input();
  }
}
BENCHMARK(BM_SaveAfterEditingEveryPipe)->Arg(10000)->Unit(benchmark::kMillisecond);

// A case-wide value that every pipe's element count follows: each save
// recalculates every pipe and stores its count, which alternates.
void BM_SaveAfterACaseWideChange(benchmark::State& state) {
  temp_dir dir;
  tarno_model model(copy_of(static_cast<int>(state.range(0)), dir), bin_dir());
  bool finer = false;
  for (auto _ : state) {
    finer = !finer;
    model.get_property("Time step").set_scalar(finer ? 0.005F : 0.01F);
    model.save_model_input();
  }
}
BENCHMARK(BM_SaveAfterACaseWideChange)->Arg(10000)->Unit(benchmark::kMillisecond);

// The anchor of both saves: the file library puts one value into the case
// file and writes the file out.
void BM_FileLibraryRewriteAfterOnePut(benchmark::State& state) {
  temp_dir dir;
  vobex_file file(copy_of(static_cast<int>(state.range(0)), dir));
  file.open('u');
  float value = 0.0F;
  for (auto _ : state) {
    file.write_float_elements("H_COMPONENTS", "Rotate_angle", 1, 1, 1, {value += 0.001F});
    file.flush();
  }
  file.close();
}
BENCHMARK(BM_FileLibraryRewriteAfterOnePut)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The floor: the case file's bytes read and written once.
void BM_ReadAndWriteFileBytes(benchmark::State& state) {
  temp_dir dir;
  const std::string path = copy_of(static_cast<int>(state.range(0)), dir);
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
BENCHMARK(BM_ReadAndWriteFileBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
