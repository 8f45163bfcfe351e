// Adding control components and signal lines: 1,000, 10,000 and 100,000 PID
// controllers in one new case, each fed by a line from the one sensor, so
// that controllers and lines grow 10x per size. Each figure is per
// controller and line added (items per second): it must not fall as the
// case grows. Anchor: adding as many pipes, whose names have always been
// indexed. Also adding nodes to a case that holds many control components,
// anchored by adding them to a case without any.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "chain_case.h"
#include "model/tarno_model.h"

namespace {

struct fresh_case {
  chain_case::bench_dir dir;
  std::unique_ptr<tarno_model> model =
      std::make_unique<tarno_model>(dir.path() + "net.tri", chain_case::bin_dir());
};

void per_added(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ControllersOnOneSensor(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto made = std::make_unique<fresh_case>();
    tarno_model& model = *made->model;
    tarno_component& sensor = model.add_component("Sensor", {0.0F, 0.0F});
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      tarno_component& controller =
          model.add_component("PID controller", {1.0F, static_cast<float>(i)});
      model.connect(sensor, 1, controller, 1);
    }
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
  }
  per_added(state);
}

void BM_PipesAdded(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto made = std::make_unique<fresh_case>();
    tarno_model& model = *made->model;
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      model.add_component("Pipe", {1.0F, static_cast<float>(i)});
    }
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
  }
  per_added(state);
}

// A case of count control components, made once per size.
tarno_model& case_with_controllers(int count) {
  static std::map<int, std::unique_ptr<fresh_case>> made;
  std::unique_ptr<fresh_case>& entry = made[count];
  if (!entry) {
    entry = std::make_unique<fresh_case>();
    for (int i = 0; i < count; ++i) {
      entry->model->add_component("PID controller", {1.0F, static_cast<float>(i)});
    }
  }
  return *entry->model;
}

constexpr int nodes_per_iteration = 100;

// Nodes added and deleted again, so that the case stays the same size.
void BM_NodeAddsBesideControllers(benchmark::State& state) {
  tarno_model& model = case_with_controllers(static_cast<int>(state.range(0)));
  std::vector<tarno_node*> added(nodes_per_iteration);
  for (auto _ : state) {
    for (tarno_node*& node : added) {
      node = &model.add_node("Hydraulic node", {0.0F, 0.0F});
    }
    for (tarno_node* node : added) {
      model.delete_node(*node);
    }
  }
  state.SetItemsProcessed(state.iterations() * nodes_per_iteration);
}

}  // namespace

BENCHMARK(BM_ControllersOnOneSensor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PipesAdded)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_NodeAddsBesideControllers)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
