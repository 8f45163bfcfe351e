/*
 * Tests for splitting a pipe in two at a distance along its profile, in the Length, l-h, xyz and
 * xyz dif geometry modes. Each test builds one 140-long pipe with sensors through the
 * TarnoModelSplit fixture, then splits it, refuses a split, or splits and merges back. After a
 * split, the cut node, the two halves' lengths and profiles, the copied texts and the sensors' new
 * owners are checked against heights worked out by expected_height. Refusals must leave a snapshot
 * of the case as it was, and split followed by merge must give back the original profile and
 * sensor places.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarno_model_pipe_test_support.h"

namespace {

using edit_test::message_of;
using pipe_test::column;
using pipe_test::profile_column;
using pipe_test::scalar;

// Segments of 50, 40 and 50 along the pipe: S-distance [0, 50, 90, 140].
const pipe_test::geometry lh_path{{0, 30, 70, 120}, {}, {2, 42, 42, 42}};
// In xyz the three segments run from (0,0,2) to (30,40,2), which is 50 long, then straight up to
// height 42, which is 40 long, then to (60,80,42), which is 50 long. This gives the same
// S-distances as lh_path.
const pipe_test::geometry xyz_path{{0, 30, 30, 60}, {0, 40, 40, 80}, {2, 2, 42, 42}};
constexpr float pipe_length = 140.0F;

// Each test calls SetUp and then build, so every case starts from one fresh pipe. stranger keeps a
// second model alive so that a pipe from another case stays valid while the refusal is checked.
class TarnoModelSplit : public edit_test::edit_case {
 public:
  // A pipe between nodes of elevation 2 and 42, with sensors at both ends
  // and along it at 0.5, 50 and 139.5.
  void build(const std::string& mode) {
    // The name "A" is why messages and lookups say "P A", and why the second half is called "A_0".
    pipe = &model->add_component("Pipe", {0.0F, 0.0F}, "A");
    pipe->get_property("Inner diameter").set_scalar(0.3F);
    pipe->add_keyword("line");
    pipe->set_comment("main");
    start = &model->add_node("Hydraulic node", {0.0F, 0.0F});
    end = &model->add_node("Hydraulic node", {10.0F, 0.0F});
    start->get_property("Elevation").set_scalar(2.0F);
    end->get_property("Elevation").set_scalar(42.0F);
    model->connect(*pipe, 1, *start);
    model->connect(*pipe, 2, *end);
    // xyz_path serves both xyz and xyz dif, and Length mode gets xyz_path as well. In Length mode
    // the expected heights come only from the node elevations.
    pipe_test::set_profile(*pipe, mode, mode == "l-h" ? lh_path : xyz_path, pipe_length);
    // The end sensors sit on connection points 1 and 2. The sensors along the pipe sit on point 3
    // at a distance, so a split has to move them to the half that holds their location.
    at_start = &pipe_test::sensor_on(*model, *pipe, 1, 0.0F);
    at_end = &pipe_test::sensor_on(*model, *pipe, 2, 0.0F);
    for (float location : {0.5F, 50.0F, 139.5F}) {
      along.push_back(&pipe_test::sensor_on(*model, *pipe, 3, location));
    }
  }

  tarno_component* pipe = nullptr;
  tarno_node* start = nullptr;
  tarno_node* end = nullptr;
  tarno_component* at_start = nullptr;
  tarno_component* at_end = nullptr;
  std::vector<tarno_component*> along;
  std::unique_ptr<tarno_model> stranger;
};

// The height of the path at a distance along it.
float expected_height(const std::string& mode, float x) {
  // In Length mode the height is linear between the node elevations: at x = 70 it is 40 / 140 * 70
  // + 2 = 22.
  if (mode == "Length") {
    return (42.0F - 2.0F) / pipe_length * x + 2.0F;
  }
  if (mode == "l-h") {
    // The l-h path rises 40 over its first 50 of path, a slope of 0.8, so x = 25 gives 22 and x =
    // 70 gives 42.
    return x < 50.0F ? 2.0F + 0.8F * x : 42.0F;
  }
  // In xyz the first 50 are flat at height 2, the vertical segment from 50 to 90 gives x - 48 (so
  // 70 gives 22), and the path is flat at 42 after that.
  return x <= 50.0F ? 2.0F : (x < 90.0F ? x - 48.0F : 42.0F);
}

// The second half is the other physical item on the cut node. The type check skips anything else
// tied to the node, and no match throws so that a missing half fails the test.
tarno_component& other_side(tarno_node& node, const tarno_component& pipe) {
  for (tarno_component* component : node.get_connected_components()) {
    if (component != &pipe && component->get_item_type() == tarno_type::physical) {
      return *component;
    }
  }
  throw std::runtime_error("no second pipe");
}

TEST_F(TarnoModelSplit, EveryModeCutsWhereAsked) {
  for (const char* mode : {"Length", "l-h", "xyz", "xyz dif"}) {
    // Inside a segment, at a profile point, near either end.
    for (float x : {70.0F, 50.0F, 1.0F, 139.0F}) {
      SCOPED_TRACE(std::string(mode) + " at " + std::to_string(x));
      // SetUp is re-run for each mode and location, so each split works on a new pipe. along is
      // cleared next because SetUp does not reset it, and build would otherwise append to the old
      // sensor pointers.
      SetUp();
      along.clear();
      build(mode);
      tarno_node& cut = model->split_pipe(*pipe, x);

      tarno_component& second = other_side(cut, *pipe);
      EXPECT_EQ(&cut, &model->get_node(cut.get_complete_name_spec()));
      EXPECT_EQ(&pipe->get_connected_node(2), &cut);
      EXPECT_EQ(&second.get_connected_node(1), &cut);
      EXPECT_EQ(&second.get_connected_node(2), end);
      EXPECT_EQ(second.get_name(), "A_0");
      // The expected position {5, 0} is halfway between the node positions (0, 0) and (10, 0).
      EXPECT_EQ(second.get_position(), (std::vector<float>{5.0F, 0.0F}));
      EXPECT_NEAR(scalar(*pipe, "Length"), x, 1e-3);
      EXPECT_NEAR(scalar(second, "Length"), pipe_length - x, 1e-3);
      EXPECT_NEAR(scalar(cut, "Elevation"), expected_height(mode, x), 1e-4);
      // The halves meet at the cut.
      EXPECT_NEAR(profile_column(*pipe, "Height").back(), scalar(cut, "Elevation"), 1e-4);
      EXPECT_NEAR(profile_column(second, "Height").front(), scalar(cut, "Elevation"), 1e-4);
      EXPECT_NEAR(profile_column(second, "S-distance").back(), pipe_length - x, 1e-3);
      // The copy keeps the texts, so a keyword route still finds it.
      EXPECT_TRUE(second.has_keyword("line"));
      EXPECT_EQ(second.get_comment(), "main");
      EXPECT_NEAR(scalar(second, "Inner diameter"), 0.3F, 0.0F);

      EXPECT_EQ(pipe_test::measured_by(*at_start).component, pipe);
      const pipe_test::measured moved_end = pipe_test::measured_by(*at_end);
      EXPECT_EQ(moved_end.component, &second);
      EXPECT_EQ(moved_end.point, 2);
      for (tarno_component* sensor : along) {
        // The location a sensor had before the split is recovered from which pointer it is, in the
        // order build created them.
        const float before = sensor == along[0] ? 0.5F : (sensor == along[1] ? 50.0F : 139.5F);
        const pipe_test::measured now = pipe_test::measured_by(*sensor);
        EXPECT_EQ(now.point, 3);
        // The test uses >=, so a sensor exactly at the cut goes to the second half. With x = 50,
        // the sensor at 50 moves to the second half at location 0, and the one at 139.5 moves to
        // location 89.5.
        EXPECT_EQ(now.component, before >= x ? &second : pipe) << before;
        EXPECT_NEAR(now.location, before >= x ? before - x : before, 1e-4) << before;
      }
    }
  }
}

TEST_F(TarnoModelSplit, AProfilePointAtTheCutStartsTheSecondPipeTwice) {
  build("l-h");
  // The cut at 50 falls on the l-h profile point (30, 42). The first half ends at X 30, and the
  // second half repeats 30, which gives two rows at S-distance 0.
  tarno_component& second = other_side(model->split_pipe(*pipe, 50.0F), *pipe);
  pipe_test::expect_near(profile_column(*pipe, "X-distance"), {0, 30});
  pipe_test::expect_near(profile_column(second, "X-distance"), {30, 30, 70, 120});
  pipe_test::expect_near(profile_column(second, "S-distance"), {0, 0, 40, 90});
  // Columns of the other modes would describe the whole pipe: emptied.
  EXPECT_TRUE(profile_column(*pipe, "X-abs").empty());
  EXPECT_TRUE(profile_column(second, "Z-diff").empty());
}

// prepare runs after build and before the snapshot, so whatever it changes belongs to the state
// the refusal must keep.
struct refusal_case {
  const char* label;
  std::string mode;
  float location;
  std::function<void()> prepare;
  std::string text;
};

TEST_F(TarnoModelSplit, RefusalsChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto none = [] {};
  const refusal_case cases[] = {
      {"not a number", "l-h", nan, none, "P A: the split location is not a number"},
      {"zero", "l-h", 0.0F, none, "P A: the split location must lie above 0"},
      {"below zero", "xyz", -3.0F, none, "P A: the split location must lie above 0"},
      {"at the length", "Length", pipe_length, none,
       "Pipe length smaller than given location cannot split pipes"},
      {"beyond the length", "xyz dif", 200.0F, none,
       "Pipe length smaller than given location cannot split pipes"},
      // Edited after the length was derived: the cut is measured on the edit.
      {"profile edited past the stale length", "l-h", 120.0F,
       [this] {
         // The profile now ends at S 90 while Length still says 140. The expected message shows
         // that 120 is checked against the edited profile and not the stale length.
         pipe->get_property("Profile").get_table().set_float_column("X-distance", {0, 30, 70});
         pipe->get_property("Profile").get_table().set_float_column("Height", {2, 42, 42});
       },
       "Pipe length smaller than given location cannot split pipes"},
      {"length past the profile", "l-h", 150.0F,
       [this] {
         // The profile counts as unedited, so the length of 200 passes 150 as a location. The
         // message shows the cut is still refused because 150 lies past the profile's 140.
         pipe->get_property("Profile").get_table().set_modified(false);
         pipe->get_property("Length").set_scalar(200.0F);
       },
       "P A: the split location lies outside its profile"},
      {"no start node and no end heights", "Length", 70.0F,
       [this] {
         // With the start node gone and only one height in the profile, nothing gives the height
         // of the ends.
         model->disconnect(*pipe, 1);
         pipe->get_property("Profile").get_table().set_float_column("Height", {7});
       },
       "P A has no heights of its ends to place the cut at"},
      {"no end node", "xyz", 70.0F, [this] { model->disconnect(*pipe, 2); },
       "No node connected to that connection point"},
      {"no mode", "l-h", 70.0F,
       [this] {
         tarno_property& input = pipe->get_property("Geometry input");
         // The list gets "spiral" so the property can hold it, but split_pipe has no way to cut by
         // it.
         input.set_list({"Length", "l-h", "xyz", "xyz dif", "spiral"});
         input.set_scalar(std::string("spiral"));
       },
       "P A has no geometry input mode to split by"},
      {"not a pipe", "l-h", 70.0F,
       [this] {
         pipe = &model->add_component("Control valve", {0.0F, 0.0F}, "V");
       },
       "CV V is not a pipe"},
      {"not in the case", "l-h", 70.0F,
       [this] {
         // The pipe belongs to another model. After twenty additions its name is P20, which this
         // case does not have, so the lookup fails.
         stranger = other_case("stranger.tri");
         for (int i = 0; i < 20; ++i) {
           pipe = &stranger->add_component("Pipe", {0.0F, 0.0F});
         }
       },
       "P P20 does not exist in Tarno model"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    along.clear();
    build(c.mode);
    c.prepare();
    const pipe_test::case_state before = pipe_test::snapshot(*model, *peer);
    EXPECT_EQ(message_of<std::invalid_argument>([&] { model->split_pipe(*pipe, c.location); }),
              c.text);
    // Equal snapshots from before and after the call are what "changes nothing" means here.
    EXPECT_TRUE(pipe_test::snapshot(*model, *peer) == before);
  }
}

// Splitting and merging the halves again gives the pipe back, also when
// the case is saved and reopened between the steps.
TEST_F(TarnoModelSplit, MergingTheHalvesGivesThePipeBack) {
  for (const char* mode : {"Length", "l-h", "xyz", "xyz dif"}) {
    for (bool reopen : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (reopen ? ", reopened" : ""));
      SetUp();
      along.clear();
      build(mode);
      const column heights = profile_column(*pipe, "Height");
      const column distances = profile_column(*pipe, "S-distance");
      std::vector<std::string> sensors;
      for (tarno_component* sensor : {at_start, at_end, along[0], along[1], along[2]}) {
        sensors.push_back(sensor->get_complete_name_spec());
      }
      const std::string path = model->get_case_path();
      // The peer is dropped before the model it was built on, and is rebuilt on the reopened
      // model.
      auto reopened = [&] {
        if (reopen) {
          model->save_model_input();
          peer.reset();
          model.reset();
          model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
          peer = std::make_unique<tarno_model_test_peer>(*model);
        }
      };

      model->split_pipe(*pipe, 70.0F);
      reopened();
      model->merge_pipes(model->get_component("P A"), model->get_component("P A_0"), 1);
      reopened();

      tarno_component& joined = model->get_component("P A");
      EXPECT_FALSE(model->component_exists("P A_0"));
      EXPECT_NEAR(scalar(joined, "Length"), pipe_length, 1e-3);
      EXPECT_NEAR(scalar(joined, "Inner diameter"), 0.3F, 1e-6);
      // The cut may stay as a row of the profile.
      column merged_heights = profile_column(joined, "Height");
      column merged_distances = profile_column(joined, "S-distance");
      for (std::size_t i = 0; i < merged_distances.size(); ++i) {
        // Only the first row within 1e-3 of the cut at 70 is dropped, and only if the merge kept
        // it. The rest must then match the original columns.
        if (std::fabs(merged_distances[i] - 70.0F) < 1e-3F) {
          merged_heights.erase(merged_heights.begin() + static_cast<long>(i));
          merged_distances.erase(merged_distances.begin() + static_cast<long>(i));
          break;
        }
      }
      pipe_test::expect_near(merged_heights, heights, 1e-3F);
      pipe_test::expect_near(merged_distances, distances, 1e-3F);
      // These are the points and locations the five sensors had before the split, in the order of
      // the sensors list.
      const int points[] = {1, 2, 3, 3, 3};
      const float locations[] = {0.0F, 0.0F, 0.5F, 50.0F, 139.5F};
      for (std::size_t i = 0; i < sensors.size(); ++i) {
        const pipe_test::measured now = pipe_test::measured_by(model->get_component(sensors[i]));
        EXPECT_EQ(now.component, &joined) << sensors[i];
        EXPECT_EQ(now.point, points[i]) << sensors[i];
        EXPECT_NEAR(now.location, locations[i], 1e-3) << sensors[i];
      }
    }
  }
}

}  // namespace
