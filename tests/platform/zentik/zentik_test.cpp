/*
 * Tests calc_hcs_c, which for one class writes a wave speed and a pipe element count into its
 * results. call_setup holds the inputs by slot (specifications, two column-pointer arrays with row
 * counts, case values) and pads the key with blanks to 8 characters. The cases cover computed and
 * specified speeds, rounding, a minimum of one element, a profile's last distance used as the
 * length, per-class slots, short argument lists, the return codes 2 and 1, key matching, and the
 * recorder that keeps the last call.
 */
#include "zentik/zentik.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "zentik/zentik_classes.h"
#include "zentik/zentik_test_hook.h"

namespace {

// Every specification slot starts at this unset marker until a test fills it in.
constexpr float none = -999.0F;

// The inputs of one call for a class, laid out by slot as the caller does.
struct call_setup {
  explicit call_setup(std::string key, int n = 17)
      : key(std::move(key)),
        specs(n, none),
        columns_a(n, nullptr),
        columns_b(n, nullptr),
        rows(n, 0) {
    // A key shorter than 8 is padded with blanks and a longer one is cut; the recorder sees this
    // 8-character form.
    this->key.resize(8, ' ');
  }
  int call(int hcs_count = 2) {
    // Results are reset to hcs_count zeros so that each call shows only what it wrote; the
    // recorder test expects these zeros as results_on_entry.
    results.assign(static_cast<std::size_t>(hcs_count), 0.0F);
    const int n = static_cast<int>(specs.size());
    const int constant = 8;
    return calc_hcs_c(&mode, key.data(), &n, specs.data(), columns_a.data(), columns_b.data(),
                      rows.data(), &constant, case_values.data(), &hcs_count, results.data(), 1, 8);
  }

  char mode = 'E';
  std::string key;
  std::vector<float> specs;
  std::vector<const float*> columns_a;
  std::vector<const float*> columns_b;
  std::vector<int> rows;
  // Density, g, 0, time step, 0, 0, 0, bulk modulus, transient flag.
  std::array<float, 9> case_values{1000.0F, 9.81F, 0.0F, 0.01F, 0.0F, 0.0F, 0.0F, 2.2e9F, 0.0F};
  std::vector<float> results;
};

// Speed computed from case_values as sqrt(bulk modulus / density): sqrt(2.2e9 / 1000) ≈ 1483.2.
const float computed_speed = std::sqrt(2.2e9F / 1000.0F);

TEST(ZentikTest, PipeWaveSpeedAndElementCount) {
  struct pipe_case {
    const char* what;
    float length;
    float wave_speed_mode;
    float specified;
    float time_step;
    float expected_speed;
    float expected_count;
  };
  // Computed case: 100 / (1483.2 * 0.01) ≈ 6.74, which rounds to 7. Rounded case: 1049 / (1000 *
  // 0.1) = 10.49, which rounds to 10. At-least-one case: 0.01 would round to 0 but gives 1. With
  // no length or no time step the count is 0 while the speed stays 1000. With mode 2 and no
  // specified speed, both results are 0. With the mode unset, the speed is computed and the 5 in
  // slot 13 is ignored.
  const pipe_case cases[] = {
      {"computed", 100.0F, 1.0F, none, 0.01F, computed_speed,
       std::round(100.0F / (computed_speed * 0.01F))},
      {"specified", 1000.0F, 2.0F, 1000.0F, 0.1F, 1000.0F, 10.0F},
      {"rounded", 1049.0F, 2.0F, 1000.0F, 0.1F, 1000.0F, 10.0F},
      {"at least one", 1.0F, 2.0F, 1000.0F, 0.1F, 1000.0F, 1.0F},
      {"mode unset: computed", 100.0F, none, 5.0F, 0.01F, computed_speed,
       std::round(100.0F / (computed_speed * 0.01F))},
      {"no length", none, 2.0F, 1000.0F, 0.1F, 1000.0F, 0.0F},
      {"no time step", 100.0F, 2.0F, 1000.0F, 0.0F, 1000.0F, 0.0F},
      {"specified but unset", 100.0F, 2.0F, none, 0.1F, 0.0F, 0.0F},
  };
  for (const pipe_case& c : cases) {
    SCOPED_TRACE(c.what);
    call_setup setup("PIPE");
    // For PIPE, slot 1 holds the length, 12 the wave speed mode and 13 the specified speed, so 17
    // slots reach them all.
    setup.specs[1] = c.length;
    setup.specs[12] = c.wave_speed_mode;
    setup.specs[13] = c.specified;
    setup.case_values[3] = c.time_step;
    EXPECT_EQ(setup.call(), 0);
    EXPECT_EQ(setup.results, (std::vector<float>{c.expected_speed, c.expected_count}));
  }
}

TEST(ZentikTest, ProfileDistanceStandsInForAMissingLength) {
  // Length and mode are left unset, so the last S-distance (100) in column slot 4 with 3 rows
  // serves as the length, giving the same 7 elements as the computed 100 m case.
  call_setup setup("PIPE_V1", 13);
  const std::vector<float> s_distance{0.0F, 40.0F, 100.0F};
  setup.columns_a[4] = s_distance.data();
  setup.rows[4] = 3;
  setup.case_values[3] = 0.01F;
  EXPECT_EQ(setup.call(), 0);
  EXPECT_EQ(setup.results[1], std::round(100.0F / (computed_speed * 0.01F)));
}

TEST(ZentikTest, ConduitReadsItsOwnSlots) {
  // CONDUIT keeps mode and specified speed at slots 16 and 17 instead of 12 and 13: 1000 / (500 *
  // 0.5) = 4 elements.
  call_setup setup("CONDUIT", 20);
  setup.specs[1] = 1000.0F;
  setup.specs[16] = 2.0F;
  setup.specs[17] = 500.0F;
  setup.case_values[3] = 0.5F;
  EXPECT_EQ(setup.call(), 0);
  EXPECT_EQ(setup.results, (std::vector<float>{500.0F, 4.0F}));
}

TEST(ZentikTest, WritesOnlyTheSlotsItIsGiven) {
  call_setup setup("PIPE");
  setup.specs[1] = 100.0F;
  // With hcs_count 1 only the speed is written, so results has exactly one element.
  EXPECT_EQ(setup.call(1), 0);
  EXPECT_EQ(setup.results, std::vector<float>{computed_speed});

  // Too few specifications: the wave speed mode is out of reach, so computed.
  call_setup short_call("PIPE", 2);
  short_call.specs[1] = 100.0F;
  EXPECT_EQ(short_call.call(), 0);
  EXPECT_EQ(short_call.results[0], computed_speed);
}

TEST(ZentikTest, UnknownClassesAndMissingArgumentsWriteNothing) {
  call_setup setup("VALVE");
  // An unknown key returns 2 and leaves the results untouched.
  EXPECT_EQ(setup.call(), 2);
  EXPECT_EQ(setup.results, (std::vector<float>{0.0F, 0.0F}));

  call_setup pipe("PIPE");
  const int n = 17;
  const int m = 2;
  float results[2] = {0.0F, 0.0F};
  // With null columns, rows, constant and case values, the call returns 1 and writes nothing.
  EXPECT_EQ(calc_hcs_c(&pipe.mode, pipe.key.data(), &n, pipe.specs.data(), nullptr, nullptr,
                       nullptr, nullptr, nullptr, &m, results, 1, 8),
            1);
  EXPECT_EQ(results[0], 0.0F);
}

TEST(ZentikTest, KeysAreMatchedWithoutTrailingBlanks) {
  // Trailing blanks are ignored, "PIPE2" does not match PIPE, and an all-blank key matches no
  // class.
  EXPECT_NE(zentik_find_layout("PIPE    "), nullptr);
  EXPECT_NE(zentik_find_layout("PIPE"), nullptr);
  EXPECT_EQ(zentik_find_layout("PIPE2   "), nullptr);
  EXPECT_EQ(zentik_find_layout("        "), nullptr);
}

TEST(ZentikTest, RecorderKeepsTheLastCall) {
  // The recorder is reset so that the count does not depend on tests that ran earlier in the
  // process.
  zentik_reset_recorder();
  EXPECT_EQ(zentik_call_count(), 0);
  call_setup setup("PIPE", 5);
  const std::vector<float> column{1.0F, 2.0F};
  setup.columns_b[3] = column.data();
  setup.rows[3] = 2;
  setup.mode = 'T';
  setup.specs[1] = 10.0F;
  setup.call();
  ASSERT_EQ(zentik_call_count(), 1);
  const zentik_call call = zentik_last_call();
  EXPECT_EQ(call.mode, 'T');
  EXPECT_EQ(call.class_key, "PIPE    ");
  EXPECT_EQ(call.spec_count, 5);
  EXPECT_EQ(call.specs[1], 10.0F);
  // The recorder keeps both the pointer and a copy of its 2 rows; column a at slot 3 stays null,
  // so its copy is empty.
  EXPECT_EQ(call.columns_b[3], column.data());
  EXPECT_EQ(call.column_b_values[3], column);
  EXPECT_TRUE(call.column_a_values[3].empty());
  EXPECT_EQ(call.constant, 8);
  EXPECT_EQ(call.case_values.size(), 9U);
  EXPECT_EQ(call.results_on_entry, (std::vector<float>{0.0F, 0.0F}));
  EXPECT_EQ(call.results_written, setup.results);
  EXPECT_EQ(call.return_code, 0);
}

}  // namespace
