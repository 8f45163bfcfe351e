/*
 * Gives the generated-case benchmarks a temporary directory that lives as long as its bench_dir,
 * and a fixed l-h profile for a pipe: twelve points with heights raised by a chosen offset.
 */
#ifndef TARNO_BENCH_MODEL_CASE_BENCH_SUPPORT_H_
#define TARNO_BENCH_MODEL_CASE_BENCH_SUPPORT_H_

// What the benchmarks of generated cases share: a temporary directory and
// the l-h profile of a pipe.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "items/tarno_component.h"

namespace case_bench {

constexpr int profile_points = 12;

class bench_dir {
 public:
  bench_dir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarno_bench_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the made directory; without one no
    // benchmark can run.
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern + "/";
  }
  ~bench_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void set_profile(tarno_component& pipe, float offset) {
  std::vector<float> x(profile_points);
  std::vector<float> h(profile_points);
  for (int i = 0; i < profile_points; ++i) {
    x[static_cast<std::size_t>(i)] = 10.0F * static_cast<float>(i);
    // With offset 2, heights run 2, 2.5, 3, 2, and so on at x = 0, 10, up to 110.
    h[static_cast<std::size_t>(i)] = offset + 0.5F * static_cast<float>(i % 3);
  }
  tarno_table& profile = pipe.get_property("Profile").get_table();
  profile.set_float_column("X-distance", x);
  profile.set_float_column("Height", h);
}

}  // namespace case_bench

#endif  // TARNO_BENCH_MODEL_CASE_BENCH_SUPPORT_H_
