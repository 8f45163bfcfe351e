// The transient program's output times: the start time and every output
// increment after it up to the end time, the end time included when the
// case's 32-bit times put it on an output time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../model/tarno_model_test_support.h"
#include "file_access/vobex_file.h"
#include "model/tarno_model.h"

namespace {

const std::string bin_dir = TARNO_BIN_DIR;

// Builds a one-pipe case with the given times, runs the transient program on it, and reads back
// the output times. The model sits in its own block, so it is saved and destroyed before the
// program runs.
std::vector<float> transient_times(float start, float step, float end, float increment) {
  temp_case_dir dir;
  const std::string input = dir.path() + "net.tri";
  const std::string output = dir.path() + "net.tro";
  {
    tarno_model model(input, bin_dir);
    model.add_component("Pipe", {0.0F, 0.0F});
    model.get_property("Start time").set_scalar(start);
    model.get_property("Time step").set_scalar(step);
    model.get_property("Simulation time").set_scalar(end);
    model.get_property("Output increment").set_scalar(increment);
    model.save_model_input();
  }
  tarno_model_test_peer::run_process(bin_dir + "unlomar.exe",
                                     {input, output, bin_dir, bin_dir, "net"});
  vobex_file file(output);
  file.open('r');
  std::vector<float> times(
      static_cast<std::size_t>(file.get_int_attribute("OUTPUT_TIME", "N_timesteps")));
  file.get_float_element("OUTPUT_TIME", "Value", 1, static_cast<int>(times.size()), 1, times);
  file.close();
  return times;
}

struct times_case {
  float start, step, end, increment;
  std::size_t count;
  float last;
};

// For example, start 1, step 0.01, end 1.05 and increment 1 give 1.00 to 1.05, which is 6 times.
// From 0 with end 0.999 and increment 10, the times are 0, 0.1, … 0.9, which is 10. An end equal
// to the start gives the single time 2.
TEST(OutputTimes, RunFromTheStartToTheEndTimeInFloatTimes) {
  const times_case cases[] = {
      {1.0F, 0.01F, 1.05F, 1.0F, 6, 1.05F},
      {1.0F, 0.01F, 1.03F, 1.0F, 4, 1.03F},
      {0.1F, 0.1F, 0.7F, 1.0F, 7, 0.7F},
      {1000.0F, 0.01F, 1000.05F, 1.0F, 6, 1000.05F},
      {0.0F, 0.01F, 10.0F, 10.0F, 101, 10.0F},
      {2.0F, 0.25F, 2.0F, 1.0F, 1, 2.0F},
      // An end between two output times: the last one before it.
      {0.0F, 0.01F, 1.055F, 1.0F, 106, 1.05F},
      {0.0F, 0.01F, 0.999F, 10.0F, 10, 0.9F},
  };
  for (const times_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + " by " +
                 std::to_string(c.step) + " x " + std::to_string(c.increment));
    const std::vector<float> times = transient_times(c.start, c.step, c.end, c.increment);
    EXPECT_EQ(times.size(), c.count);
    if (times.empty()) {
      continue;
    }
    // Exact float comparison: the first and last times must be the case's own 32-bit values.
    EXPECT_EQ(times.front(), c.start);
    EXPECT_EQ(times.back(), c.last);
    for (std::size_t i = 1; i < times.size(); ++i) {
      // Strictly increasing, so no time is repeated.
      EXPECT_GT(times[i], times[i - 1]) << i;
    }
  }
}

}  // namespace
