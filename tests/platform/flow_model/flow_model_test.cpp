// The flow model read from a case the case model saved: items, names,
// quantities against the case's own properties, saved inputs and values.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../../engine/engine_test_support.h"
#include "definitions/globvar_definitions.h"
#include "flow_model/flow_case.h"
#include "flow_model/flow_values.h"
#include "vobex/vobex.h"

namespace {

using flow_model::flow_case;
using flow_model::quantity_kind;

// A missing component is recorded as a failure, but items()[0] is still returned through max(at,
// 0), so the caller gets an item rather than an out-of-range throw.
const flow_model::item& component_of(const flow_case& c, const tarno_component& comp) {
  const int at = c.find_component(comp.get_name_prefix(), comp.get_name());
  EXPECT_GE(at, 0) << comp.get_complete_name_spec();
  return c.items().at(static_cast<std::size_t>(std::max(at, 0)));
}

TEST(FlowCase, ItemsAndQuantitiesMatchTheCaseModel) {
  engine_test::small_network net;
  const flow_case c = flow_case::load(net.path(), TARNO_BIN_DIR);
  // One item per component, plus the case-wide item and the node.
  ASSERT_EQ(c.items().size(), 5u);  // GENERAL, pipe, valve, controller, node
  EXPECT_EQ(c.items()[0].name, "GENERAL");
  EXPECT_EQ(c.find_component("GENERAL", "GENERAL"), 0);
  EXPECT_EQ(c.find_component("P", "P9"), -1);
  EXPECT_GE(c.find_node("N", "N3"), 0);
  // Nodes are found only through find_node.
  EXPECT_EQ(c.find_component("N", "N3"), -1);  // nodes are no components
  for (auto& [key, comp] : net.model()) {
    const flow_model::item& got = component_of(c, comp);
    // Every scalar input, calculated and output property of the component is
    // a quantity of the model, and nothing else is.
    std::set<std::string> expected;
    for (auto& [description, property] : comp) {
      const char field = property.get_property_spec_inp_fld();
      // Expected: every property that is not HIS, plus HIS properties whose input field is 'R',
      // 'I' or 'C'.
      if (property.get_property_type() != HIS || field == 'R' || field == 'I' || field == 'C')
        expected.insert(description);
    }
    std::set<std::string> names;
    for (const auto& q : got.quantities())
      names.insert(q.name);
    // Set comparison, so both missing and extra quantities fail.
    EXPECT_EQ(names, expected) << comp.get_complete_name_spec();
  }
  const auto& pipe = component_of(c, net.pipe());
  EXPECT_EQ(pipe.elements, 10);
  // The flow model and the case model must agree on the pipe's 10 elements.
  EXPECT_EQ(net.pipe().get_num_elements(), 10);
  EXPECT_DOUBLE_EQ(pipe.saved_value(pipe.find("Length")), 151.0);
  EXPECT_DOUBLE_EQ(pipe.saved_value(pipe.find("Local loss coefficient")), 2.5);
  EXPECT_TRUE(pipe.at(pipe.find("Head")).along);
  EXPECT_EQ(pipe.at(pipe.find("Head 2")).point, 2);
  EXPECT_EQ(pipe.at(pipe.find("Composition 3 1")).species, 3);
  EXPECT_EQ(pipe.at(pipe.find("Pipe element count")).kind, quantity_kind::element_count);
}

TEST(FlowCase, CaseWideVariablesAreTheCatalogueOnes) {
  engine_test::small_network net;
  const flow_case c = flow_case::load(net.path(), TARNO_BIN_DIR);
  std::set<std::string> expected;
  // Expected: every catalogue row except those of type "TABLE"; item 0 holds the case-wide
  // variables.
  for (const globvar_def& row : globvar_definitions().get_globvars()) {
    if (row.type != "TABLE")
      expected.insert(row.description);
  }
  std::set<std::string> names;
  for (const auto& q : c.items()[0].quantities())
    names.insert(q.name);
  EXPECT_EQ(names, expected);
  EXPECT_DOUBLE_EQ(c.times().start, 0.0);
  EXPECT_DOUBLE_EQ(c.times().end, 10.0);
  EXPECT_NEAR(c.times().delta_t, 0.01, 1e-9);
  EXPECT_EQ(c.times().output_increment, 10);
}

TEST(FlowValues, FollowTheDocumentedFormula) {
  engine_test::small_network net;
  const flow_case c = flow_case::load(net.path(), TARNO_BIN_DIR);
  const auto& pipe = component_of(c, net.pipe());
  const double sum = pipe.saved_input_sum();
  const auto& t = c.times();
  const int head2 = pipe.find("Head 2");
  const int ordinal = pipe.at(head2).ordinal;
  // value = saved input sum + ordinal + 0.1·point + 0.1·time. For Head 2 at time 0 that is sum +
  // ordinal + 0.2; at time 0.05 the time adds 0.005.
  EXPECT_DOUBLE_EQ(flow_model::value_at(pipe, head2, 0, 0.0, t), sum + ordinal + 0.2);
  EXPECT_DOUBLE_EQ(flow_model::value_at(pipe, head2, 0, 0.05, t), sum + ordinal + 0.2 + 0.005);
  const int head = pipe.find("Head");
  // A quantity along the pipe has elements + 1 = 11 values; a point quantity has one.
  EXPECT_EQ(flow_model::value_count(pipe, head), 11);
  EXPECT_EQ(flow_model::value_count(pipe, head2), 1);
  // Index 11 along the pipe adds 0.1 × 11 = 1.1.
  EXPECT_DOUBLE_EQ(flow_model::value_at(pipe, head, 11, 0.0, t), sum + pipe.at(head).ordinal + 1.1);
  EXPECT_DOUBLE_EQ(flow_model::value_at(pipe, pipe.find("Pipe element count"), 0, 0.0, t), 10.0);
  // An input without a value, and any output, has no saved value; the sum
  // leaves it out.
  EXPECT_TRUE(std::isnan(pipe.saved_value(pipe.find("Specified wave speed"))));
  EXPECT_TRUE(std::isnan(pipe.saved_value(pipe.find("Head 1"))));
  EXPECT_TRUE(std::isfinite(sum));
  // 0.1 / 0.01 gives step 10.
  EXPECT_EQ(flow_model::step_at(t, 0.1), 10);
}

TEST(FlowCase, MissingFilesAndDamagedCountsAreFlowErrors) {
  engine_test::small_network net;
  EXPECT_THROW(flow_case::load(net.dir() + "none.tri", TARNO_BIN_DIR), flow_model::flow_error);
  // The case directory serves as the bin directory here, and loading from it fails.
  EXPECT_THROW(flow_case::load(net.path(), net.dir()), flow_model::flow_error);
  net.destroy();
  // A count below 0, one above 1000000, and INT_MAX must each make the load fail.
  for (int count : {-5, 1000001, 2147483647}) {
    int fd = 0;
    ASSERT_EQ(vobex_open(&fd, net.path().c_str(), net.path().c_str(), ' ', 'u'), 0);
    int cells = 0;
    ASSERT_EQ(vobex_max_cell_index(&fd, "H_COMPONENTS", &cells), 0);
    // The index spans every component cell, 1 to cells; the remaining entries are zero.
    const int index[15] = {1, cells, 1};
    const std::vector<int> counts(static_cast<std::size_t>(cells), count);
    ASSERT_EQ(vobex_put_elements(&fd, "H_COMPONENTS", "N_elements", index, nullptr, counts.data()),
              0);
    ASSERT_EQ(vobex_close(&fd), 0);
    EXPECT_THROW(flow_case::load(net.path(), TARNO_BIN_DIR), flow_model::flow_error) << count;
  }
}

}  // namespace
