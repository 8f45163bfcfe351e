// Property maps of class keys built from the generated bin/tarnodef.dat.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"

namespace {

using strings = std::vector<std::string>;
using property_map = tarno_definitions::property_map;

// Every test in the suite shares the process-wide instance; the suite loads it once, and db is
// only a reference to that instance.
class SpecMapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tarno_definitions::get_instance().load(TARNO_BIN_DIR); }
  tarno_definitions& db = tarno_definitions::get_instance();
};

// Counts the properties of one type by scanning the whole map; gives 0 when none match.
int count_type(const property_map& map, tarno_property_types type) {
  int n = 0;
  for (const auto& [descr, p] : map)
    n += p.get_property_type() == type ? 1 : 0;
  return n;
}

TEST_F(SpecMapTest, PipeHoldsEveryList) {
  const property_map pipe = db.get_spec_map("PIPE");
  // 9 inputs (the nine profile cells make one property), 2 calculated,
  // 66 quantities (22 per point, 22 without a point), 2 series, 1 value.
  EXPECT_EQ(pipe.size(), 80u);
  // The five counts add up to the size above: 9 + 2 + 66 + 2 + 1 = 80.
  EXPECT_EQ(count_type(pipe, HIS), 9);
  EXPECT_EQ(count_type(pipe, HCS), 2);
  EXPECT_EQ(count_type(pipe, GLOQUANT), 66);
  EXPECT_EQ(count_type(pipe, HOS), 2);
  EXPECT_EQ(count_type(pipe, HOV), 1);
  EXPECT_EQ(pipe.count("Action table"), 0u);
}

TEST_F(SpecMapTest, PipeInputsCarryTheirCells) {
  const property_map pipe = db.get_spec_map("PIPE");
  // Geometry input holds the value 1.0 (see the copies test below), and get_scalar_str gives its
  // text, the first entry of the choice list.
  const tarno_property& mode = pipe.at("Geometry input");
  EXPECT_EQ(mode.get_index(), 0);
  EXPECT_EQ(mode.get_property_spec_code(), 'C');
  EXPECT_EQ(mode.get_property_spec_inp_fld(), 'C');
  EXPECT_EQ(mode.get_tro_postfix(), "HIS");
  EXPECT_EQ(mode.get_list(), (strings{"Length", "l-h", "xyz", "xyz dif"}));
  EXPECT_TRUE(mode.get_spec_status());
  EXPECT_EQ(mode.get_scalar_str(), "Length");
  const tarno_property& length = pipe.at("Length");
  EXPECT_EQ(length.get_index(), 1);
  EXPECT_EQ(length.get_unit_dim(), "length");
  EXPECT_FALSE(length.get_spec_status());  // default -999
  EXPECT_EQ(length.get_list_dependency(), "Geometry input");
  // View list numbers count choices of the list named by get_list_dependency; the builder refuses
  // a number past the choices.
  EXPECT_EQ(length.get_view_list_numbers(), (std::vector<int>{1}));
  EXPECT_EQ(length.get_input_type_code(), 'U');
  EXPECT_EQ(length.get_view_mask(), 5);
  // PIPE has 15 common cells (get_spec_counts gives {15, 2, 2}), so index 14 is the last common
  // cell.
  EXPECT_EQ(pipe.at("Wall roughness").get_index(), 14);
  EXPECT_EQ(pipe.at("Specified wave speed").get_list_dependency(), "Wave speed mode");
  // Inputs without a dependency carry the text "NoDependency" rather than an empty string.
  EXPECT_EQ(pipe.at("Geometry input").get_list_dependency(), "NoDependency");
  // Operational indices start again at 0.
  const tarno_property& loss = pipe.at("Local loss coefficient");
  EXPECT_EQ(loss.get_index(), 0);
  EXPECT_EQ(loss.get_property_spec_code(), 'O');
  EXPECT_EQ(pipe.at("Initial discharge").get_index(), 1);
  EXPECT_EQ(pipe.at("Initial discharge").get_view_mask(), 4);
  // Calculated specifications are counted from 0 in their own range, apart from both input ranges.
  EXPECT_EQ(pipe.at("Wave speed").get_property_type(), HCS);
  EXPECT_EQ(pipe.at("Wave speed").get_index(), 0);
  EXPECT_EQ(pipe.at("Pipe element count").get_index(), 1);
  EXPECT_EQ(pipe.at("Pipe element count").get_property_spec_inp_fld(), 'I');
}

// Cells 0 and 1 are Geometry input and Length, the nine profile cells take 2 to 10, and the four
// common cells left run 11 to 14; with the two operational inputs that makes the nine HIS
// properties.
TEST_F(SpecMapTest, ProfileIsOneTableOfNineColumns) {
  // pipe is not const so that the writable table reference below can be taken; the per-column
  // getters are called through it.
  property_map pipe = db.get_spec_map("PIPE");
  tarno_property& profile = pipe.at("Profile");
  EXPECT_EQ(profile.get_index(), 2);  // the first profile cell
  EXPECT_EQ(profile.get_property_spec_inp_fld(), 'N');
  const tarno_table& table = profile.get_table();
  const strings columns = {"X-distance", "Height", "S-distance", "X-abs", "Y-abs",
                           "Z-abs",      "X-diff", "Y-diff",     "Z-diff"};
  ASSERT_EQ(table.get_descriptions(), columns);
  tarno_table& t = profile.get_table();
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& c = columns[i];
    EXPECT_EQ(t.get_index(c), static_cast<int>(2 + i)) << c;  // each column its own slot
    // Every profile column reports column number 0 and relates only to itself, unlike the
    // two-column tables further down.
    EXPECT_EQ(t.get_col_num(c), 0) << c;
    EXPECT_EQ(t.get_table_type(c), 'N') << c;
    EXPECT_EQ(t.get_spec_code(c), 'C') << c;
    EXPECT_EQ(t.get_key(c), "Unrefrnc") << c;
    EXPECT_EQ(t.get_related_prop(c), (strings{c})) << c;
  }
  EXPECT_EQ(t.get_unit("Height"), "height");
  EXPECT_EQ(t.get_unit("X-abs"), "length");
  // The prototype's table has no data yet.
  EXPECT_FALSE(t.has_data());
}

// Each of PIPE's two points gives 22 quantities (Head, Discharge and 20 compositions), and the
// pipe adds 22 without a point, 66 in all.
TEST_F(SpecMapTest, PipeQuantitiesPerPointPerSpeciesAndAlongThePipe) {
  const property_map pipe = db.get_spec_map("PIPE");
  struct row {
    const char* name;
    int index, point, species;
    bool con_point;
  };
  // Point 1's symbols are met first; the point-less quantity follows each.
  const row rows[] = {
      {"Head 1", 0, 0, 0, true},           {"Head", 1, 0, 0, false},
      {"Discharge 1", 2, 0, 0, true},      {"Discharge", 3, 0, 0, false},
      {"Composition 1 1", 4, 0, 1, true},  {"Composition 20 1", 23, 0, 20, true},
      {"Composition 1", 24, 0, 1, false},  {"Composition 20", 43, 0, 20, false},
      {"Head 2", 44, 1, 0, true},          {"Discharge 2", 45, 1, 0, true},
      {"Composition 3 2", 48, 1, 3, true}, {"Composition 20 2", 65, 1, 20, true},
  };
  // Indices worked through: the composition of species s at point 1 sits at 3 + s, so species 20
  // is at 23; the point-less ones follow at 23 + s, up to 43; point 2 starts at 44 with Head 2,
  // and species s there sits at 45 + s, so 3 is at 48 and 20 at 65.
  for (const row& r : rows) {
    const tarno_property& p = pipe.at(r.name);
    EXPECT_EQ(p.get_index(), r.index) << r.name;
    // Connection points count from 0 here while names count from 1, and species number 0 marks a
    // quantity without species.
    EXPECT_EQ(p.get_connection_point(), r.point) << r.name;
    EXPECT_EQ(p.get_species_number(), r.species) << r.name;
    EXPECT_EQ(p.is_con_point_quant(), r.con_point) << r.name;
    EXPECT_EQ(p.get_property_type(), GLOQUANT) << r.name;
    EXPECT_EQ(p.get_property_spec_inp_fld(), 'G') << r.name;
  }
  EXPECT_EQ(pipe.at("Head 1").get_tro_postfix(), "HEAD");
  EXPECT_EQ(pipe.at("Head 1").get_short_quant_name(), "H");
  EXPECT_EQ(pipe.at("Discharge").get_unit_dim(), "discharge");
  EXPECT_EQ(pipe.at("Composition 7 2").get_tro_postfix(), "COMPOS");
  // Outputs run on after the quantities; their output index is their cell.
  EXPECT_EQ(pipe.at("Reynolds number").get_index(), 66);
  // The cell index runs on past the 66 quantities, 66 to 68, while get_hos_index restarts at 0 for
  // the HOV value after the two HOS series.
  EXPECT_EQ(pipe.at("Reynolds number").get_hos_index(), 0);
  EXPECT_EQ(pipe.at("Friction head loss").get_index(), 67);
  EXPECT_EQ(pipe.at("Friction head loss").get_hos_index(), 1);
  EXPECT_EQ(pipe.at("Residence time").get_index(), 68);
  EXPECT_EQ(pipe.at("Residence time").get_hos_index(), 0);
  EXPECT_EQ(pipe.at("Residence time").get_property_type(), HOV);
}

TEST_F(SpecMapTest, OnlyPipesGetQuantitiesWithoutPoint) {
  // A control valve gets quantities at its points only; the heat exchanger's point symbol T gives
  // Temperature and Heat flow names instead of Head.
  const property_map valve = db.get_spec_map("CTRLVLV");
  EXPECT_EQ(valve.count("Head 1"), 1u);
  EXPECT_EQ(valve.count("Head"), 0u);
  EXPECT_EQ(valve.count("Composition 1"), 0u);
  const property_map exchanger = db.get_spec_map("HEATEXCH");
  EXPECT_EQ(exchanger.count("Temperature 2"), 1u);
  EXPECT_EQ(exchanger.count("Heat flow 1"), 1u);
  EXPECT_EQ(exchanger.count("Head 1"), 0u);
}

TEST_F(SpecMapTest, CommonAndOperationalIndicesRunSeparately) {
  // HEADBND's counts are {2, 3, 0}: common indices 0 and 1, operational indices 0 to 2.
  const property_map head = db.get_spec_map("HEADBND");
  EXPECT_EQ(head.at("Head mode").get_index(), 0);
  EXPECT_EQ(head.at("Fixed head level").get_index(), 1);
  EXPECT_EQ(head.at("Head table").get_index(), 0);
  EXPECT_EQ(head.at("Table time shift").get_index(), 1);
  EXPECT_EQ(head.at("Inflow concentration").get_index(), 2);
  EXPECT_EQ(head.at("Head table").get_property_spec_code(), 'O');
  // A two-column table: each column related to the other.
  property_map copy = head;
  tarno_table& t = copy.at("Head table").get_table();
  EXPECT_EQ(t.get_descriptions(), (strings{"Time", "Head"}));
  EXPECT_EQ(t.get_related_prop("Time"), (strings{"Head"}));
  EXPECT_EQ(t.get_related_prop("Head"), (strings{"Time"}));
  // The second column has column number 1 and shares the property's index 0; its table type is 'T'
  // and its code 'O', like the operational property.
  EXPECT_EQ(t.get_col_num("Head"), 1);
  EXPECT_EQ(t.get_table_type("Head"), 'T');
  EXPECT_EQ(t.get_spec_code("Head"), 'O');
  EXPECT_EQ(t.get_index("Head"), 0);
}

TEST_F(SpecMapTest, ActionTableOnlyWhereRelatedHisNamesOne) {
  // This action table is not a cell of the file: its property and its Time column both carry index
  // -999.
  property_map valve = db.get_spec_map("CTRLVLV");
  ASSERT_EQ(valve.count("Action table"), 1u);
  tarno_property& action = valve.at("Action table");
  EXPECT_EQ(action.get_index(), -999);
  EXPECT_EQ(action.get_property_spec_code(), 'N');
  EXPECT_EQ(action.get_property_spec_inp_fld(), 'T');
  EXPECT_EQ(action.get_unit_dim(), "time");
  EXPECT_EQ(action.get_short_quant_name(), "AT");
  tarno_table& t = action.get_table();
  EXPECT_EQ(t.get_descriptions(), (strings{"Time", "Valve position"}));
  EXPECT_EQ(t.get_index("Time"), -999);
  EXPECT_EQ(t.get_col_num("Valve position"), 1);
  EXPECT_EQ(t.get_related_prop("Time"), (strings{"Valve position"}));
  // The Time column carries code 'C' while the property itself carries 'N'.
  EXPECT_EQ(t.get_spec_code("Time"), 'C');
  EXPECT_EQ(db.get_spec_map("CHECKVLV").count("Action table"), 0u);  // "None"
  EXPECT_EQ(db.get_spec_map("PUMP").count("Action table"), 0u);      // blank
}

TEST_F(SpecMapTest, TextColumnInput) {
  // The species names column is text and has no unit dimension, and compositions stop at species
  // 20, the database's maximum.
  property_map tank = db.get_spec_map("TNK1_MS2");
  tarno_table& names = tank.at("Species names").get_table();
  EXPECT_EQ(names.get_descriptions(), (strings{"Species name"}));
  EXPECT_TRUE(names.is_string_column("Species name"));
  EXPECT_EQ(names.get_unit("Species name"), "");
  EXPECT_EQ(tank.count("Composition 20 1"), 1u);
  EXPECT_EQ(tank.count("Composition 21 1"), 0u);
}

TEST_F(SpecMapTest, ControlMapsNameTheirChannels) {
  // get_spec_counts("SENSOR") is {2}, so two of the four entries are control inputs; Quantity has
  // no choices and no set value in the prototype.
  const property_map sensor = db.get_spec_map("SENSOR");
  EXPECT_EQ(sensor.size(), 4u);
  EXPECT_EQ(sensor.at("Quantity").get_property_type(), CIS);
  EXPECT_EQ(sensor.at("Quantity").get_property_spec_code(), 'C');
  EXPECT_TRUE(sensor.at("Quantity").get_list().empty());
  EXPECT_FALSE(sensor.at("Quantity").get_spec_status());
  EXPECT_EQ(sensor.at("Meas location").get_index(), 1);
  EXPECT_EQ(sensor.at("Meas location").get_hos_index(), 1);
  const tarno_property& channel = sensor.at("Output channel");
  EXPECT_EQ(channel.get_index(), 0);
  EXPECT_EQ(channel.get_tro_postfix(), "CHANNEL");
  EXPECT_EQ(channel.get_unit_dim(), "dimless");
  EXPECT_EQ(channel.get_short_quant_name(), "OC");
  EXPECT_EQ(channel.get_property_spec_inp_fld(), 'R');
  EXPECT_EQ(sensor.at("Measured value").get_index(), 1);
  EXPECT_EQ(sensor.at("Measured value").get_hos_index(), 0);

  // PIDCTRL has two output channels, named with a number, and no plain "Output channel" entry.
  const property_map pid = db.get_spec_map("PIDCTRL");
  EXPECT_EQ(pid.count("Output channel"), 0u);
  EXPECT_EQ(pid.at("Output channel 1").get_index(), 0);
  EXPECT_EQ(pid.at("Output channel 2").get_index(), 1);
  EXPECT_EQ(pid.at("Control error").get_index(), 2);
  EXPECT_EQ(pid.at("Control error").get_property_type(), COS);
  EXPECT_EQ(pid.at("Largest control error").get_index(), 3);
  EXPECT_EQ(pid.at("Largest control error").get_hos_index(), 0);
  EXPECT_EQ(pid.at("Setpoint source").get_list(), (strings{"Fixed", "Input channel 2"}));
  // Five control inputs and four outputs: the two channels, Control error and Largest control
  // error; ADDER has no control inputs at all.
  EXPECT_EQ(db.get_cis_specs("PIDCTRL").size(), 5u);
  EXPECT_EQ(db.get_ctrl_output_specs("PIDCTRL").size(), 4u);
  EXPECT_TRUE(db.get_cis_specs("ADDER").empty());
  // The time table's "Action table" is a control input with two columns.
  property_map timetab = db.get_spec_map("TIMETAB");
  // Here "Action table" is a control input of its own, not the -999 action table of physical
  // classes.
  EXPECT_EQ(timetab.at("Action table").get_property_type(), CIS);
  EXPECT_EQ(timetab.at("Action table").get_table().get_descriptions(), (strings{"Time", "Value"}));
}

TEST_F(SpecMapTest, NodeMaps) {
  // HNODE's seven entries are three inputs (get_spec_counts gives {3}) and four outputs with cells
  // 0 to 3, of which Minimum head restarts the output index at 0.
  property_map node = db.get_spec_map("HNODE");
  EXPECT_EQ(node.size(), 7u);
  const tarno_property& elevation = node.at("Elevation");
  EXPECT_EQ(elevation.get_property_type(), NIS);
  // Node inputs carry the digit '0' as spec code, not the letter 'O' of operational cells.
  EXPECT_EQ(elevation.get_property_spec_code(), '0');
  EXPECT_EQ(elevation.get_index(), 0);
  EXPECT_TRUE(elevation.get_spec_status());
  EXPECT_EQ(elevation.get_scalar_float(), 0.0f);
  tarno_table& pattern = node.at("Demand pattern").get_table();
  EXPECT_EQ(pattern.get_descriptions(), (strings{"Pattern factor"}));
  // The pattern column sits at cell 2, the third node input, whose input field code is N.
  EXPECT_EQ(pattern.get_index("Pattern factor"), 2);
  EXPECT_EQ(pattern.get_spec_code("Pattern factor"), 'C');
  EXPECT_EQ(node.at("Head").get_index(), 0);
  EXPECT_EQ(node.at("Head").get_tro_postfix(), "HEAD");
  EXPECT_EQ(node.at("Pressure").get_index(), 1);
  EXPECT_EQ(node.at("Node outflow").get_index(), 2);
  EXPECT_EQ(node.at("Node outflow").get_property_type(), NOS);
  EXPECT_EQ(node.at("Minimum head").get_index(), 3);
  EXPECT_EQ(node.at("Minimum head").get_hos_index(), 0);
  // Every node class, the obsolete HNODE_V1 included, carries Elevation.
  for (const char* key : {"HEATNODE", "ZOUTNODE", "HNODE_V1", "CONSNODE"}) {
    EXPECT_EQ(db.get_spec_map(key).count("Elevation"), 1u) << key;
  }
}

TEST_F(SpecMapTest, ResultsAreIndependentCopies) {
  // Erasing and changing entries of one result leaves the next call's result as loaded: Geometry
  // input reads 1.0 again.
  property_map first = db.get_spec_map("PIPE");
  first.erase("Length");
  first.at("Geometry input").set_scalar(3.0f);
  const property_map second = db.get_spec_map("PIPE");
  EXPECT_EQ(second.count("Length"), 1u);
  EXPECT_EQ(second.at("Geometry input").get_scalar_float(), 1.0f);
}

TEST_F(SpecMapTest, UnknownKeyIsRefused) {
  try {
    db.get_spec_map("VALVE");  // a class name, not a sort key
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The message names the requested key.
    EXPECT_STREQ(e.what(), "VALVE does not exist in Tarnodef");
  }
}

TEST_F(SpecMapTest, EveryClassBuilds) {
  // Every offered type name must map back to a key whose map builds; the second loop adds keys the
  // first one never reaches, obsolete, masked or control.
  for (const std::string& type : db.get_possible_phys_comp_type()) {
    EXPECT_NO_THROW(db.get_spec_map(db.get_key_of_type(type))) << type;
  }
  for (const char* key : {"PIPE_V1", "AIRVLV", "SURGEVSL", "PID_V1", "SPEEDCTL", "ADDER"}) {
    EXPECT_NO_THROW(db.get_spec_map(key)) << key;
  }
}

}  // namespace
