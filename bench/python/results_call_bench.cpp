// The native side of the Python results and engine benchmark
// (results_call_bench.py): after a steady run of a case of 10,000 pipes,
// reload_output, the head series and four extremes of every pipe, and
// get_value of the engine between steps, without the bound call around them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/tarno_engine.h"
#include "model/tarno_model.h"

namespace {

constexpr int pipe_count = 10000;

// The chain of pipes the Python side builds too: each 10 m long, joined end
// to end, run once.
struct run_case {
  run_case() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    model = std::make_unique<tarno_model>(dir + "chain.tri", TARNO_BIN_DIR);
    tarno_component* previous = nullptr;
    for (int i = 0; i < pipe_count; ++i) {
      tarno_component& pipe = model->add_component("Pipe", {static_cast<float>(i), 0.0F});
      pipe.get_property("Length").set_scalar(10.0F);
      pipe.get_property("Inner diameter").set_scalar(0.3F);
      if (previous != nullptr) {
        model->connect(*previous, 2, pipe, 1);
      }
      previous = &pipe;
      pipes.push_back(&pipe);
    }
    model->run_steady();
  }
  std::string dir = std::filesystem::temp_directory_path().string() + "/results_call_bench/";
  std::unique_ptr<tarno_model> model;
  std::vector<tarno_component*> pipes;
};

run_case& shared_case() {
  static run_case instance;
  return instance;
}

void BM_ReloadOutput(benchmark::State& state) {
  tarno_model& model = *shared_case().model;
  for (auto _ : state) {
    model.reload_output();
  }
}
BENCHMARK(BM_ReloadOutput)->Unit(benchmark::kMillisecond);

// Five calls per pipe, the description passed as a new string each time as
// the bound call does.
void BM_HeadSeriesAndExtremesOfEveryPipe(benchmark::State& state) {
  run_case& shared = shared_case();
  for (auto _ : state) {
    for (tarno_component* pipe : shared.pipes) {
      tarno_property& head = pipe->get_property(std::string("Head"));
      benchmark::DoNotOptimize(head.get_series_pipe());
      benchmark::DoNotOptimize(head.get_extr_min_pipe());
      benchmark::DoNotOptimize(head.get_extr_max_pipe());
      benchmark::DoNotOptimize(head.get_extr_tmin_pipe());
      benchmark::DoNotOptimize(head.get_extr_tmax_pipe());
    }
  }
}
BENCHMARK(BM_HeadSeriesAndExtremesOfEveryPipe)->Unit(benchmark::kMillisecond);

void BM_GetPropertyOfEveryPipe(benchmark::State& state) {
  run_case& shared = shared_case();
  for (auto _ : state) {
    for (tarno_component* pipe : shared.pipes) {
      benchmark::DoNotOptimize(&pipe->get_property(std::string("Head")));
    }
  }
}
BENCHMARK(BM_GetPropertyOfEveryPipe)->Unit(benchmark::kMillisecond);

void BM_ExtrMinPipeOfEveryHead(benchmark::State& state) {
  run_case& shared = shared_case();
  std::vector<tarno_property*> heads;
  for (tarno_component* pipe : shared.pipes) {
    heads.push_back(&pipe->get_property("Head"));
  }
  for (auto _ : state) {
    for (tarno_property* head : heads) {
      benchmark::DoNotOptimize(head->get_extr_min_pipe());
    }
  }
}
BENCHMARK(BM_ExtrMinPipeOfEveryHead)->Unit(benchmark::kMillisecond);

void BM_EngineGetValueBetweenSteps(benchmark::State& state) {
  run_case& shared = shared_case();
  tarno_engine& engine = *tarno_engine::get_instance();
  engine.initialize_engine(*shared.model);
  engine.run_steady();
  engine.run_time_step();
  const std::string name = shared.pipes[pipe_count / 2]->get_complete_name_spec();
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.get_value(name, "Head 1"));
  }
  engine.close_engine();
}
BENCHMARK(BM_EngineGetValueBetweenSteps);

}  // namespace
