// The in-process engine on the generated case of 10,000 pipes: attach (the
// save and the engine library's load apart), steady, and 100 steps with a
// get and a set per pipe per step by name, by component and, as the anchor,
// through the engine library's entries with the handles in hand.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/tarno_engine.h"
#include "model/chain_case.h"
#include "model/tarno_model.h"
#include "tarno_engine/trn_engine.h"

namespace {

constexpr int steps = 100;

// The case attached and its steady state computed; the engine is closed
// again when the benchmark ends.
struct attached_case {
  attached_case() : model(chain_case::copy_case(dir), chain_case::bin_dir()) {
    engine->initialize_engine(model);
    engine->run_steady();
    for (auto& [key, pipe] : model) {
      pipes.push_back(&pipe);
      names.push_back(pipe.get_complete_name_spec());
    }
  }
  ~attached_case() {
    try {
      engine->close_engine();
    } catch (...) {
    }
  }
  chain_case::bench_dir dir;
  tarno_model model;
  tarno_engine* engine = tarno_engine::get_instance();
  std::vector<tarno_component*> pipes;
  std::vector<std::string> names;
};

std::string head = "Head 1";
std::string loss = "Local loss coefficient";

void BM_SaveUnchangedCase(benchmark::State& state) {
  chain_case::bench_dir dir;
  tarno_model model(chain_case::copy_case(dir), chain_case::bin_dir());
  for (auto _ : state) {
    model.save_model_input();
  }
}
BENCHMARK(BM_SaveUnchangedCase)->Unit(benchmark::kMillisecond);

void BM_StandInLoad(benchmark::State& state) {
  chain_case::bench_dir dir;
  const std::string path = chain_case::copy_case(dir);
  const std::string base = path.substr(0, path.size() - 4);
  const std::string bin = chain_case::bin_dir();
  for (auto _ : state) {
    TRN_MAIN_INIT(base.c_str(), bin.c_str(), bin.c_str(), "net", base.size(), bin.size(),
                  bin.size(), 3);
    benchmark::DoNotOptimize(TRN_LOAD_DATA());
    TRN_MAIN_FINAL();
  }
}
BENCHMARK(BM_StandInLoad)->Unit(benchmark::kMillisecond);

void BM_Attach(benchmark::State& state) {
  chain_case::bench_dir dir;
  tarno_model model(chain_case::copy_case(dir), chain_case::bin_dir());
  tarno_engine* engine = tarno_engine::get_instance();
  for (auto _ : state) {
    engine->initialize_engine(model);
  }
  engine->close_engine();
}
BENCHMARK(BM_Attach)->Unit(benchmark::kMillisecond);

void BM_Steady(benchmark::State& state) {
  attached_case c;
  for (auto _ : state) {
    c.engine->run_steady();
  }
}
BENCHMARK(BM_Steady)->Unit(benchmark::kMicrosecond);

// First access per component: component and property handles asked anew.
void BM_FirstAccessPerPipe(benchmark::State& state) {
  attached_case c;
  for (auto _ : state) {
    state.PauseTiming();
    c.engine->initialize_engine(c.model);
    state.ResumeTiming();
    for (const std::string& name : c.names) {
      benchmark::DoNotOptimize(c.engine->get_value(name, head));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(c.names.size()));
}
BENCHMARK(BM_FirstAccessPerPipe)->Unit(benchmark::kMillisecond);

void BM_StepsOnly(benchmark::State& state) {
  attached_case c;
  for (auto _ : state) {
    for (int s = 0; s < steps; ++s) {
      c.engine->run_time_step();
    }
  }
  state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_StepsOnly)->Unit(benchmark::kMicrosecond);

// Argument: the number of pipes read and written per step (all 10,000, or
// 100, whose handles and values stay in the caches). Items: one get or set.
void BM_StepsByName(benchmark::State& state) {
  attached_case c;
  c.names.resize(static_cast<std::size_t>(state.range(0)));
  double v = 0.0;
  for (auto _ : state) {
    for (int s = 0; s < steps; ++s) {
      c.engine->run_time_step();
      for (std::string& name : c.names) {
        v += c.engine->get_value(name, head);
        c.engine->set_value(name, loss, 0.5);
      }
    }
  }
  benchmark::DoNotOptimize(v);
  state.SetItemsProcessed(state.iterations() * steps * 2 * static_cast<long>(c.names.size()));
}
BENCHMARK(BM_StepsByName)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StepsByComponent(benchmark::State& state) {
  attached_case c;
  c.pipes.resize(static_cast<std::size_t>(state.range(0)));
  double v = 0.0;
  for (auto _ : state) {
    for (int s = 0; s < steps; ++s) {
      c.engine->run_time_step();
      for (tarno_component* pipe : c.pipes) {
        v += c.engine->get_value(*pipe, head);
        c.engine->set_value(*pipe, loss, 0.5);
      }
    }
  }
  benchmark::DoNotOptimize(v);
  state.SetItemsProcessed(state.iterations() * steps * 2 * static_cast<long>(c.pipes.size()));
}
BENCHMARK(BM_StepsByComponent)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The anchor: the same calls into the engine library with handles in hand.
void BM_StepsWithHandles(benchmark::State& state) {
  attached_case c;
  struct handles {
    int component, get, set;
  };
  std::vector<handles> known;
  c.names.resize(static_cast<std::size_t>(state.range(0)));
  for (const std::string& name : c.names) {
    const std::string own = name.substr(2);
    const int h = TRN_GETCOMPONENTHANDLE("P", own.c_str(), 1, own.size());
    known.push_back({h, TRN_GETPROPERTYHANDLE(&h, head.c_str(), head.size()),
                     TRN_GETPROPERTYHANDLE(&h, loss.c_str(), loss.size())});
  }
  const int one = 1;
  const double half = 0.5;
  double v = 0.0;
  for (auto _ : state) {
    for (int s = 0; s < steps; ++s) {
      c.engine->run_time_step();
      for (const handles& h : known) {
        double got = 0.0;
        TRN_GETVALUES(&h.component, &h.get, &got, &one);
        v += got;
        TRN_SETVALUES(&h.component, &h.set, &half, &one);
      }
    }
  }
  benchmark::DoNotOptimize(v);
  state.SetItemsProcessed(state.iterations() * steps * 2 * static_cast<long>(known.size()));
}
BENCHMARK(BM_StepsWithHandles)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
