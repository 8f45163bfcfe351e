// Profiles whose input columns differ in length: columns may differ while a
// script sets them one by one, but a save, a run, a recalculation, a split
// and a merge refuse them, naming the pipe and the columns with their
// lengths, and change nothing; mended, each goes through.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tarno_model_pipe_test_support.h"
#include "tarno_model_test_support.h"

namespace {

using edit_test::message_of;
using pipe_test::column;
using pipe_test::scalar;

// Segments of 50, 40 and 50 along the first pipe, 10 along the second.
const pipe_test::geometry first_lh{{0, 30, 70, 120}, {}, {2, 42, 42, 42}};
const pipe_test::geometry first_xyz{{0, 30, 30, 60}, {0, 40, 40, 80}, {2, 2, 42, 42}};
const pipe_test::geometry second_lh{{0, 10}, {}, {42, 42}};
const pipe_test::geometry second_xyz{{60, 70}, {80, 80}, {42, 42}};

struct profile_case {
  const char* mode;
  const char* shortened;
  column values;
  // Empty where the mode reads no input columns and nothing is refused.
  std::string columns;
};

class TarnoModelProfileLengths : public edit_test::edit_case {
 public:
  // P 1 from A to B (140 long) and P 2 from B to C (10 long), saved.
  void build(const std::string& mode) {
    tarno_node& a = model->add_node("Hydraulic node", {0.0F, 0.0F});
    tarno_node& b = model->add_node("Hydraulic node", {100.0F, 0.0F});
    tarno_node& c = model->add_node("Hydraulic node", {200.0F, 0.0F});
    a.get_property("Elevation").set_scalar(2.0F);
    b.get_property("Elevation").set_scalar(42.0F);
    c.get_property("Elevation").set_scalar(42.0F);
    const bool lh = mode == "l-h" || mode == "Length";
    first = &pipe("1", a, b, mode, lh ? first_lh : first_xyz, 140.0F);
    second = &pipe("2", b, c, mode, lh ? second_lh : second_xyz, 10.0F);
    model->save_model_input();
  }

  tarno_component& pipe(const std::string& name, tarno_node& from, tarno_node& to,
                        const std::string& mode, const pipe_test::geometry& path, float length) {
    tarno_component& made = model->add_component("Pipe", {from.get_position()[0], 10.0F}, name);
    made.get_property("Inner diameter").set_scalar(0.3F);
    model->connect(made, 1, from);
    model->connect(made, 2, to);
    pipe_test::set_profile(made, mode, path, length);
    return made;
  }

  tarno_table& profile() { return first->get_property("Profile").get_table(); }

  tarno_component* first = nullptr;
  tarno_component* second = nullptr;
};

const profile_case cases[] = {
    {"l-h", "Height", {2, 42, 42}, "X-distance 4, Height 3"},
    {"l-h", "X-distance", {}, "X-distance 0, Height 4"},
    {"xyz", "Y-abs", {0, 40, 40}, "X-abs 4, Y-abs 3, Z-abs 4"},
    {"xyz", "Z-abs", {}, "X-abs 4, Y-abs 4, Z-abs 0"},
    {"xyz dif", "X-diff", {0, 30, 0}, "X-diff 3, Y-diff 4, Z-diff 4"},
    {"xyz dif", "Y-diff", {}, "X-diff 4, Y-diff 0, Z-diff 4"},
    // "Length" mode derives its profile: its columns are no input.
    {"Length", "Height", {2}, ""},
    {"Length", "X-distance", {}, ""},
};

TEST_F(TarnoModelProfileLengths, UsesRefuseUnequalColumnsAndGoThroughOnceMended) {
  for (const profile_case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " with " + c.shortened + " of " +
                 std::to_string(c.values.size()));
    SetUp();
    build(c.mode);
    const std::string path = model->get_case_path();
    const column kept = profile().get_float_column(c.shortened);
    const int elements = first->get_num_elements();
    profile().set_float_column(c.shortened, c.values);

    if (!c.columns.empty()) {
      const std::string text = "P 1 has profile columns of unequal length: " + c.columns;
      const std::pair<const char*, std::function<void()>> uses[] = {
          {"save", [&] { model->save_model_input(); }},
          {"run", [&] { model->run_steady(); }},
          {"recalculation", [&] { model->re_calculate_hcs(); }},
          {"split", [&] { model->split_pipe(*first, 10.0F); }},
          {"merge", [&] { model->merge_pipes(*first, *second, 1); }},
          {"merge as second", [&] { model->merge_pipes(*second, *first, 1); }},
      };
      for (const auto& [use, call] : uses) {
        SCOPED_TRACE(use);
        const pipe_test::case_state before = pipe_test::snapshot(*model, *peer);
        const std::string file = bytes_of(path);
        EXPECT_EQ(message_of<std::runtime_error>(call), text);
        EXPECT_EQ(pipe_test::snapshot(*model, *peer), before);
        EXPECT_EQ(bytes_of(path), file);
        EXPECT_EQ(scalar(*first, "Length"), 140.0F);
        EXPECT_EQ(first->get_num_elements(), elements);
        EXPECT_TRUE(first->is_modified());
      }
      // Mended, the same case goes through.
      profile().set_float_column(c.shortened, kept);
    }

    model->save_model_input();
    model->close();
    peer.reset();
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
    first = &model->get_component("P 1");
    second = &model->get_component("P 2");
    EXPECT_FLOAT_EQ(scalar(*first, "Length"), 140.0F);
    EXPECT_EQ(first->get_num_elements(), elements);
    model->run_steady();
    EXPECT_FALSE(first->get_property("Head").get_series(0).empty());
    tarno_node& cut = model->split_pipe(*first, 10.0F);
    tarno_component& half = model->get_component("P 1_0");
    EXPECT_EQ(&half.get_connected_node(1), &cut);
    EXPECT_FLOAT_EQ(scalar(half, "Length"), 130.0F);
    model->merge_pipes(*first, half, 1);
    EXPECT_NEAR(scalar(*first, "Length"), 140.0F, 1e-3F);
    model->merge_pipes(*first, *second, 1);
    EXPECT_NEAR(scalar(*first, "Length"), 150.0F, 1e-3F);
    model->save_model_input();
  }
}

// Set one at a time, the columns pass through every length in between; an
// empty profile in every column is no profile and refused nowhere.
TEST_F(TarnoModelProfileLengths, ColumnsMayDifferWhileTheyAreSetAndAnEmptyProfileSaves) {
  tarno_component& pipe = model->add_component("Pipe", {0.0F, 0.0F}, "1");
  pipe.get_property("Geometry input").set_scalar(std::string("xyz"));
  tarno_table& table = pipe.get_property("Profile").get_table();
  model->save_model_input();
  EXPECT_TRUE(table.get_float_column("X-abs").empty());
  table.set_float_column("X-abs", {0, 3});
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->save_model_input(); }),
            "P 1 has profile columns of unequal length: X-abs 2, Y-abs 0, Z-abs 0");
  table.set_float_column("Y-abs", {0, 0});
  table.set_float_column("Z-abs", {0, 4});
  model->save_model_input();
  EXPECT_FLOAT_EQ(scalar(pipe, "Length"), 5.0F);
}

}  // namespace
