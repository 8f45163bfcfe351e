/*
 * Tests tarno_model::merge_pipes, which joins two pipes that meet at one node into the first pipe.
 * The fixture builds pipes "P" (8 long) and "Q" (10 long) in a chosen geometry mode and
 * orientation. It links them through a shared node between a free-end node and a far-end node, and
 * hangs sensors on every pipe end, along each pipe and on the shared node. A successful merge must
 * leave the first pipe spanning both outer nodes with the joined profile, a mean diameter, a
 * combined wave speed and every sensor re-attached to it. A refused merge must leave a snapshot of
 * the case unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "definitions/tarno_definitions.h"
#include "tarno_model_pipe_test_support.h"

namespace {

using edit_test::message_of;
using pipe_test::column;
using pipe_test::measured_by;
using pipe_test::profile_column;
using pipe_test::scalar;
using pipe_test::sensor_on;

// First runs from its free end to the shared node (8 long), second from the
// shared node to its far end (10 long); each is stored in either direction.
const pipe_test::geometry first_lh{{0, 3, 6}, {}, {0, 4, 4}};
// In l-h mode x is distance along the ground and z is height: first runs (0,0) to (3,4) to (6,4),
// which is 5 + 3 = 8; second rises 8 over 6, which is 10.
const pipe_test::geometry second_lh{{0, 6}, {}, {4, 12}};
// The same paths in absolute coordinates: first's points (3,0,4) and (6,0,4) and second's (6,6,12)
// give the same 8 and 10.
const pipe_test::geometry first_xyz{{0, 3, 6}, {0, 0, 0}, {0, 4, 4}};
const pipe_test::geometry second_xyz{{6, 6}, {0, 6}, {4, 12}};

// Flipping the point order is enough for absolute coordinates. In l-h mode x must be re-measured
// from the new start: x {0,3,6} becomes {6,3,0} and then {0,3,6} again, while z {0,4,4} becomes
// {4,4,0}.
pipe_test::geometry reversed(pipe_test::geometry path, const std::string& mode) {
  for (column* values : {&path.x, &path.y, &path.z}) {
    std::reverse(values->begin(), values->end());
  }
  if (mode == "l-h") {
    const float end = path.x.front();
    for (float& x : path.x) {
      x = end - x;
    }
  }
  return path;
}

class TarnoModelMerge : public edit_test::edit_case {
 public:
  // Pipes "P" (first) and "Q" meeting at first's point a and second's
  // point b, with sensors at every point, along both and on the shared node.
  void build(const std::string& first_mode, const std::string& second_mode, int a, int b,
             const std::string& first_type = "Pipe") {
    // a is first's point at the shared node and b is second's. A pipe's data is stored reversed
    // exactly when that makes its point a (or b) the start of the stored path. Node elevations 0,
    // 4 and 12 match the path heights, and the profile tables are filled only after the
    // connections are made.
    first = &pipe("P", first_mode, first_mode == "l-h" ? first_lh : first_xyz, 8.0F, a == 1,
                  first_type);
    second = &pipe("Q", second_mode, second_mode == "l-h" ? second_lh : second_xyz, 10.0F, b == 2);
    free_end = &model->add_node("Hydraulic node", {0.0F, 0.0F});
    shared = &model->add_node("Hydraulic node", {5.0F, 0.0F});
    far_end = &model->add_node("Hydraulic node", {10.0F, 0.0F});
    free_end->get_property("Elevation").set_scalar(0.0F);
    shared->get_property("Elevation").set_scalar(4.0F);
    far_end->get_property("Elevation").set_scalar(12.0F);
    model->connect(*first, a, *shared);
    model->connect(*first, 3 - a, *free_end);
    model->connect(*second, b, *shared);
    model->connect(*second, 3 - b, *far_end);
    for (tarno_component* pipe : {first, second}) {
      pipe->fill_profile_table();
    }
    // Each pipe's point 3 takes the sensor along the pipe, at 2 on first and 3 on second; the end
    // sensors sit at points 1 and 2 with location 7.
    at_free = &sensor_on(*model, *first, 3 - a, 7.0F);
    at_first_a = &sensor_on(*model, *first, a, 7.0F);
    at_second_b = &sensor_on(*model, *second, b, 7.0F);
    at_far = &sensor_on(*model, *second, 3 - b, 7.0F);
    along_first = &sensor_on(*model, *first, 3, 2.0F);
    along_second = &sensor_on(*model, *second, 3, 3.0F);
    on_node = &model->add_component("Sensor", {5.0F, 5.0F});
    model->connect(*on_node, 1, *shared);
  }

  // Circular pipes get diameter 0.3 for "P" and 0.5 otherwise; any other type gets a 2 by 3
  // section with fillet 0.5. Wave speeds are specified as 1000 for "P" and 1200 for the others.
  tarno_component& pipe(const std::string& name, const std::string& mode,
                        const pipe_test::geometry& path, float length, bool reverse,
                        const std::string& type = "Pipe") {
    tarno_component& made = model->add_component(type, {0.0F, 0.0F}, name);
    if (type == "Pipe") {
      made.get_property("Inner diameter").set_scalar(name == "P" ? 0.3F : 0.5F);
    } else {
      made.get_property("Inner width").set_scalar(2.0F);
      made.get_property("Inner height").set_scalar(3.0F);
      made.get_property("Fillet size").set_scalar(0.5F);
    }
    made.get_property("Wave speed mode").set_scalar(std::string("Specified"));
    made.get_property("Specified wave speed").set_scalar(name == "P" ? 1000.0F : 1200.0F);
    pipe_test::set_profile(made, mode, reverse ? reversed(path, mode) : path, length);
    return made;
  }

  tarno_component* first = nullptr;
  tarno_component* second = nullptr;
  tarno_node* free_end = nullptr;
  tarno_node* shared = nullptr;
  tarno_node* far_end = nullptr;
  tarno_component* at_free = nullptr;
  tarno_component* at_first_a = nullptr;
  tarno_component* at_second_b = nullptr;
  tarno_component* at_far = nullptr;
  tarno_component* along_first = nullptr;
  tarno_component* along_second = nullptr;
  tarno_component* on_node = nullptr;
};

// SCOPED_TRACE labels any failing check with the sensor's role.
void expect_measures(tarno_component& sensor, const tarno_component* pipe, int point,
                     float location, const char* which) {
  SCOPED_TRACE(which);
  const pipe_test::measured now = measured_by(sensor);
  EXPECT_EQ(now.component, pipe);
  EXPECT_EQ(now.point, point);
  EXPECT_NEAR(now.location, location, 1e-4);
}

TEST_F(TarnoModelMerge, EveryOrientationAndModeJoinsInTheMergedPipesOrder) {
  const std::pair<const char*, const char*> modes[] = {
      {"Length", "Length"}, {"l-h", "l-h"},         {"xyz", "xyz"},
      {"xyz dif", "xyz dif"}, {"l-h", "xyz"}, {"xyz", "xyz dif"}};
  // Indexed by [a][b] with a and b in 1..2, so row and column 0 are unused. Locations run from
  // second's point 1. With a == 2 the junction is at 8: b == 1 gives 8 + 3 = 11 and b == 2 gives 8
  // + 7 = 15. With a == 1 the junction is at 10: b == 1 gives 10 - 3 = 7 and b == 2 gives 3.
  const int along_second_at[3][3] = {{0, 0, 0}, {0, 7, 3}, {0, 11, 15}};
  for (const auto& [first_mode, second_mode] : modes) {
    for (auto [a, b] : {std::pair{2, 1}, std::pair{2, 2}, std::pair{1, 1}, std::pair{1, 2}}) {
      for (int option : {0, 1}) {
        SCOPED_TRACE(std::string(first_mode) + " + " + second_mode + ", a " + std::to_string(a) +
                     ", b " + std::to_string(b) + ", option " + std::to_string(option));
        // Each combination starts from a fresh case, on top of the SetUp gtest already ran.
        SetUp();
        model->get_property("Gravitational acceleration").set_scalar(3.0F);
        build(first_mode, second_mode, a, b);
        const std::string second_key = second->get_key_as_string();
        const std::string shared_key = shared->get_key_as_string();
        model->merge_pipes(*first, *second, option);

        EXPECT_FALSE(peer->phys_comps().contains(second_key));
        EXPECT_FALSE(peer->nodes().contains(shared_key));
        EXPECT_EQ(&first->get_connected_node(a), far_end);
        EXPECT_EQ(&first->get_connected_node(3 - a), free_end);
        EXPECT_NEAR(scalar(*first, "Length"), 18.0F, 1e-4);
        const std::string mode = second_mode;
        EXPECT_EQ(first->get_property("Geometry input").get_scalar_str(), mode);
        // From the merged pipe's point 1 to its point 2.
        const column heights = a == 2 ? column{0, 4, 4, 12} : column{12, 4, 4, 0};
        if (mode == "Length") {
          pipe_test::expect_near(profile_column(*first, "Height"),
                                 {heights.front(), heights.back()});
        } else {
          pipe_test::expect_near(profile_column(*first, "Height"), heights);
          EXPECT_NEAR(profile_column(*first, "S-distance").back(), 18.0F, 1e-4);
        }
        if (mode == "l-h") {
          pipe_test::expect_near(profile_column(*first, "X-distance"),
                                 a == 2 ? column{0, 3, 6, 12} : column{0, 6, 9, 12});
        }
        if (mode == "xyz" && std::string(first_mode) == "xyz") {
          pipe_test::expect_near(profile_column(*first, "Y-abs"),
                                 a == 2 ? column{0, 0, 0, 6} : column{6, 0, 0, 0});
        }

        // Circle areas are π·0.3²/4 and π·0.5²/4. The merged area is their length-weighted mean
        // over 18, and the merged diameter is that of a circle with this area.
        const double a1 = 0.09 * M_PI / 4, a2 = 0.25 * M_PI / 4;
        const double area = (a2 * 10 + a1 * 8) / 18;
        EXPECT_NEAR(scalar(*first, "Inner diameter"), std::sqrt(area / M_PI * 4), 1e-5);
        // Option 1 keeps the travel time: 36 / (20/1200 + 16/1000) equals 18 / (10/1200 + 8/1000).
        // Option 0 weights each pipe by area·length/c² and takes the square root of 18·area over
        // their sum.
        const double c =
            option == 1
                ? 36.0 / (20.0 / 1200 + 16.0 / 1000)
                : std::sqrt(18 * area / (a2 * 10 / (1200.0 * 1200) + a1 * 8 / (1000.0 * 1000)));
        EXPECT_NEAR(scalar(*first, "Specified wave speed"), c, 1e-2);
        EXPECT_EQ(first->get_property("Wave speed mode").get_scalar_str(), "Specified");

        // The junction lies 8 from the merged point 1 when that point is the free end (a == 2),
        // otherwise 10 from the far end.
        const float junction = a == 2 ? 8.0F : 10.0F;
        expect_measures(*at_free, first, 3 - a, 7.0F, "free end");
        expect_measures(*at_first_a, first, 3, junction, "first's shared point");
        expect_measures(*at_second_b, first, 3, junction, "second's shared point");
        expect_measures(*at_far, first, a, 7.0F, "far end");
        expect_measures(*along_first, first, 3, a == 2 ? 2.0F : 12.0F, "along first");
        expect_measures(*along_second, first, 3, static_cast<float>(along_second_at[a][b]),
                        "along second");
        expect_measures(*on_node, first, 3, junction, "on the shared node");
        // The sensor that sat on the shared node is now on the merged pipe and keeps no node
        // connection.
        EXPECT_TRUE(on_node->get_node_records().empty());
      }
    }
  }
}

TEST_F(TarnoModelMerge, RefusalsChangeNothing) {
  struct refusal_case {
    const char* label;
    std::function<void()> prepare;
    int option;
    std::string text;
  };
  // Each case starts from the "xyz", a = 2, b = 1 build and expects the exact message text.
  const refusal_case cases[] = {
      {"one pipe twice", [this] { second = first; }, 1, "P P cannot be merged with itself"},
      {"both nodes shared",
       [this] {
         model->disconnect(*second, 2);
         model->connect(*second, 2, *free_end);
       },
       1, "P P and P Q are connected at both ends"},
      {"a third pipe",
       [this] {
         // Length 0 with xyz input leaves the path to set the length; this third pipe only needs
         // to touch the shared node.
         tarno_component& third = pipe("R", "xyz", first_xyz, 0.0F, false);
         model->connect(third, 1, *shared);
       },
       1, "{shared} is also connect to other components then P P and P Q"},
      {"a bad option", [] {}, 2, "2 is not a valid option"},
      {"no far node", [this] { model->disconnect(*second, 2); }, 1,
       "No node connected to that connection point"},
      {"not connected", [this] { model->disconnect(*second, 1); }, 0,
       "P P and P Q are not directly connected"},
      {"inputs missing",
       [this] {
         second = &model->add_component("Pipe", {0.0F, 0.0F}, "R");
         model->connect(*second, 1, *shared);
       },
       1, "P R not all inputs are filled in"},
      {"not a pipe",
       [this] {
         second = &model->add_component("Consumer", {0.0F, 0.0F}, "R");
         model->connect(*second, 1, *shared);
       },
       1, "CO R is not a pipe"},
      // A class that lacks what the merge writes, as loaded from an old case.
      {"obsolete class",
       [this] {
         // The case's own "P" is swapped for a pipe copied from the "PIPE_V1" template, inserted
         // straight into the maps under key 900 and reconnected at the shared node and the free
         // end. Since a = 2, first's point 2 is the one released.
         tarno_component old = tarno_definitions::get_instance().get_component_template("PIPE_V1");
         old.set_comp_key(900);
         old.set_name("old");
         old.get_property("Inner diameter").set_scalar(0.3F);
         old.get_property("Length").set_scalar(8.0F);
         tarno_component& stored = peer->phys_comps().emplace("H0000900", old).first->second;
         peer->phys_comp_names()["P old"] = &stored;
         model->disconnect(*first, 2);
         model->connect(stored, 2, *shared);
         model->connect(stored, 1, *free_end);
         first = &stored;
       },
       1, "P old cannot take a specified wave speed"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    build("xyz", "xyz", 2, 1);
    c.prepare();
    std::string text = c.text;
    // The shared node's name is known only after build, so "{shared}" stands for it in the
    // expected text.
    if (text.starts_with("{shared}")) {
      text.replace(0, 8, shared->get_complete_name_spec());
    }
    // Compared after the throw, the snapshot shows that a refusal leaves the case unchanged.
    const pipe_test::case_state before = pipe_test::snapshot(*model, *peer);
    std::string raised = "<no exception>";
    try {
      model->merge_pipes(*first, *second, c.option);
    } catch (const std::exception& error) {
      raised = error.what();
    }
    EXPECT_EQ(raised, text);
    EXPECT_TRUE(pipe_test::snapshot(*model, *peer) == before);
  }
}

// A rectangle ignores the diameter: the merged pipe becomes a circle of
// the mean area.
TEST_F(TarnoModelMerge, ARectangularFirstPipeBecomesACircleOfTheMeanArea) {
  build("xyz", "xyz", 2, 1, "Rectangular conduit");
  const float mean = (5.5F * 8.0F + 0.25F * static_cast<float>(M_PI) / 4 * 10.0F) / 18.0F;
  model->merge_pipes(*first, *second, 1);
  EXPECT_EQ(first->get_property("Cross section").get_scalar_str(), "Circle");
  EXPECT_NEAR(first->get_area(), mean, 1e-5);
  EXPECT_TRUE(first->validate_input(peer->get_view_mask()).empty());
}

}  // namespace
