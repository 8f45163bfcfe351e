// The output writer against raw write(2) + fsync of the same bytes, and the
// reading side (indices and binding) against the file layer's reads of the
// same elements and against pread of the file's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "../../tests/model/tarno_model_test_support.h"
#include "model/tarno_model.h"
#include "tarno_output/output_writer.h"

namespace {

const std::string bin_dir = TARNO_BIN_DIR;

struct fixture {
  temp_case_dir dir;
  // `case_path` and `output_path` call `dir.path()` in their initialisers, so `dir` must stay
  // declared before them: members are built in declaration order.
  std::string case_path = dir.path() + "big.tri";
  std::string output_path = dir.path() + "big.tro";
  tarno_output::output_layout layout;
  tarno_output::output_run run;

  explicit fixture(int pipes) {
    {
      tarno_model model(case_path, bin_dir);
      for (int i = 0; i < pipes; ++i) {
        tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
        // Ten elements per pipe, and a node on end 2 of every even pipe: at 10,000 pipes that
        // makes 100,000 elements and 5,000 nodes.
        pipe.set_num_elements(10);
        if (i % 2 == 0) {
          model.connect(pipe, 2, model.add_node("Hydraulic node", {0.0F, 1.0F}));
        }
      }
      model.save_model_input();
    }
    layout = tarno_output::lay_out_output(case_path, bin_dir + "tarnodef.dat");
    // 101 output times, 0.0 to 10.0 in steps of 0.1, since `t` runs to 100 inclusive.
    for (int t = 0; t <= 100; ++t) {
      run.times.push_back(static_cast<float>(t) * 0.1F);
    }
    // Each value is the row's position plus the time, e.g. position 3 at time 0.5 gives 3.5.
    run.value = [](const tarno_output::output_row& row, float time) {
      return static_cast<float>(row.position) + time;
    };
    // Every fixture writes its output once here, so every benchmark finds a `.tro` at
    // `output_path` before its loop.
    tarno_output::write_output_file(layout, run, output_path);
  }
};

// The case of 10,000 pipes, or of as many as the benchmark's argument; each
// made once per run.
fixture& shared(int pipes = 10000) {
  static std::map<int, std::unique_ptr<fixture>> made;
  // `made[pipes]` inserts an empty pointer on first use, which is then filled, so each size is
  // built once per run and later calls return the same fixture.
  std::unique_ptr<fixture>& entry = made[pipes];
  if (!entry) {
    entry = std::make_unique<fixture>(pipes);
  }
  return *entry;
}

void BM_WriteOutputFile(benchmark::State& state) {
  fixture& f = shared();
  for (auto _ : state) {
    tarno_output::write_output_file(f.layout, f.run, f.output_path);
  }
  // The counter is read after the loop, from the file the last iteration wrote.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.output_path));
}
BENCHMARK(BM_WriteOutputFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteAndFsyncSameBytes(benchmark::State& state) {
  fixture& f = shared();
  // Only the byte count matches the output file; the content is all 'x'.
  std::vector<char> bytes(std::filesystem::file_size(f.output_path), 'x');
  const std::string path = f.dir.path() + "raw.bin";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    // Writes may be partial, so the loop advances `done` until every byte is out.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_WriteAndFsyncSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndicesAndReloadOutput(benchmark::State& state) {
  fixture& f = shared();
  // The output is written again before the model opens the case, so the reloads read a fresh file.
  tarno_output::write_output_file(f.layout, f.run, f.output_path);
  tarno_model model(f.case_path, bin_dir);
  // The peer reaches `reload_component_indices`, which the model does not expose.
  tarno_model_test_peer peer(model);
  for (auto _ : state) {
    peer.reload_component_indices();
    model.reload_output();
  }
}
BENCHMARK(BM_IndicesAndReloadOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two parts of the above alone: where the time goes.
void BM_IndicesAlone(benchmark::State& state) {
  fixture& f = shared();
  tarno_model model(f.case_path, bin_dir);
  tarno_model_test_peer peer(model);
  for (auto _ : state) {
    peer.reload_component_indices();
  }
}
BENCHMARK(BM_IndicesAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReloadOutputAlone(benchmark::State& state) {
  // The size comes from the argument, so the 100,000-pipe fixture is built the first time this
  // runs.
  fixture& f = shared(static_cast<int>(state.range(0)));
  tarno_model model(f.case_path, bin_dir);
  for (auto _ : state) {
    model.reload_output();
  }
}
// At 1,000, 10,000 and 100,000 pipes, each against the file layer's reads of
// the same elements at that size (its anchor).
BENCHMARK(BM_ReloadOutputAlone)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same elements through the file layer, first read after writing included.
void BM_FileLayerReadsOfTheSameElements(benchmark::State& state) {
  fixture& f = shared(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Only the write is left out of the timing; the open and the reads right after it are timed.
    state.PauseTiming();
    tarno_output::write_output_file(f.layout, f.run, f.output_path);
    state.ResumeTiming();
    vobex_file file(f.output_path);
    file.open('r');
    // With this fixture's run the file holds 101 time steps.
    const int times = file.get_int_attribute("OUTPUT_TIME", "N_timesteps");
    for (const auto& [postfix, rows] : f.layout.groups) {
      const int n = static_cast<int>(rows.size());
      if (n == 0) {
        continue;
      }
      // One row per output row of the group, each holding every time step, read in one call over
      // rows 1 to `n` and steps 1 to `times`.
      std::vector<std::vector<float>> values(n, std::vector<float>(times));
      file.get_float_element("OUTP_" + postfix, "Value", 1, n, 1, 1, times, 1, values);
      std::vector<std::vector<float>> extreme(n, std::vector<float>(1));
      for (const char* name : {"T_Value_max", "T_Value_min", "Value_max", "Value_min"}) {
        // The four extremes hold one value per row and are all read into the same buffer.
        file.get_float_element("EXTR_" + postfix, name, 1, n, 1, 1, 1, 1, extreme);
      }
      benchmark::DoNotOptimize(values.data());
    }
    file.close();
  }
}
BENCHMARK(BM_FileLayerReadsOfTheSameElements)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PreadOfTheFile(benchmark::State& state) {
  fixture& f = shared();
  // The buffer is sized to the whole output file, which `pread` fills from offset `done` until a
  // short or failed read.
  std::vector<char> bytes(std::filesystem::file_size(f.output_path));
  for (auto _ : state) {
    const int fd = ::open(f.output_path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_PreadOfTheFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
