// Prototype components and nodes built from the generated bin/tarnodef.dat.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "definitions/tarno_definitions.h"
#include "file_access/vobex_exception.h"

namespace {

class PrototypeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tarno_definitions::get_instance().load(TARNO_BIN_DIR); }
  tarno_definitions& db = tarno_definitions::get_instance();
};

// Prototypes are stored per key and handed out by reference, so a caller's change is seen by every
// later request.
TEST_F(PrototypeTest, RequestsForOneKeyShareOnePrototype) {
  tarno_component& first = db.get_component_template("PIPE");
  first.set_name("changed by a caller that should not");
  tarno_component& again = db.get_component_template("PIPE");
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(&db.get_node_template("HNODE"), &db.get_node_template("HNODE"));
  // The shared prototype gets its empty name back so the tests after this one see it as loaded.
  first.set_name("");
}

TEST_F(PrototypeTest, PhysicalPrototypeCarriesTheWholeClass) {
  const tarno_component& pipe = db.get_component_template("PIPE");
  EXPECT_EQ(pipe.get_item_type(), tarno_type::physical);
  EXPECT_EQ(pipe.get_key_as_string(), "Unrefrnc");
  EXPECT_EQ(pipe.get_name_prefix(), "P");
  EXPECT_EQ(pipe.get_type_name(), "Pipe");
  EXPECT_EQ(pipe.get_physcomp_type(), "PIPE");
  EXPECT_EQ(pipe.get_num_common_specs(), 15);
  EXPECT_EQ(pipe.get_num_oper_specs(), 2);
  EXPECT_EQ(pipe.get_num_hcs(), 2);
  EXPECT_EQ(pipe.get_number_of_connnect_points(), 2);
  // Iterating the prototype walks as many properties as the spec map of its key holds.
  EXPECT_EQ(std::distance(pipe.begin(), pipe.end()),
            static_cast<long>(db.get_spec_map("PIPE").size()));
  // Point numbers count from 1 on the component, so point 4 is entry 3 of the class's list.
  EXPECT_EQ(pipe.get_core_quants(4), db.get_core_quants("PIPE")[3]);

  const tarno_component& old = db.get_component_template("PIPE_V1");
  EXPECT_EQ(old.get_convert2component(), "PIPE");
  EXPECT_EQ(old.get_default_mask(), db.get_default_mask("PIPE_V1"));
  EXPECT_TRUE(db.get_component_template("CTRLVLV").is_controlable());
  EXPECT_EQ(db.get_component_template("PUMP").get_ctrl_input_type(), "both");
}

TEST_F(PrototypeTest, ControlPrototypesHaveNoPointsButTheSensor) {
  tarno_component& sensor = db.get_component_template("SENSOR");
  EXPECT_EQ(sensor.get_item_type(), tarno_type::control);
  // The sensor gets one connection point, while PIDCTRL below gets none despite its two input
  // channels.
  EXPECT_EQ(sensor.get_number_of_connnect_points(), 1);
  EXPECT_TRUE(sensor.contains_property("Quantity"));
  tarno_component& pid = db.get_component_template("PIDCTRL");
  EXPECT_EQ(pid.get_number_of_connnect_points(), 0);
  EXPECT_EQ(pid.get_num_input_channels(), 2);
  EXPECT_EQ(pid.get_type_name(), "PID controller");
  // The channel data are the case model's to fill; until then they refuse.
  EXPECT_THROW(pid.get_input_channel_type(1), std::invalid_argument);
}

TEST_F(PrototypeTest, NodePrototypeCarriesItsClass) {
  tarno_node& node = db.get_node_template("HNODE");
  EXPECT_EQ(node.get_item_type(), tarno_type::node);
  EXPECT_EQ(node.get_core_quants(), "H");
  EXPECT_EQ(node.get_type_name(), "Hydraulic node");
  EXPECT_EQ(node.get_name_prefix(), "N");
  EXPECT_TRUE(node.contains_property("Elevation"));
  EXPECT_EQ(db.get_node_template("HNODE_V1").get_convert2component(), "HNODE");
}

TEST_F(PrototypeTest, KeysOfAnotherKindFailAndStoreNothing) {
  // The loop runs twice so the second attempt shows that a failed request left nothing stored: it
  // fails the same way. An unknown key is refused with invalid_argument, a key of the wrong kind
  // by the file layer.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      db.get_component_template("NOPE");
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "NOPE does not exist in Tarnodef");
    }
    EXPECT_THROW(db.get_component_template("HNODE"), vobex_exception);
    EXPECT_THROW(db.get_node_template("PIPE"), vobex_exception);
  }
}

}  // namespace
