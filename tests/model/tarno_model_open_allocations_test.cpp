// The open of a case makes each pipe from its class's prototype and fills it
// without temporaries of its own: the allocations an open makes grow by a
// bounded number per pipe. Counted by this binary's operator new.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counted_new/counted_new.h"
#include "tarno_model_test_support.h"

namespace {

// A line of pipes joined through nodes, each with an l-h profile.
void save_chain(const std::string& path, int pipes) {
  tarno_model model(path, TARNO_BIN_DIR);
  tarno_component* previous = nullptr;
  for (int i = 0; i < pipes; ++i) {
    tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
    pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    tarno_table& profile = pipe.get_property("Profile").get_table();
    profile.set_float_column("X-distance", {0.0F, 10.0F, 20.0F});
    profile.set_float_column("Height", {0.0F, 0.5F, 1.0F});
    if (previous != nullptr) {
      model.connect(*previous, 2, pipe, 1);
    }
    previous = &pipe;
  }
  model.save_model_input();
}

long allocations_of_open(const std::string& path) {
  const long long before = counted_new::allocations();
  tarno_model model(path, TARNO_BIN_DIR);
  return static_cast<long>(counted_new::allocations() - before);
}

TEST(TarnoModelOpenAllocations, EachPipeOfAnOpenCostsABoundedNumberOfAllocations) {
  temp_case_dir dir;
  const int small = 100;
  const int large = 300;
  save_chain(dir.path() + "small.tri", small);
  save_chain(dir.path() + "large.tri", large);
  // A first open of each, so that the definitions and prototypes are made.
  allocations_of_open(dir.path() + "small.tri");
  allocations_of_open(dir.path() + "large.tri");
  const long per_pipe = (allocations_of_open(dir.path() + "large.tri") -
                         allocations_of_open(dir.path() + "small.tri")) /
                        (large - small);
  // A pipe and its node: the prototype's copy (an arena for its properties,
  // its profile table; the descriptions are shared), its texts, its
  // table values, its links. A string per text cell or a copy of every
  // table's column definitions would cost far more.
  EXPECT_LE(per_pipe, 120);
}

}  // namespace
