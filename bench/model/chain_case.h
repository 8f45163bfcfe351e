#ifndef TARNO_BENCH_MODEL_CHAIN_CASE_H_
#define TARNO_BENCH_MODEL_CHAIN_CASE_H_

// The generated case of the model benchmarks: a line of pipes joined end to
// end through nodes, each pipe with an l-h profile and a diameter; the
// 10,000-pipe case is made once per run and each benchmark works on a copy.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/tarno_model.h"

namespace chain_case {

constexpr int profile_points = 12;
constexpr int pipe_count = 10000;

inline std::string bin_dir() {
  return TARNO_BIN_DIR;
}

// A fresh directory under the temp directory, removed with its files.
class bench_dir {
 public:
  bench_dir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarno_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern + "/";
  }
  ~bench_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  bench_dir(const bench_dir&) = delete;
  bench_dir& operator=(const bench_dir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void set_profile(tarno_component& pipe, float offset) {
  std::vector<float> x(profile_points);
  std::vector<float> h(profile_points);
  for (int i = 0; i < profile_points; ++i) {
    x[static_cast<std::size_t>(i)] = 10.0F * static_cast<float>(i);
    h[static_cast<std::size_t>(i)] = offset + 0.5F * static_cast<float>(i % 3);
  }
  tarno_table& profile = pipe.get_property("Profile").get_table();
  profile.set_float_column("X-distance", x);
  profile.set_float_column("Height", h);
}

// count pipes in a line, the i-th placed at x = i; returns them in order.
inline std::vector<tarno_component*> build_chain(tarno_model& model, int count) {
  std::vector<tarno_component*> pipes;
  tarno_component* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
    pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    set_profile(pipe, static_cast<float>(i));
    if (previous != nullptr) {
      model.connect(*previous, 2, pipe, 1);
    }
    previous = &pipe;
    pipes.push_back(&pipe);
  }
  return pipes;
}

// The saved case of that many pipes, made on first use in each run.
inline const std::string& generated(int pipes) {
  static bench_dir dir;
  static std::map<int, std::string> made;
  auto found = made.find(pipes);
  if (found != made.end()) {
    return found->second;
  }
  const std::string path = dir.path() + "chain" + std::to_string(pipes) + ".tri";
  {
    tarno_model model(path, bin_dir());
    build_chain(model, pipes);
    model.save_model_input();
  }
  return made.emplace(pipes, path).first->second;
}

// A copy of the saved case of that many pipes in dir, for one benchmark.
inline std::string copy_of(int pipes, const bench_dir& dir) {
  const std::string target = dir.path() + "net.tri";
  std::filesystem::copy_file(generated(pipes), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

inline std::string copy_case(const bench_dir& dir) {
  return copy_of(pipe_count, dir);
}

}  // namespace chain_case

#endif  // TARNO_BENCH_MODEL_CHAIN_CASE_H_
