/*
 * Checks how a tarno_property holds links to result values it does not own: one whole series, one
 * series per pipe element point, and four extremes (min, max, tmin, tmax) per point. The results
 * helper owns the float storage and binds pointers into a property, and the tests then read
 * through those pointers. Each refusal is compared by its runtime_error text, which
 * runtime_message captures. Together the tests pin down which kinds take a series, that element
 * numbers run from 0 to the element count inclusive, and how unbound, disused, copied and
 * moved-from properties answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "items/tarno_property.h"

namespace {

using floats = std::vector<float>;

// Returns the what() text of a std::runtime_error thrown by the call, or "no exception" if it
// returns normally; other exception types are not caught, so they fail the test instead of passing
// as a message.
std::string runtime_message(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no exception";
}

// Arguments in constructor order: index 0, description "Pressure" (which starts the error messages
// below), spec code '0', input field 'R', postfix "HOS", unit dim "pressure", the given type,
// short name "P", then zero default, min and max. The type is passed apart from the postfix, so
// output(HIS) is an HIS-kind property despite its "HOS" postfix.
tarno_property output(tarno_property_types type = HOS) {
  return tarno_property(0, "Pressure", '0', 'R', "HOS", "pressure", type, "P", 0, 0, 0, "", 0, ' ',
                        0);
}

// Result values the way the case model's cache holds them: one row and four
// extremes per element point.
struct results {
  // For points = 4, element i gets row {i, i + 0.5}, min -i, max 10 * i, tmin 1 and tmax 2;
  // element 2 thus reads row {2, 2.5}, min -2 and max 20, the numbers the tests expect.
  explicit results(int points)
      : rows(points), min(points), max(points), tmin(points), tmax(points) {
    for (int i = 0; i < points; ++i) {
      rows[i] = {float(i), float(i) + 0.5F};
      min[i] = -float(i);
      max[i] = float(i) * 10;
      tmin[i] = 1;
      tmax[i] = 2;
    }
  }
  // Passes pointers into the vectors. They are sized once in the constructor and never resized, so
  // the pointers stay valid while this object lives.
  void bind(tarno_property& p, int element) {
    p.set_series_pipe_by_ref(element, &rows[element]);
    p.set_extremes(element, &min[element], &max[element], &tmin[element], &tmax[element]);
  }
  std::vector<floats> rows;
  floats min, max, tmin, tmax;
};

// HIS, HCS, HOV, GLOV and MAO refuse a whole series outright. GLOQUANT, HOS, COS and NOS take one:
// they report "not loaded" until bound, then return the bound vector's contents.
TEST(TarnoPropertyResults, SeriesNeedASeriesKind) {
  floats values = {1, 2};
  for (tarno_property_types type : {HIS, HCS, HOV, GLOV, MAO}) {
    tarno_property p = output(type);
    EXPECT_EQ(runtime_message([&] { p.set_series_by_ref(&values); }),
              "Pressure property has no series");
  }
  for (tarno_property_types type : {GLOQUANT, HOS, COS, NOS}) {
    tarno_property p = output(type);
    EXPECT_EQ(runtime_message([&] { p.get_series(); }),
              "Data is not loaded yet, please load data first");
    p.set_series_by_ref(&values);
    EXPECT_EQ(p.get_series(), values);
  }
}

// With no element count, extremes set without an element number land on element zero:
// get_extr_max(0) reads the same 4, and each pipe getter returns a one-entry list. Pipe series
// calls refuse for element 0 as well as for element 1.
TEST(TarnoPropertyResults, ExtremesOffAPipeUseElementZero) {
  tarno_property p = output();
  EXPECT_EQ(runtime_message([&] { p.get_extr_min(); }), "Data not loaded");
  float min = -1, max = 4, tmin = 0.5F, tmax = 2.5F;
  p.set_extremes(&min, &max, &tmin, &tmax);
  EXPECT_EQ(p.get_extr_min(), -1);
  EXPECT_EQ(p.get_extr_max(), 4);
  EXPECT_EQ(p.get_extr_tmin(), 0.5F);
  EXPECT_EQ(p.get_extr_tmax(), 2.5F);
  EXPECT_EQ(p.get_extr_max(0), 4);
  EXPECT_EQ(p.get_extr_min_pipe(), floats{-1});
  EXPECT_EQ(p.get_extr_tmax_pipe(), floats{2.5F});
  EXPECT_EQ(runtime_message([&] { p.get_series_pipe(); }), "Pressure does not belong to a pipe");
  EXPECT_EQ(runtime_message([&] { p.set_series_pipe_by_ref(1, nullptr); }),
            "Pressure is not from a pipe");
  EXPECT_EQ(runtime_message([&] { p.set_series_pipe_by_ref(0, nullptr); }),
            "Pressure is not from a pipe");
}

// Three elements means four points, 0 to 3, so all four are bound. The pipe series then has 4
// rows, and element 3 reads {3, 3.5}.
TEST(TarnoPropertyResults, PipeElementsRunFromZeroToTheElementCount) {
  tarno_property p = output();
  p.set_number_of_elements(3);
  results bound(4);
  for (int i = 0; i <= 3; ++i) {
    bound.bind(p, i);
  }
  EXPECT_EQ(p.get_series(3), (floats{3, 3.5F}));
  EXPECT_EQ(p.get_series_pipe().size(), 4U);
  EXPECT_EQ(p.get_series_pipe()[2], (floats{2, 2.5F}));
  EXPECT_EQ(p.get_extr_min_pipe(), (floats{0, -1, -2, -3}));
  EXPECT_EQ(p.get_extr_max_pipe(), (floats{0, 10, 20, 30}));
  EXPECT_EQ(p.get_extr_tmin_pipe(), (floats{1, 1, 1, 1}));
  EXPECT_EQ(p.get_extr_tmax(2), 2);
}

// Elements 4 and -1 lie outside 0..3. Each case throws its message and leaves the property as it
// was: count 3 and all four minima intact. set_series_pipe_by_ref words its refusal differently
// from the getters.
TEST(TarnoPropertyResults, ElementNumbersOutsideThePipeAreRefused) {
  tarno_property p = output();
  p.set_number_of_elements(3);
  results bound(4);
  for (int i = 0; i <= 3; ++i) {
    bound.bind(p, i);
  }
  floats spare;
  float value = 0;
  const std::string within = "Element not within total number of elements";
  struct range_case {
    std::function<void()> call;
    std::string message;
  };
  // A count past max_elements is refused with the full number in the message, rather than being
  // stored cut down.
  const std::vector<range_case> cases = {
      {[&] { p.get_series(4); }, within},
      {[&] { p.get_series(-1); }, within},
      {[&] { p.get_extr_min(4); }, within},
      {[&] { p.get_extr_max(-1); }, within},
      {[&] { p.get_extr_tmin(100); }, within},
      {[&] { p.get_extr_tmax(-100); }, within},
      {[&] { p.set_extremes(4, &value, &value, &value, &value); }, within},
      {[&] { p.set_extremes(-1, &value, &value, &value, &value); }, within},
      {[&] { p.set_series_pipe_by_ref(5, &spare); }, "Pressure has only 3 element"},
      {[&] { p.set_series_pipe_by_ref(-1, &spare); }, "Pressure has only 3 element"},
      {[&] { p.set_number_of_elements(-1); }, "Pressure cannot have -1 elements"},
      // More than the property can count: refused, not cut to a wrong count.
      {[&] { p.set_number_of_elements(tarno_property::max_elements + 1); },
       "Pressure cannot have " + std::to_string(tarno_property::max_elements + 1) + " elements"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime_message(c.call), c.message);
  }
  EXPECT_EQ(p.get_number_of_elements(), 3);
  EXPECT_EQ(p.get_extr_min_pipe(), (floats{0, -1, -2, -3}));
}

// Element 1 is left unbound, so both whole-pipe getters refuse even though 0 and 2 are bound.
TEST(TarnoPropertyResults, OneUnboundElementFailsTheWholePipe) {
  tarno_property p = output();
  p.set_number_of_elements(2);
  results bound(3);
  bound.bind(p, 0);
  bound.bind(p, 2);
  EXPECT_EQ(runtime_message([&] { p.get_series_pipe(); }),
            "Data is not loaded yet, please load data first");
  EXPECT_EQ(runtime_message([&] { p.get_extr_max_pipe(); }), "Data not loaded");
  // Growing keeps the links already bound.
  p.set_number_of_elements(4);
  EXPECT_EQ(p.get_series(2), (floats{2, 2.5F}));
  // Element 4 is within the new count of 4 but has no link, so the answer is "not loaded" rather
  // than the range message.
  EXPECT_EQ(runtime_message([&] { p.get_series(4); }),
            "Data is not loaded yet, please load data first");
}

// A default property has count 0, so element 0 is in range but unlinked: both getters report
// missing data, not a range error.
TEST(TarnoPropertyResults, DefaultPropertyHasNoElementSeriesEntry) {
  tarno_property p;
  EXPECT_EQ(runtime_message([&] { p.get_series(0); }),
            "Data is not loaded yet, please load data first");
  EXPECT_EQ(runtime_message([&] { p.get_extr_min(0); }), "Data not loaded");
}

// While disused, every result getter throws the same message. get_series(7) with one element is
// reported as disused, not out of range, so disuse is checked first.
TEST(TarnoPropertyResults, DisusedRefusesEveryResultGetter) {
  tarno_property p = output();
  p.set_number_of_elements(1);
  results bound(2);
  bound.bind(p, 0);
  bound.bind(p, 1);
  p.set_series_by_ref(&bound.rows[0]);
  p.set_disused(true);
  const std::vector<std::function<void()>> getters = {
      [&] { p.get_series(); },         [&] { p.get_series(1); },
      [&] { p.get_series_pipe(); },    [&] { p.get_extr_min(); },
      [&] { p.get_extr_max(1); },      [&] { p.get_extr_tmin(); },
      [&] { p.get_extr_tmax(1); },     [&] { p.get_extr_min_pipe(); },
      [&] { p.get_extr_max_pipe(); },  [&] { p.get_extr_tmin_pipe(); },
      [&] { p.get_extr_tmax_pipe(); }, [&] { p.get_series(7); },
  };
  for (const auto& getter : getters) {
    EXPECT_EQ(runtime_message(getter), "Component is disused");
  }
  p.set_disused(false);
  // Clearing the flag restores reads through the same links: element 1's max is 10.
  EXPECT_EQ(p.get_extr_max(1), 10);
}

// A copy holds the same pointers as its original, so writing into bound after copying shows
// through the copy. clear_result_links drops only the copy's links and keeps its element count.
TEST(TarnoPropertyResults, CopiesShareLinksUntilCleared) {
  tarno_property original = output();
  original.set_number_of_elements(1);
  results bound(2);
  bound.bind(original, 0);
  bound.bind(original, 1);
  original.set_series_by_ref(&bound.rows[1]);
  tarno_property copy = original;
  bound.rows[1] = {42};
  bound.max[1] = 99;
  EXPECT_EQ(copy.get_series(), floats{42});
  EXPECT_EQ(copy.get_series(1), floats{42});
  EXPECT_EQ(copy.get_extr_max(1), 99);

  copy.clear_result_links();
  EXPECT_EQ(copy.get_number_of_elements(), 1);
  EXPECT_EQ(runtime_message([&] { copy.get_series(); }),
            "Data is not loaded yet, please load data first");
  EXPECT_EQ(runtime_message([&] { copy.get_series(1); }),
            "Data is not loaded yet, please load data first");
  EXPECT_EQ(runtime_message([&] { copy.get_extr_min(0); }), "Data not loaded");
  EXPECT_EQ(original.get_extr_max(1), 99);  // the original keeps its own links
}

// Only a crash or a fatal failure counts here. The moved-from calls may throw runtime_error, and
// runtime_message absorbs that, while the target has taken over usable result lists.
TEST(TarnoPropertyResults, MovedFromPropertyAnswersWithoutReadingOutOfBounds) {
  tarno_property source = output();
  tarno_property target = std::move(source);
  float value = 1;
  // A moved-from object stays usable: its lists may be empty.
  EXPECT_NO_FATAL_FAILURE({
    runtime_message([&] { source.get_extr_min(); });
    runtime_message([&] { source.get_series(0); });
    runtime_message([&] { source.set_extremes(&value, &value, &value, &value); });
  });
  target.set_extremes(&value, &value, &value, &value);
  EXPECT_EQ(target.get_extr_min(), 1);
}

}  // namespace
