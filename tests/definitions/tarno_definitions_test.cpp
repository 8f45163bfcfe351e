// The definitions database against the generated bin/tarnodef.dat.
#include "definitions/tarno_definitions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/globvar_definitions.h"

namespace {

using strings = std::vector<std::string>;

// The suite loads the shared instance once from TARNO_BIN_DIR.
class DefinitionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tarno_definitions::get_instance().load(TARNO_BIN_DIR); }
  tarno_definitions& db = tarno_definitions::get_instance();
};

TEST_F(DefinitionsTest, DirectoryEndsWithSlash) {
  const std::string dir = db.get_directory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // TARNO_BIN_DIR already ends in '/', and the loaded path equals it unchanged.
  EXPECT_EQ(dir, TARNO_BIN_DIR);
  // 20 is also where species numbering stops in the property maps.
  EXPECT_EQ(db.get_max_species(), 20);
}

TEST_F(DefinitionsTest, KeyTestsSeparateTheKinds) {
  struct row {
    const char* key;
    bool phys, ctrl, node;
  };
  // Only sort keys count, matched exactly: a class name alone, lower case or the empty string is
  // of no kind, and each key is of at most one kind.
  const row rows[] = {
      {"PIPE", true, false, false},    // class name that is also a sort key
      {"VALVE", false, false, false},  // class name only
      {"CTRLVLV", true, false, false},  {"TNK1_MS2", true, false, false},
      {"PIPE_V1", true, false, false},  {"SENSOR", false, true, false},
      {"PID_V1", false, true, false},   {"HNODE", false, false, true},
      {"CONSNODE", false, false, true}, {"pipe", false, false, false},
      {"", false, false, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(db.is_phys_comp(r.key), r.phys) << r.key;
    EXPECT_EQ(db.is_ctrl_comp(r.key), r.ctrl) << r.key;
    EXPECT_EQ(db.is_node(r.key), r.node) << r.key;
  }
}

TEST_F(DefinitionsTest, TypeNamesGiveKeysHydraulicFirst) {
  // Type names match exactly and case counts; where a name is shared the hydraulic class wins, as
  // with Consumer. Unknown names give an empty string, not an exception.
  EXPECT_EQ(db.get_key_of_type("Multi species supplier tank"), "TNK1_MS2");
  EXPECT_EQ(db.get_key_of_type("Consumer"), "CONSUMER");  // a node class carries it too
  EXPECT_EQ(db.get_key_of_type("Hydraulic node"), "HNODE");
  EXPECT_EQ(db.get_key_of_type("Sensor"), "SENSOR");
  EXPECT_EQ(db.get_key_of_type("Pipe (old version)"), "PIPE_V1");
  EXPECT_EQ(db.get_key_of_type("No such type"), "");
  EXPECT_EQ(db.get_key_of_type("pipe"), "");
}

TEST_F(DefinitionsTest, OfferedTypesLeaveMaskedClassesOutInCellOrder) {
  // Obsolete and masked classes are left out: PIPE_V1 and SURGEVSL, whose mask is "P", are absent,
  // and the order is that of the file's cells.
  EXPECT_EQ(db.get_possible_phys_comp_type(),
            (strings{"Pipe", "Rectangular conduit", "Control valve", "Check valve", "Pump",
                     "Fixed head", "Discharge boundary", "Consumer", "Tank",
                     "Multi species supplier tank", "Heat exchanger", "Salt leak"}));
  EXPECT_EQ(
      db.get_possible_ctrl_comp_type(),
      (strings{"Sensor", "PID controller", "Pump speed controller", "Signal adder", "Time table"}));
  // CONSNODE's mask is " S": the flag counts at any position.
  EXPECT_EQ(db.get_possible_node_type(), (strings{"Hydraulic node", "Heat node", "Zoutlek node"}));
}

TEST_F(DefinitionsTest, MasksAndSuccessors) {
  // Each obsolete key names its successor of the same kind; a key that is not obsolete gives an
  // empty successor.
  EXPECT_TRUE(db.is_obsolete("PIPE_V1"));
  EXPECT_TRUE(db.is_obsolete("PID_V1"));
  EXPECT_TRUE(db.is_obsolete("HNODE_V1"));
  EXPECT_FALSE(db.is_obsolete("PIPE"));
  EXPECT_FALSE(db.is_obsolete("SURGEVSL"));
  EXPECT_EQ(db.get_convert2key("PIPE_V1"), "PIPE");
  EXPECT_EQ(db.get_convert2key("PID_V1"), "PIDCTRL");
  EXPECT_EQ(db.get_convert2key("HNODE_V1"), "HNODE");
  EXPECT_EQ(db.get_convert2key("PIPE"), "");
  EXPECT_EQ(db.get_default_mask("CONSNODE"), " S");
  EXPECT_EQ(db.get_default_mask("SURGEVSL"), "P");
  // A key of no kind reads the group with the empty name.
  EXPECT_THROW(db.is_obsolete("NOPE"), vobex_exception);
  EXPECT_THROW(db.get_convert2key("NOPE"), vobex_exception);
}

TEST_F(DefinitionsTest, PhysicalClassData) {
  EXPECT_EQ(db.get_phys_name_prefix("CTRLVLV"), "CV");
  EXPECT_EQ(db.get_phys_class_name("CTRLVLV"), "VALVE");
  EXPECT_EQ(db.get_physcomp_type("CONDUIT"), "PIPE");
  EXPECT_EQ(db.get_physcomp_type("CTRLVLV"), "VALVE");
  EXPECT_EQ(db.get_phys_type_name("TNK1_MS2"), "Multi species supplier tank");
  // One entry for each of four possible points, unused ones empty; PIPE's two filled entries match
  // get_h_node_count.
  EXPECT_EQ(db.get_core_quants("PIPE"), (strings{"H", "H", "", ""}));
  EXPECT_EQ(db.get_core_quants("HEATEXCH"), (strings{"T", "T", "", ""}));
  EXPECT_EQ(db.get_h_node_count("PIPE"), 2);
  EXPECT_EQ(db.get_h_node_count("HEADBND"), 1);
  // Of the three values shown, only -1 counts as controllable.
  EXPECT_TRUE(db.is_controlable("CTRLVLV"));    // -1
  EXPECT_FALSE(db.is_controlable("CHECKVLV"));  // 1
  EXPECT_FALSE(db.is_controlable("PIPE"));      // 0
  EXPECT_EQ(db.get_ctrl_input_type("CTRLVLV"), "position");
  EXPECT_EQ(db.get_ctrl_input_type("PUMP"), "both");
  // A class without a control input gives an empty string rather than an exception.
  EXPECT_EQ(db.get_ctrl_input_type("PIPE"), "");
  // Data of another kind's group: the file layer's error.
  EXPECT_THROW(db.get_phys_name_prefix("HNODE"), vobex_exception);
  EXPECT_THROW(db.get_h_node_count("SENSOR"), vobex_exception);
}

TEST_F(DefinitionsTest, ControlAndNodeClassData) {
  EXPECT_EQ(db.get_ctrl_class_name("SENSOR"), "SENSOR");
  EXPECT_EQ(db.get_ctrl_type_name("SENSOR"), "Sensor");
  EXPECT_EQ(db.get_ctrl_name_prefix("PIDCTRL"), "PID");
  // Channel counts come as one-element vectors; the per-channel lists that follow hold 16 slots
  // each, unused slots 0 or empty.
  EXPECT_EQ(db.get_num_input_channels("PIDCTRL"), (std::vector<int>{2}));
  EXPECT_EQ(db.get_num_output_channels("PIDCTRL"), (std::vector<int>{2}));
  std::vector<int> max(16, 0), min(16, 0);
  max[0] = 1, max[1] = 1, min[0] = 1;
  EXPECT_EQ(db.get_max_input_channels("PIDCTRL"), max);
  EXPECT_EQ(db.get_min_input_channels("PIDCTRL"), min);
  strings in(16), out(16);
  in[0] = in[1] = "signal";
  out[0] = "position", out[1] = "signal";
  EXPECT_EQ(db.get_input_channel_type("PIDCTRL"), in);
  EXPECT_EQ(db.get_output_channel_type("PIDCTRL"), out);
  EXPECT_EQ(db.get_input_channel_type("SENSOR")[0], "sensor");
  EXPECT_EQ(db.get_max_input_channels("ADDER")[0], 8);
  EXPECT_EQ(db.get_min_input_channels("ADDER")[0], 2);
  EXPECT_EQ(db.get_node_class_name("HEATNODE"), "HEATNODE");
  EXPECT_EQ(db.get_node_type_name("ZOUTNODE"), "Zoutlek node");
  EXPECT_EQ(db.get_node_name_prefix("HNODE"), "N");
  EXPECT_EQ(db.get_node_core_quant("HNODE"), "H");
  EXPECT_EQ(db.get_node_core_quant("HEATNODE"), "T");
  EXPECT_EQ(db.get_node_core_quant("ZOUTNODE"), "S");
}

TEST_F(DefinitionsTest, SpecCountsPerKind) {
  // Physical classes give three counts (common, operational, calculated, as the PIPE prototype's
  // 15, 2 and 2 confirm), control and node classes give one, and an unknown key gives an empty
  // vector instead of an exception.
  EXPECT_EQ(db.get_spec_counts("PIPE"), (std::vector<int>{15, 2, 2}));
  EXPECT_EQ(db.get_spec_counts("HEADBND"), (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(db.get_spec_counts("SENSOR"), (std::vector<int>{2}));
  EXPECT_EQ(db.get_spec_counts("ADDER"), (std::vector<int>{0}));
  EXPECT_EQ(db.get_spec_counts("HNODE"), (std::vector<int>{3}));
  EXPECT_TRUE(db.get_spec_counts("NOPE").empty());
}

TEST_F(DefinitionsTest, InputFieldCodes) {
  // The codes of the five PIDCTRL inputs, padded with " " to 36 entries, the most specifications a
  // record may hold.
  strings pid = {"R", "R", "R", "C", "R"};
  pid.resize(36, " ");
  EXPECT_EQ(db.get_input_fields("PIDCTRL"), pid);
  strings node = {"R", "R", "N"};
  node.resize(36, " ");
  EXPECT_EQ(db.get_input_fields("HNODE"), node);
  EXPECT_EQ(db.get_input_fields("ADDER"), strings(36, " "));
  try {
    db.get_input_fields("PIPE");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "PIPE is not a control component or node");
  }
  strings codes;
  // The result goes into the caller's vector; the ADDER call after it replaces the earlier content
  // rather than appending.
  db.get_ctrl_input_fields("TIMETAB", codes);
  EXPECT_EQ(codes, (strings{"T", "C"}));
  db.get_ctrl_input_fields("ADDER", codes);  // no specifications: cell 1, blank
  EXPECT_EQ(codes, (strings{""}));
  try {
    db.get_ctrl_input_fields("HNODE", codes);
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The message starts with the key; only that start is checked.
    EXPECT_EQ(std::string(e.what()).rfind("HNODE", 0), 0u);
  }
}

TEST_F(DefinitionsTest, SensorQuantitiesFollowTheSymbols) {
  // The names follow the symbols listed for each class in the catalogue's sensor_quantities, in
  // their order; control classes and unknown keys give an empty list.
  EXPECT_EQ(db.get_sensor_quantities("PIPE"), (strings{"Head", "Discharge", "Velocity"}));
  EXPECT_EQ(db.get_sensor_quantities("TNK1_MS2"), (strings{"Head", "Discharge", "Composition"}));
  EXPECT_EQ(db.get_sensor_quantities("HNODE"), (strings{"Head", "Pressure"}));
  EXPECT_EQ(db.get_sensor_quantities("HEATEXCH"), (strings{"Temperature", "Heat flow"}));
  EXPECT_TRUE(db.get_sensor_quantities("SENSOR").empty());
  EXPECT_TRUE(db.get_sensor_quantities("NOPE").empty());
}

TEST_F(DefinitionsTest, UnitTableAndGroups) {
  // The table maps a dimension to its units and each unit to a float factor.
  const auto table = db.get_unit_table();
  EXPECT_FLOAT_EQ(table.at("height").at("ft"), 3.28084f);
  EXPECT_FLOAT_EQ(table.at("discharge").at("l/s"), 1000.0f);
  EXPECT_EQ(db.get_unit_table(), table);  // independent copies, equal contents
  for (const char* group :
       {"UNIT_GROUP_SI", "UNIT_GROUP_UK", "UNIT_GROUP_US", "UNIT_GROUP_TR", "UNIT_GROUP_USER"}) {
    const auto units = db.get_unit_group(group);
    // Each unit group names exactly one unit for every dimension of the table, and each such unit
    // must be in the table.
    EXPECT_EQ(units.size(), table.size()) << group;  // one unit for every dimension
    for (const auto& [dimension, name] : units) {
      EXPECT_EQ(table.at(dimension).count(name), 1u) << group << " " << dimension;
    }
  }
  EXPECT_EQ(db.get_unit_group("UNIT_GROUP_SI").at("discharge"), "m3/s");
  EXPECT_EQ(db.get_unit_group("UNIT_GROUP_USER").at("discharge"), "m3/h");
  // An unknown group name fails in the file layer, not with invalid_argument.
  EXPECT_THROW(db.get_unit_group("UNIT_GROUP_XX"), vobex_exception);
}

// The built-in case-wide variables must find their units in the catalogue.
TEST_F(DefinitionsTest, UnitTableCoversTheCaseWideVariables) {
  const auto table = db.get_unit_table();
  for (const globvar_def& row : globvar_definitions().get_globvars()) {
    // Variables without a unit dimension are skipped.
    if (row.unit_dimension.empty())
      continue;
    EXPECT_EQ(table.count(row.unit_dimension), 1u) << row.description << ": " << row.unit_dimension;
  }
}

}  // namespace
