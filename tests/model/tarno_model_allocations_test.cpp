// What the results reload and the route ask of the heap, counted by this
// executable's own operator new: the reload makes one vector per series row
// it reads and none per scalar or extreme value, and a route builds a few
// tables per call, sized before they are filled, whatever the line's length.
// Counts, not times: they do not depend on the machine or its load.
#include <gtest/gtest.h>

#include "counted_new/counted_new.h"
#include "model/tarno_model.h"
#include "tarno_model_test_support.h"
#include "tarno_output/output_writer.h"

using counted_new::allocations_of;

namespace {

const std::string bin_dir = TARNO_BIN_DIR;

// pipes pipes of `elements` elements each, in a line through nodes, saved,
// with an output file of three output times written for it.
struct output_case {
  temp_case_dir dir;
  std::string path = dir.path() + "net.tri";
  long long series_rows = 0;
  long long rows = 0;

  output_case(int pipes, int elements) {
    {
      tarno_model model(path, bin_dir);
      tarno_component* previous = nullptr;
      for (int i = 0; i < pipes; ++i) {
        tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
        pipe.set_num_elements(elements);
        if (previous != nullptr) {
          model.connect(*previous, 2, pipe, 1);
        }
        previous = &pipe;
      }
      model.save_model_input();
    }
    auto layout = tarno_output::lay_out_output(path, bin_dir + "tarnodef.dat");
    tarno_output::output_run run;
    run.times = {0.0F, 1.0F, 2.0F};
    run.value = [](const tarno_output::output_row& row, float time) {
      return static_cast<float>(row.position) + time;
    };
    for (const auto& [postfix, group_rows] : layout.groups) {
      rows += static_cast<long long>(group_rows.size());
      if (postfix != "HOV" && postfix != "COV" && postfix != "NOV") {
        series_rows += static_cast<long long>(group_rows.size());
      }
    }
    tarno_output::write_output_file(layout, run, path.substr(0, path.size() - 3) + "tro");
  }
};

TEST(TarnoModelAllocations, ReloadOutputMakesOneVectorPerSeriesRowOnly) {
  output_case made(40, 10);
  tarno_model model(made.path, bin_dir);
  // The first reload also makes every property's links; later ones reuse them.
  model.reload_output();
  const long long taken = allocations_of([&] { model.reload_output(); });
  ASSERT_GT(made.series_rows, 300);
  ASSERT_GT(made.rows, made.series_rows);
  // One per series row, and a few per block (its flat fields, its group
  // names) and per call; nothing per scalar or extreme value.
  EXPECT_LE(taken, made.series_rows + 200) << made.series_rows << " series rows of " << made.rows;
  EXPECT_EQ(model.get_time_steps().size(), 3U);
}

TEST(TarnoModelAllocations, RouteTablesAreSizedOnceAndNotCopiedPerStep) {
  temp_case_dir dir;
  tarno_model model(dir.path() + "line.tri", bin_dir);
  constexpr int pipes = 400;
  tarno_component* first = nullptr;
  tarno_component* previous = nullptr;
  for (int i = 0; i < pipes; ++i) {
    tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
    pipe.add_keyword("line");
    if (previous != nullptr) {
      model.connect(*previous, 2, pipe, 1);
    } else {
      first = &pipe;
    }
    previous = &pipe;
  }
  model.connect(*previous, 2, model.add_node("Hydraulic node", {0.0F, 1.0F}));
  model.connect(*first, 1, model.add_node("Hydraulic node", {0.0F, 2.0F}));
  std::vector<int> directions;
  std::vector<tarno_component*> route;
  const long long taken = allocations_of([&] { route = model.get_route("line", directions); });
  ASSERT_EQ(route.size(), static_cast<std::size_t>(pipes));
  EXPECT_EQ(route.front(), first);
  EXPECT_EQ(route.back(), previous);
  // A few tables per call, each sized once, and the keyword list's growth:
  // nothing per pipe, per node or per step.
  EXPECT_LE(taken, 60);
}

}  // namespace
