#ifndef TARNO_BENCH_MODEL_GENERATED_CASE_H_
#define TARNO_BENCH_MODEL_GENERATED_CASE_H_

// The benchmarks' case: pipes in a chain, each with its node and a 12-point
// l-h profile, made through add_component and connect and saved once per run
// and size; each benchmark works on a copy of the file.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "model/tarno_model.h"

namespace bench_case {

constexpr int profile_points = 12;

inline std::string bin_dir() {
  return TARNO_BIN_DIR;
}

class temp_dir {
 public:
  temp_dir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarno_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern + "/";
  }
  ~temp_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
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

// Adds the chain of pipes to a case; the pattern of a script building a net.
inline void add_pipes(tarno_model& model, int pipes) {
  tarno_component* previous = nullptr;
  for (int i = 0; i < pipes; ++i) {
    tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
    pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    set_profile(pipe, static_cast<float>(i));
    if (previous != nullptr) {
      model.connect(*previous, 2, pipe, 1);
    }
    previous = &pipe;
  }
}

// The saved case of that many pipes, made on first use.
inline const std::string& generated(int pipes) {
  static temp_dir dir;
  static std::map<int, std::string> made;
  auto found = made.find(pipes);
  if (found != made.end()) {
    return found->second;
  }
  const std::string path = dir.path() + "chain" + std::to_string(pipes) + ".tri";
  {
    tarno_model model(path, bin_dir());
    add_pipes(model, pipes);
    model.save_model_input();
  }
  return made.emplace(pipes, path).first->second;
}

inline std::string copy_of(int pipes, const temp_dir& dir) {
  const std::string target = dir.path() + "net.tri";
  std::filesystem::copy_file(generated(pipes), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

}  // namespace bench_case

#endif  // TARNO_BENCH_MODEL_GENERATED_CASE_H_
