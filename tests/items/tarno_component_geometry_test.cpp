// Pipe profiles over the four geometry input modes, and flow areas.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "item_test_support.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"

namespace {

using item_test::message_of;
using item_test::physical;
using columns = std::map<std::string, std::vector<float>>;

class GeometryTest : public item_test::definitions_test {
 protected:
  // The helpers all act on the fixture's pipe, which tests replace wholesale to start a case from
  // the definitions' defaults.
  tarno_table& profile() { return pipe.get_property("Profile").get_table(); }
  void select(const std::string& mode) { pipe.get_property("Geometry input").set_scalar(mode); }
  void put(const columns& values) {
    for (const auto& [name, data] : values) {
      profile().set_float_column(name, data);
    }
  }
  void expect(const columns& values) {
    for (const auto& [name, data] : values) {
      EXPECT_EQ(profile().get_float_column(name), data) << name;
    }
  }
  float length() { return pipe.get_property("Length").get_scalar_float(); }

  tarno_component pipe = physical("PIPE", "P", "p1");
};

// input is written before filling, derived is compared after, and length is the expected Length
// property.
struct profile_case {
  const char* mode;
  columns input;
  columns derived;
  float length;
};

TEST_F(GeometryTest, ProfileModesDeriveTheirColumnsAndLength) {
  // In l-h the steps (3, 4) and (4, 0) give S-distance 5 and 4, so 0, 5, 9 and length 9; in xyz
  // the step (3, 0, 4) gives 5; in xyz dif the absolute columns are running sums from the first
  // row, (1, 2, 0) then (4, 2, 4).
  const profile_case cases[] = {
      {"l-h", {{"X-distance", {0, 3, 7}}, {"Height", {0, 4, 4}}}, {{"S-distance", {0, 5, 9}}}, 9},
      {"xyz",
       {{"X-abs", {0, 3}}, {"Y-abs", {0, 0}}, {"Z-abs", {0, 4}}},
       {{"X-distance", {0, 3}},
        {"Height", {0, 4}},
        {"S-distance", {0, 5}},
        {"X-diff", {0, 3}},
        {"Y-diff", {0, 0}},
        {"Z-diff", {0, 4}}},
       5},
      {"xyz dif",
       {{"X-diff", {1, 3}}, {"Y-diff", {2, 0}}, {"Z-diff", {0, 4}}},
       {{"X-abs", {1, 4}},
        {"Y-abs", {2, 2}},
        {"Z-abs", {0, 4}},
        {"Height", {0, 4}},
        {"X-distance", {0, 3}},
        {"S-distance", {0, 5}}},
       5},
      // An empty l-h profile still starts at distance 0.
      {"l-h", {{"X-distance", {}}, {"Height", {}}}, {{"S-distance", {0}}}, 0},
  };
  for (const profile_case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Rebuilding the pipe keeps columns from an earlier case out of this one.
    pipe = physical("PIPE", "P", "p1");
    select(c.mode);
    put(c.input);
    pipe.fill_profile_table();
    expect(c.derived);
    EXPECT_EQ(length(), c.length);
  }
}

TEST_F(GeometryTest, ProfilesWithoutEnoughInputStayAsTheyAre) {
  // A single xyz row, empty xyz dif columns, and l-h columns under mode Length each derive nothing
  // and leave Length unspecified.
  const std::pair<const char*, columns> cases[] = {
      {"xyz", {{"X-abs", {4}}, {"Y-abs", {0}}, {"Z-abs", {1}}}},
      {"xyz dif", {{"X-diff", {}}, {"Y-diff", {}}, {"Z-diff", {}}}},
      {"Length", {{"X-distance", {0, 3}}, {"Height", {0, 4}}}},
  };
  for (const auto& [mode, input] : cases) {
    SCOPED_TRACE(mode);
    pipe = physical("PIPE", "P", "p1");
    select(mode);
    put(input);
    pipe.fill_profile_table();
    EXPECT_TRUE(profile().get_float_column("S-distance").empty());
    EXPECT_FALSE(pipe.get_property("Length").get_spec_status());
  }
}

// Read to the shortest, the columns would make a shorter pipe; a mode
// change rebuilds the profile first and is refused alike.
TEST_F(GeometryTest, UnequalInputColumnsAreRefusedAndChangeNothing) {
  const std::pair<const char*, columns> cases[] = {
      {"l-h", {{"X-distance", {0, 3, 7}}, {"Height", {0, 4}}}},
      {"xyz", {{"X-abs", {0, 3, 9}}, {"Y-abs", {0, 0}}, {"Z-abs", {0, 4, 4}}}},
      {"xyz dif", {{"X-diff", {}}, {"Y-diff", {1}}, {"Z-diff", {1}}}},
  };
  // Each text lists the input columns with their row counts in the mode's column order.
  const char* texts[] = {"X-distance 3, Height 2", "X-abs 3, Y-abs 2, Z-abs 3",
                         "X-diff 0, Y-diff 1, Z-diff 1"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& [mode, input] = cases[i];
    SCOPED_TRACE(mode);
    pipe = physical("PIPE", "P", "p1");
    select(mode);
    put(input);
    const std::string text = std::string("P p1 has profile columns of unequal length: ") + texts[i];
    EXPECT_EQ(message_of<std::runtime_error>([&] { pipe.check_profile(); }), text);
    EXPECT_EQ(message_of<std::runtime_error>([&] { pipe.fill_profile_table(); }), text);
    // The mode change checks the same columns before converting, so after the refusal the old mode
    // and the input columns remain.
    EXPECT_EQ(message_of<std::runtime_error>([&] { pipe.change_profile_tab("Length"); }), text);
    expect(input);
    EXPECT_TRUE(profile().get_float_column("S-distance").empty());
    EXPECT_FALSE(pipe.get_property("Length").get_spec_status());
    EXPECT_EQ(pipe.get_property("Geometry input").get_scalar_str(), mode);
  }
}

TEST_F(GeometryTest, AnUnmodifiedProfileIsNotRecomputed) {
  select("l-h");
  put({{"X-distance", {0, 3}}, {"Height", {0, 4}}});
  // fill_profile_table only recomputes a table marked modified, so S-distance stays empty.
  profile().set_modified(false);
  pipe.fill_profile_table();
  EXPECT_TRUE(profile().get_float_column("S-distance").empty());
}

TEST_F(GeometryTest, EditedLengthBetweenTwoNodesMakesATwoPointProfile) {
  tarno_node low = item_test::node("n1", 20);
  tarno_node high = item_test::node("n2", 21);
  low.get_property("Elevation").set_scalar(0.0F);
  high.get_property("Elevation").set_scalar(3.0F);
  pipe.connect(low, 1);
  pipe.connect(high, 2);
  pipe.get_property("Length").set_scalar(5.0F);
  pipe.fill_profile_table();
  // With elevations 0 and 3 and length 5, the horizontal distance is 4, the other side of a 3-4-5
  // triangle, and the rebuilt table is marked modified.
  expect({{"X-distance", {0, 4}}, {"Height", {0, 3}}, {"S-distance", {0, 5}}});
  EXPECT_TRUE(profile().is_modified());

  pipe.get_property("Length").set_scalar(2.0F);
  pipe.fill_profile_table();
  // A length of 2 is shorter than the rise of 3, so the horizontal distance comes out NaN.
  EXPECT_TRUE(std::isnan(profile().get_float_column("X-distance")[1]));

  pipe.reset_modified();  // a length not edited leaves the profile alone
  profile().set_float_column("X-distance", {0, 1});
  profile().set_modified(false);
  pipe.fill_profile_table();
  expect({{"X-distance", {0, 1}}});
}

TEST_F(GeometryTest, ChangingTheModeConvertsTheProfile) {
  select("l-h");
  put({{"X-distance", {0, 10}}, {"Height", {2, 5}}});
  pipe.change_profile_tab("xyz");
  EXPECT_EQ(pipe.get_property("Geometry input").get_scalar_str(), "xyz");
  // X-distance becomes X-abs, Height becomes Z-abs and Y-abs is 0 throughout.
  expect({{"X-abs", {0, 10}}, {"Y-abs", {0, 0}}, {"Z-abs", {2, 5}}});

  pipe.change_profile_tab("xyz dif");
  // The first diff row holds the start point (0, 0, 2) and the second the step, 5 - 2 giving
  // Z-diff 3; converting l-h straight to xyz dif below gives the same columns.
  expect({{"X-diff", {0, 10}}, {"Y-diff", {0, 0}}, {"Z-diff", {2, 3}}});
  EXPECT_EQ(pipe.get_property("Geometry input").get_scalar_str(), "xyz dif");

  pipe = physical("PIPE", "P", "p1");
  select("l-h");
  put({{"X-distance", {0, 10}}, {"Height", {2, 5}}});
  pipe.change_profile_tab("xyz dif");
  expect({{"X-diff", {0, 10}}, {"Y-diff", {0, 0}}, {"Z-diff", {2, 3}}});
}

TEST_F(GeometryTest, ChangeToTheSameModeOrWithoutProfileDoesNothing) {
  select("l-h");
  profile().set_modified(false);
  // Changing to the current mode writes nothing, so the profile stays unmodified.
  pipe.change_profile_tab("l-h");
  EXPECT_FALSE(profile().is_modified());

  pipe.change_profile_tab("xyz dif");  // no X-distance: abandoned
  EXPECT_EQ(pipe.get_property("Geometry input").get_scalar_str(), "l-h");
  EXPECT_TRUE(profile().get_float_column("X-diff").empty());

  tarno_component valve = physical("CTRLVLV", "CV", "v1");
  // Only pipes take a profile mode change; other components throw.
  EXPECT_EQ(message_of<std::runtime_error>([&] { valve.change_profile_tab("xyz"); }),
            "CV v1 is not a pipe");
}

TEST_F(GeometryTest, AreasOfRectanglesAndCircles) {
  tarno_component conduit = physical("CONDUIT", "RC", "r1");
  ASSERT_EQ(conduit.get_property("Cross section").get_scalar_str(), "Rectangle");
  // Width is checked before height, so each missing dimension is reported in turn.
  EXPECT_EQ(message_of<std::runtime_error>([&] { conduit.get_area(); }),
            "Inner width of component RC r1 not filled in yet");
  conduit.get_property("Inner width").set_scalar(2.0F);
  EXPECT_EQ(message_of<std::runtime_error>([&] { conduit.get_area(); }),
            "Inner height of component RC r1 not filled in yet");
  conduit.get_property("Inner height").set_scalar(3.0F);
  conduit.get_property("Fillet size").set_scalar(0.5F);
  // Width 2 by height 3 is 6 and the fillet of 0.5 brings the area down to 5.5.
  EXPECT_EQ(conduit.get_area(), 5.5F);

  conduit.get_property("Cross section").set_scalar(std::string("Circle"));
  EXPECT_EQ(message_of<std::runtime_error>([&] { conduit.get_area(); }),
            "Inner diameter of component RC r1 not filled in yet");
  conduit.get_property("Inner diameter").set_scalar(2.0F);
  // A circle of diameter 2 has area pi, as does pi times d squared over 4 for the pipe below.
  EXPECT_EQ(conduit.get_area(), static_cast<float>(std::acos(-1.0)));

  pipe.get_property("Inner diameter").set_scalar(0.3F);
  const float d_square_pi = 0.3F * 0.3F * static_cast<float>(std::acos(-1.0));
  EXPECT_EQ(pipe.get_area(), d_square_pi * 0.25F);

  tarno_component head = physical("HEADBND", "FH", "h1");
  EXPECT_EQ(message_of<std::runtime_error>([&] { head.get_area(); }), "FH h1 has no area");
}

}  // namespace
