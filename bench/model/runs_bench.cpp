// Computation runs: starting a program that exits at once, and a steady run
// of a generated case of 10,000 pipes split into its phases.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain_case.h"
#include "model/case_life/file_stamp.h"
#include "model/case_life/run_output.h"
#include "model/tarno_model.h"

// Reaches the run's private steps.
class tarno_model_test_peer {
 public:
  explicit tarno_model_test_peer(tarno_model& model) : m(model) {}
  static void run_process(const std::string& program, const std::vector<std::string>& arguments) {
    tarno_model::run_process(program, arguments);
  }
  void release() { m.release_case_files(); }
  // The output set aside and its stamp go with the start, as in a run.
  void start(const std::string& program) {
    previous = std::make_unique<previous_output>(m.output_file.get_filename());
    stamp = std::make_unique<file_stamp>(m.output_file.get_filename());
    m.start_program(program);
  }
  void reopen() {
    const bool written = stamp->written();
    if (written) {
      previous->drop();
    } else {
      previous->put_back();
    }
    m.reopen_case_files(written);
  }
  void indices() { m.reload_component_indices(); }
  void messages() { m.load_run_messages(); }

 private:
  tarno_model& m;
  std::unique_ptr<previous_output> previous;
  std::unique_ptr<file_stamp> stamp;
};

namespace {

constexpr int pipe_count = 10000;

using chain_case::bench_dir;

// A chain of pipes with a node between each two, run once so that the case
// has its output file.
std::unique_ptr<tarno_model> noded_chain(const bench_dir& dir) {
  auto model = std::make_unique<tarno_model>(dir.path() + "chain.tri", TARNO_BIN_DIR);
  tarno_node* previous = &model->add_node("Hydraulic node", {0.0F, 0.0F});
  for (int i = 0; i < pipe_count; ++i) {
    tarno_node& next = model->add_node("Hydraulic node", {static_cast<float>(i + 1), 0.0F});
    tarno_component& pipe = model->add_component("Pipe", {i + 0.5F, 0.0F});
    pipe.get_property("Length").set_scalar(100.0F);
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    model->connect(pipe, 1, *previous);
    model->connect(pipe, 2, next);
    previous = &next;
  }
  model->run_steady();
  return model;
}

void BM_RunProcessExitingAtOnce(benchmark::State& state) {
  const std::vector<std::string> arguments = {"in.tri", "in.tro", "/bin/", "/bin/", "in"};
  for (auto _ : state) {
    tarno_model_test_peer::run_process("/bin/true", arguments);
  }
}
BENCHMARK(BM_RunProcessExitingAtOnce)->Unit(benchmark::kMillisecond);

void BM_RunSteadyUnchanged(benchmark::State& state) {
  bench_dir dir;
  std::unique_ptr<tarno_model> model = noded_chain(dir);
  tarno_model_test_peer peer(*model);
  for (auto _ : state) {
    model->run_steady();
  }
}
BENCHMARK(BM_RunSteadyUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);

// The phases of the same run, each timed alone.
void BM_RunSteadyPhases(benchmark::State& state) {
  bench_dir dir;
  std::unique_ptr<tarno_model> model = noded_chain(dir);
  tarno_model_test_peer peer(*model);
  const int phase = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    peer.release();
    if (phase > 0)
      peer.start("lomar.exe");
    if (phase > 1)
      peer.reopen();
    if (phase > 2)
      peer.indices();
    if (phase > 3)
      model->reload_output();
    state.ResumeTiming();
    switch (phase) {
      case 0:
        peer.start("lomar.exe");
        break;
      case 1:
        peer.reopen();
        break;
      case 2:
        peer.indices();
        break;
      case 3:
        model->reload_output();
        break;
      default:
        peer.messages();
        break;
    }
  }
  static const char* names[] = {"program", "reopen", "indices", "reload_output", "messages"};
  state.SetLabel(names[phase]);
}
BENCHMARK(BM_RunSteadyPhases)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
