// What a run writes on the rows a pipe's quantity along it shares with its
// point quantities, and on rows that hold no quantity of their item: values a
// user can compute from the item and its class alone (docs/programs.md).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../model/tarno_model_test_support.h"
#include "model/tarno_model.h"

namespace {

// S of a component as the flow model sums it: the saved inputs that have a value.
double input_sum(tarno_component& c) {
  double sum = 0.0;
  for (tarno_property* property : c.get_all_properties()) {
    const char field = property->get_property_spec_inp_fld();
    if (property->is_input() && property->get_spec_status() &&
        (field == 'R' || field == 'I' || field == 'C')) {
      sum += property->get_scalar_float();
    }
  }
  return sum;
}

struct row_case {
  const char* name;
  // Adds the items that come before the one looked at in the file.
  std::function<void(tarno_model&)> before;
  const char* type_name;
  int elements;  // set on the component looked at; -1 keeps its own
  const char* quantity;
  // The expected steady value less S: q + 0.1·p.
  double expected;
};

TEST(RunRowValues, SharedRowsAndRowsOfNoQuantityDependOnTheClassAlone) {
  const auto nothing = [](tarno_model&) {};
  // A heat exchanger first puts its groups (TEMP, HEATFLOW, HOS) before the
  // valve's HEAD and DISCH in the file.
  const auto exchanger = [](tarno_model& m) { m.add_component("Heat exchanger", {9.0F, 9.0F}); };
  const row_case cases[] = {
      // A conduit without elements: "Head" (q 3) at element point 1 owns the
      // first row, which "Head 1" shares; "Head 2" (q 46) has its own row.
      {"conduit Head", nothing, "Rectangular conduit", 0, "Head", 3.1},
      {"conduit Head 1", nothing, "Rectangular conduit", 0, "Head 1", 3.1},
      {"conduit Head 2", nothing, "Rectangular conduit", 0, "Head 2", 46.2},
      {"conduit Discharge 2", nothing, "Rectangular conduit", 0, "Discharge 2", 47.2},
      // A control valve of 2 elements: its rows of elements hold no quantity;
      // HEAD is its class's first group, DISCH its second, whatever came first.
      {"valve Head 1", nothing, "Control valve", 2, "Head 1", 1.1},
      {"valve Head 2", nothing, "Control valve", 2, "Head 2", 1.3},
      {"valve Discharge 1", nothing, "Control valve", 2, "Discharge 1", 2.1},
      {"valve Head 1 after an exchanger", exchanger, "Control valve", 2, "Head 1", 1.1},
      {"valve Discharge 2 after an exchanger", exchanger, "Control valve", 2, "Discharge 2", 2.3},
  };
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_case_dir dir;
    const std::string path = dir.path() + "net.tri";
    double sum = 0.0;
    std::string name;
    {
      tarno_model model(path, TARNO_BIN_DIR);
      // Saved first, so that the items before take the first cells.
      c.before(model);
      model.save_model_input();
      tarno_component& made = model.add_component(c.type_name, {0.0F, 0.0F}, "1");
      if (c.elements >= 0) {
        made.set_num_elements(c.elements);
      }
      model.save_model_input();
      sum = input_sum(made);
      name = made.get_complete_name_spec();
    }
    // Through a reopen in a fresh model: the run binds what the file holds.
    tarno_model model(path, TARNO_BIN_DIR);
    model.run_steady();
    tarno_component& looked_at = model.get_component(name);
    ASSERT_EQ(looked_at.get_num_elements(), c.elements);
    EXPECT_NEAR(looked_at.get_property(c.quantity).get_series().at(0), sum + c.expected, 1e-4);
  }
}

}  // namespace
