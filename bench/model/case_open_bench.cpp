// Opening the generated case against reading its file's bytes, at 1,000,
// 10,000 and 100,000 pipes (the open's goal is a ratio to that read in the
// same run), and against copying every item's prototype, with and without
// one lookup per property, the floor of the items' design; the memory an
// open takes against the file's size, in this process and in a fresh one;
// destroying the model against opening it and against destroying as many
// copies of the pipe prototype; and adding 10,000 pipes through
// add_component and connect.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chain_case.h"
#include "definitions/tarno_definitions.h"
#include "process_memory.h"

namespace {

using chain_case::bin_dir;
using chain_case::copy_of;
using temp_dir = chain_case::bench_dir;

// The file's bytes read once into a buffer of its size, as a reader that
// wants every byte would do it. The buffer is made and touched by the
// caller: the read is timed, not the page faults of a fresh buffer (whose
// cost swings with what the process freed before).
std::size_t read_whole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.resize(std::filesystem::file_size(path));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  benchmark::DoNotOptimize(bytes.data());
  return static_cast<std::size_t>(in.gcount());
}

// A fresh copy of the case whose bytes sit in the page cache: a copy can
// share the source's blocks, and the first read of those would be timed.
std::string warm_copy(int pipes, const temp_dir& dir) {
  std::string path = copy_of(pipes, dir);
  std::string bytes;
  read_whole(path, bytes);
  return path;
}

void BM_OpenCase(benchmark::State& state) {
  temp_dir dir;
  const std::string path = warm_copy(static_cast<int>(state.range(0)), dir);
  for (auto _ : state) {
    auto model = std::make_unique<tarno_model>(path, bin_dir());
    benchmark::DoNotOptimize(model->get_all_components().size());
    state.PauseTiming();  // the destruction is measured on its own below
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenCase)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The anchor of the open: the file's bytes read into a touched buffer.
void BM_ReadFileBytes(benchmark::State& state) {
  temp_dir dir;
  const std::string path = warm_copy(static_cast<int>(state.range(0)), dir);
  std::string bytes;
  read_whole(path, bytes);
  for (auto _ : state) {
    state.counters["bytes"] = static_cast<double>(read_whole(path, bytes));
  }
}
BENCHMARK(BM_ReadFileBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of the open's design: every item's prototype copied into a map
// under its key, as the open makes its items, with nothing read into them;
// with lookups, each copy is also asked once for each of its properties by
// description, as a reader that fills them by name would.
void copy_prototypes(benchmark::State& state, bool with_lookups) {
  temp_dir dir;
  std::vector<std::pair<std::string, std::string>> components;
  std::vector<std::pair<std::string, std::string>> nodes;
  {
    tarno_model model(copy_of(static_cast<int>(state.range(0)), dir), bin_dir());
    for (tarno_component* component : model.get_all_components()) {
      components.emplace_back(component->get_key_as_string(), component->get_class_sort_key());
    }
    for (tarno_node* node : model.get_all_nodes()) {
      nodes.emplace_back(node->get_key_as_string(), node->get_class_sort_key());
    }
  }
  tarno_definitions& definitions = tarno_definitions::get_instance();
  // The descriptions of each prototype, gathered before the timing.
  std::unordered_map<std::string, std::vector<std::string>> descriptions;
  auto gather = [&](const std::string& sort_key, const tarno_item& prototype) {
    auto [entry, added] = descriptions.try_emplace(sort_key);
    if (added) {
      for (const auto& [description, property] : prototype) {
        entry->second.push_back(description.str());
      }
    }
    return &entry->second;
  };
  std::vector<const std::vector<std::string>*> component_descriptions;
  for (const auto& [key, sort_key] : components) {
    component_descriptions.push_back(
        gather(sort_key, definitions.get_component_template(sort_key)));
  }
  std::vector<const std::vector<std::string>*> node_descriptions;
  for (const auto& [key, sort_key] : nodes) {
    node_descriptions.push_back(gather(sort_key, definitions.get_node_template(sort_key)));
  }
  auto look_up = [with_lookups](tarno_item& item, const std::vector<std::string>& names) {
    if (with_lookups) {
      for (const std::string& name : names) {
        benchmark::DoNotOptimize(item.contains_property(name));
      }
    }
  };
  for (auto _ : state) {
    std::unordered_map<std::string, tarno_component> component_map;
    std::unordered_map<std::string, tarno_node> node_map;
    for (std::size_t i = 0; i < components.size(); ++i) {
      const auto& [key, sort_key] = components[i];
      auto placed = component_map.try_emplace(key, definitions.get_component_template(sort_key));
      look_up(placed.first->second, *component_descriptions[i]);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const auto& [key, sort_key] = nodes[i];
      auto placed = node_map.try_emplace(key, definitions.get_node_template(sort_key));
      look_up(placed.first->second, *node_descriptions[i]);
    }
    benchmark::DoNotOptimize(component_map.size() + node_map.size());
    state.PauseTiming();  // destruction is not part of the floor
    component_map.clear();
    node_map.clear();
    state.ResumeTiming();
  }
}

void BM_CopyPrototypes(benchmark::State& state) {
  copy_prototypes(state, false);
}
BENCHMARK(BM_CopyPrototypes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CopyPrototypesAndLookups(benchmark::State& state) {
  copy_prototypes(state, true);
}
BENCHMARK(BM_CopyPrototypesAndLookups)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_DestroyCase(benchmark::State& state) {
  temp_dir dir;
  const std::string path = copy_of(static_cast<int>(state.range(0)), dir);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<tarno_model>(path, bin_dir());
    state.ResumeTiming();
    model.reset();
  }
}
BENCHMARK(BM_DestroyCase)->Arg(10000)->Unit(benchmark::kMillisecond);

// The destruction of one copy of the pipe prototype per pipe, the floor of
// the model's destruction.
void BM_DestroyPipeCopies(benchmark::State& state) {
  tarno_definitions& definitions = tarno_definitions::get_instance();
  definitions.load(bin_dir());
  const tarno_component& prototype = definitions.get_component_template("PIPE");
  for (auto _ : state) {
    state.PauseTiming();
    auto copies = std::make_unique<std::vector<tarno_component>>(
        static_cast<std::size_t>(state.range(0)), prototype);
    state.ResumeTiming();
    copies.reset();
  }
}
BENCHMARK(BM_DestroyPipeCopies)->Arg(10000)->Unit(benchmark::kMillisecond);

// Peak and held memory of one open over the file's size. The peak counter is
// reset first (clear_refs 5), so it starts from the memory before the open.
void BM_OpenMemory(benchmark::State& state) {
  temp_dir dir;
  const std::string path = copy_of(static_cast<int>(state.range(0)), dir);
  const double file_bytes = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_bytes("VmRSS");
    tarno_model model(path, bin_dir());
    const long held = status_bytes("VmRSS") - before;
    const long peak = status_bytes("VmHWM") - before;
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / file_bytes;
    state.counters["held_per_file_byte"] = static_cast<double>(held) / file_bytes;
  }
}
BENCHMARK(BM_OpenMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same figures for a first open in a process of its own (the memory
// goal is the peak of such an open within 4 bytes per byte of the file).
void BM_OpenPeakFreshProcess(benchmark::State& state) {
  temp_dir dir;
  const std::string path = copy_of(static_cast<int>(state.range(0)), dir);
  const std::string tool = TARNO_OPEN_PEAK_TOOL;
  const std::string out = dir.path() + "peak.txt";
  for (auto _ : state) {
    const std::string command = "'" + tool + "' '" + path + "' '" + bin_dir() + "' > '" + out + "'";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the open in a fresh process failed");
      return;
    }
    std::ifstream figures(out);
    double peak = 0;
    double held = 0;
    double file_bytes = 0;
    figures >> peak >> held >> file_bytes;
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["peak_per_file_byte"] = peak;
    state.counters["held_per_file_byte"] = held;
  }
}
BENCHMARK(BM_OpenPeakFreshProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_AddPipesAndConnect(benchmark::State& state) {
  temp_dir dir;
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<tarno_model>(dir.path() + "new" + std::to_string(++made) + ".tri",
                                               bin_dir());
    state.ResumeTiming();
    chain_case::build_chain(*model, static_cast<int>(state.range(0)));
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddPipesAndConnect)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
