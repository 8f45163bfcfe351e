// Routes, validation and pipe splitting over the generated line of pipes at
// 1,000 and 10,000 pipes (routes also at 100,000), given a keyword and a node at either end. Each
// figure is per pipe (items per second): it must not grow with the case.
// The edits work on the first 1,000 pipes of either case. Anchors: the
// keyword scan that a route starts with, and copying and deleting a pipe,
// the floor of what a split and a merge do.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chain_case.h"
#include "model/tarno_model.h"

namespace {

const std::string keyword = "line";

constexpr std::size_t edited = 1000;

struct chain {
  chain_case::bench_dir dir;
  std::unique_ptr<tarno_model> model;
  std::vector<tarno_component*> pipes;
  std::vector<tarno_table> profiles;
};

// Built once per size: building 10,000 pipes takes longer than a run.
chain& chain_of(int count) {
  static std::map<int, std::unique_ptr<chain>> made;
  std::unique_ptr<chain>& entry = made[count];
  if (!entry) {
    entry = std::make_unique<chain>();
    entry->model =
        std::make_unique<tarno_model>(entry->dir.path() + "line.tri", chain_case::bin_dir());
    tarno_model& model = *entry->model;
    entry->pipes = chain_case::build_chain(model, count);
    model.connect(*entry->pipes.front(), 1, model.add_node("Hydraulic node", {-1.0F, 0.0F}));
    model.connect(*entry->pipes.back(), 2,
                  model.add_node("Hydraulic node", {static_cast<float>(count), 0.0F}));
    for (tarno_component* pipe : entry->pipes) {
      pipe->add_keyword(keyword);
      // The merge asks for complete inputs, which "xyz" profiles give.
      pipe->change_profile_tab("xyz");
      entry->profiles.push_back(pipe->get_property("Profile").get_table());
    }
  }
  return *entry;
}

void per_pipe(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void per_edit(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<long>(edited));
}

void BM_ComponentsWithKeyword(benchmark::State& state) {
  tarno_model& model = *chain_of(static_cast<int>(state.range(0))).model;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.get_components_with_keyword(keyword).size());
  }
  per_pipe(state);
}

void BM_Route(benchmark::State& state) {
  tarno_model& model = *chain_of(static_cast<int>(state.range(0))).model;
  std::vector<int> directions;
  for (auto _ : state) {
    directions.clear();
    benchmark::DoNotOptimize(model.get_route(keyword, directions).size());
  }
  per_pipe(state);
}

void BM_ValidateModelInput(benchmark::State& state) {
  tarno_model& model = *chain_of(static_cast<int>(state.range(0))).model;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.validate_model_input().size());
  }
  per_pipe(state);
}

void BM_ValidateConnectivity(benchmark::State& state) {
  tarno_model& model = *chain_of(static_cast<int>(state.range(0))).model;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.validate_connectivity().size());
  }
  per_pipe(state);
}

void BM_CopyAndDeletePipes(benchmark::State& state) {
  chain& line = chain_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (std::size_t i = 0; i < edited; ++i) {
      line.model->delete_component(line.model->add_component(line.pipes[i], {0.0F, 1.0F}));
    }
  }
  per_edit(state);
}

// Pipes cut in their middle, then every pair joined again. The profiles are
// set back between rounds, so that each round cuts the same pipes.
void BM_SplitAndMergePipes(benchmark::State& state) {
  chain& line = chain_of(static_cast<int>(state.range(0)));
  tarno_model& model = *line.model;
  std::vector<tarno_component*> halves(edited);
  for (auto _ : state) {
    for (std::size_t i = 0; i < edited; ++i) {
      tarno_node& cut = model.split_pipe(*line.pipes[i], 45.0F);
      halves[i] = cut.get_connected_components()[1];
    }
    for (std::size_t i = 0; i < edited; ++i) {
      model.merge_pipes(*line.pipes[i], *halves[i], 1);
    }
    state.PauseTiming();
    for (std::size_t i = 0; i < edited; ++i) {
      line.pipes[i]->get_property("Profile").get_table() = line.profiles[i];
    }
    state.ResumeTiming();
  }
  per_edit(state);
}

// The route and its anchor, the keyword walk, at each size: the route stays
// within a few times the walk and grows as the line does.
BENCHMARK(BM_ComponentsWithKeyword)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Route)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateModelInput)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateConnectivity)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndDeletePipes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndMergePipes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
