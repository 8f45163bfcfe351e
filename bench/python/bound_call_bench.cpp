// The native side of the Python call benchmark (bound_call_bench.py): the
// same members on the same held objects, without the bound call around them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/tarno_model.h"

namespace {

struct pipe_case {
  pipe_case() {
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "bench.tri");
    model = std::make_unique<tarno_model>(dir + "bench.tri", TARNO_BIN_DIR);
    pipe = &model->add_component("Pipe", {0.0F, 0.0F});
    length = &pipe->get_property("Length");
    length->set_scalar(1000.0F);
  }
  std::string dir = std::filesystem::temp_directory_path().string() + "/bound_call_bench/";
  std::unique_ptr<tarno_model> model;
  tarno_component* pipe = nullptr;
  tarno_property* length = nullptr;
};

pipe_case& shared_case() {
  static pipe_case instance;
  return instance;
}

void BM_GetScalarFloatOfAHeldProperty(benchmark::State& state) {
  tarno_property& length = *shared_case().length;
  for (auto _ : state) {
    benchmark::DoNotOptimize(length.get_scalar_float());
  }
}
BENCHMARK(BM_GetScalarFloatOfAHeldProperty);

void BM_GetPropertyOfAHeldComponent(benchmark::State& state) {
  tarno_component& pipe = *shared_case().pipe;
  for (auto _ : state) {
    // The bound call passes the description as a new string each time.
    benchmark::DoNotOptimize(&pipe.get_property(std::string("Length")));
  }
}
BENCHMARK(BM_GetPropertyOfAHeldComponent);

}  // namespace
