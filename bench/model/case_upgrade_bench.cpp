// Upgrading a generated old case (an older layout; a line of pipes, every
// other one of the obsolete pipe class, each with its node and an l-h
// profile) of 1,000 and of 10,000 pipes, against opening and saving the same
// case. Both report the time per pipe ("per_pipe"), which must not grow with
// the size of the case.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chain_case.h"
#include "old_case_support.h"
#include "tarno_model_test_support.h"

namespace {

using chain_case::bench_dir;

// Pipes of both classes take the same l-h profile.
void set_lh_profile(tarno_component& pipe, float offset) {
  pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
  chain_case::set_profile(pipe, offset);
}

// One generated case per size, made once per run; each iteration works on a
// copy of it.
const std::string& generated_case(int pipes) {
  static bench_dir dir;
  static std::map<int, std::string> made;
  if (auto found = made.find(pipes); found != made.end()) {
    return found->second;
  }
  const std::string path = dir.path() + "line" + std::to_string(pipes) + ".tri";
  old_case::write_empty_case(path);
  tarno_model model(path, TARNO_BIN_DIR);
  tarno_model_test_peer peer(model);
  tarno_component* previous = nullptr;
  for (int i = 0; i < pipes; ++i) {
    const std::vector<float> position{static_cast<float>(i), 0.0F};
    tarno_component& pipe = i % 2 == 0 ? peer.add_obsolete_component("PIPE_V1", position)
                                       : model.add_component("Pipe", position);
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    set_lh_profile(pipe, static_cast<float>(i));
    if (previous != nullptr) {
      model.connect(*previous, 2, pipe, 1);
    }
    previous = &pipe;
  }
  model.save_model_input();
  return made.emplace(pipes, path).first->second;
}

// Open and upgrade (or save) a fresh copy per iteration; the copy is made
// outside the timing.
template <typename Action>
void run_on_copies(benchmark::State& state, Action action) {
  const int pipes = static_cast<int>(state.range(0));
  const std::string& source = generated_case(pipes);
  bench_dir dir;
  const std::string path = dir.path() + "case.tri";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    tarno_model model(path, TARNO_BIN_DIR);
    action(model);
  }
  state.counters["per_pipe"] = benchmark::Counter(
      pipes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenAndUpgradeOldCase(benchmark::State& state) {
  run_on_copies(state, [](tarno_model& model) { model.upgrade_model(); });
}
BENCHMARK(BM_OpenAndUpgradeOldCase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenAndSaveOldCase(benchmark::State& state) {
  run_on_copies(state, [](tarno_model& model) { model.save_model_input(); });
}
BENCHMARK(BM_OpenAndSaveOldCase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
