// Components built from the generated definitions database.
#include "items/tarno_component.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "item_test_support.h"

namespace {

using item_test::control;
using item_test::message_of;
using item_test::physical;

// Adds nothing to item_test::definitions_test; the physical and control helpers used below come
// from the same support header and build components from class keys such as "PIPE" and "PIDCTRL".
class TarnoComponentTest : public item_test::definitions_test {};

TEST_F(TarnoComponentTest, DefaultConstructorRefuses) {
  // The default constructor is not a usable form: building one throws runtime_error with exactly
  // this text.
  EXPECT_EQ(message_of<std::runtime_error>([] { tarno_component component; }),
            "Invalid call to default constructor of tarno_component");
}

// Both constructor forms look up the class sort key and refuse one the definitions lack. The
// message quotes the sort key and the numeric key, and the definition form, which takes no key,
// reports -999.
TEST_F(TarnoComponentTest, UnknownClassSortKeyRefuses) {
  EXPECT_EQ(message_of<std::invalid_argument>([] {
              tarno_component("NOPE", "X", tarno_type::physical, "", 0, 0, 0, 1, false, {}, {}, "",
                              "", "", "");
            }),
            "Unknow class sort key in case file. Class sort: NOPE key: -999");
  EXPECT_EQ(message_of<std::invalid_argument>([] {
              // The lookup is case-sensitive: "pipe" is refused here, while "PIPE" is accepted in
              // the tests below.
              tarno_component(5, "Pipe", "pipe", "P", "p1", tarno_type::physical, "PIPE", "Pipe");
            }),
            "Unknow class sort key in case file. Class sort: pipe key: 5");
}

// The counts and flags asked for here are never passed in by physical(), so they come from the
// PIPE class entry. A fresh component has 0 elements and key -999.
TEST_F(TarnoComponentTest, PhysicalClassDataComeFromTheDefinitions) {
  tarno_component pipe = physical("PIPE", "P", "p1");
  EXPECT_EQ(pipe.get_num_common_specs(), 15);
  EXPECT_EQ(pipe.get_num_oper_specs(), 2);
  EXPECT_EQ(pipe.get_num_hcs(), 2);
  EXPECT_EQ(pipe.get_number_of_connnect_points(), 2);
  EXPECT_FALSE(pipe.is_controlable());
  EXPECT_TRUE(pipe.is_pipe());
  // Core quantities are indexed by connect point counting from 1; point 1 of a pipe gives "H".
  EXPECT_EQ(pipe.get_core_quants(1), "H");
  EXPECT_EQ(pipe.get_num_elements(), 0);
  EXPECT_EQ(pipe.get_comp_num(), -999);
  EXPECT_TRUE(pipe.contains_property("Profile"));

  tarno_component valve = physical("CTRLVLV", "CV", "v1");
  EXPECT_TRUE(valve.is_controlable());
  EXPECT_EQ(valve.get_ctrl_input_type(), "position");
  EXPECT_FALSE(valve.is_pipe());
}

// A pipe has 2 connect points, so only 1 and 2 are accepted. Both 0 and 5 throw invalid_argument
// naming the component by short name and name.
TEST_F(TarnoComponentTest, CorePointsOutsideTheCodesAreRefused) {
  tarno_component pipe = physical("PIPE", "P", "p1");
  const std::string refusal =
      "Connect point number greater then number of connection points of component P p1";
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pipe.get_core_quants(0); }), refusal);
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pipe.get_core_quants(5); }), refusal);
}

// For a physical class the definition form rebuilds the properties from the definitions. The given
// "Bogus" is dropped, "Length" appears, and the numbers passed in still leave 2 connect points.
// With no key it reports "Unrefrnc".
TEST_F(TarnoComponentTest, DefinitionFormReplacesThePropertiesOfPhysicalClasses) {
  std::unordered_map<std::string, tarno_property> given{{"Bogus", tarno_property()}};
  tarno_component pipe("PIPE", "P", tarno_type::physical, "PIPE", 0, 0, 0, 7, false, {}, given, "",
                       "Pipe", "", "");
  EXPECT_FALSE(pipe.contains_property("Bogus"));
  EXPECT_TRUE(pipe.contains_property("Length"));
  EXPECT_EQ(pipe.get_number_of_connnect_points(), 2);
  EXPECT_EQ(pipe.get_key_as_string(), "Unrefrnc");
}

// For a control class the definition form keeps what it was given, so "Gain" still reads 42, and
// it also adds the class's other properties such as "Integral time".
TEST_F(TarnoComponentTest, DefinitionFormOfControlClassesKeepsWhatItWasGiven) {
  tarno_property gain(0, "Gain", 'C', 'R', "CIS", "dimless", CIS, "KP", 42.0F, -1000.0F, 1000.0F,
                      "NoDependency", 0, ' ', 5);
  tarno_component pid("PIDCTRL", "PID", tarno_type::control, "", 0, 0, 0, 0, false, {},
                      {{"Gain", gain}}, "", "PID controller", "", "");
  EXPECT_EQ(pid.get_property("Gain").get_scalar_float(), 42.0F);
  EXPECT_TRUE(pid.contains_property("Integral time"));
  EXPECT_TRUE(pid.contains_property("Output channel 2"));
  // A PID built in the definition form has 0 connect points but 2 input and 2 output channels. The
  // sensor built the same way, and the PID from the control helper, each report 1.
  EXPECT_EQ(pid.get_number_of_connnect_points(), 0);
  EXPECT_EQ(pid.get_num_input_channels(), 2);
  EXPECT_EQ(pid.get_num_output_channels(), 2);

  tarno_component sensor("SENSOR", "SE", tarno_type::control, "", 0, 0, 0, 0, false, {}, {}, "",
                         "Sensor", "", "");
  EXPECT_EQ(sensor.get_number_of_connnect_points(), 1);
  EXPECT_EQ(control("PIDCTRL", "PID", "c1").get_number_of_connnect_points(), 1);
}

// Channels are numbered from 1 up to the channel count: 2 passes, while 3, 0 and -1 throw
// invalid_argument. The max/min refusals stop at the count, and the type refusals also name the
// channel asked for.
TEST_F(TarnoComponentTest, ChannelGettersRefuseChannelsOutsideTheCount) {
  tarno_component pid = control("PIDCTRL", "PID", "c1");
  EXPECT_EQ(pid.get_max_input_channels(2), 1);
  EXPECT_EQ(pid.get_min_input_channels(2), 0);
  EXPECT_EQ(pid.get_input_channel_type(2), "signal");
  EXPECT_EQ(pid.get_output_channel_type(1), "position");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_max_input_channels(3); }),
            "PID c1 has only 2");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_min_input_channels(0); }),
            "PID c1 has only 2");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_input_channel_type(3); }),
            "PID c1 has only 2 and not 3");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_output_channel_type(-1); }),
            "PID c1 has only 2 and not -1");
}

TEST_F(TarnoComponentTest, ChannelsWithoutTheirEntriesAreRefused) {
  // A prototype counts its channels but carries no per-channel data.
  tarno_component pid("PIDCTRL", "PID", tarno_type::control, "", 0, 0, 0, 0, false, {}, {}, "",
                      "PID controller", "", "");
  // Here the refusal reports 0 channels, so even channel 1 is refused. The name is empty, which
  // gives the double blank in "PID  has".
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_max_input_channels(1); }),
            "PID  has only 0");
  EXPECT_EQ(message_of<std::invalid_argument>([&] { pid.get_input_channel_type(1); }),
            "PID  has only 0 and not 1");
  EXPECT_THROW(pid.get_output_channel_type(1), std::invalid_argument);
}

// Material names are limited to 24 characters. A refused 25-character name leaves both the old
// name and the cleared modified flag as they were.
TEST_F(TarnoComponentTest, MaterialNamesArePipesOnly) {
  tarno_component pipe = physical("PIPE", "P", "p1");
  pipe.set_material_name(std::string(24, 'm'));
  EXPECT_EQ(pipe.get_material_name(), std::string(24, 'm'));
  EXPECT_TRUE(pipe.is_modified());
  pipe.reset_modified();
  EXPECT_EQ(message_of<std::length_error>([&] { pipe.set_material_name(std::string(25, 'n')); }),
            "String is longer than 24 characters");
  EXPECT_EQ(pipe.get_material_name(), std::string(24, 'm'));
  EXPECT_FALSE(pipe.is_modified());

  tarno_component valve = physical("CTRLVLV", "CV", "v1");
  // A non-pipe is refused with runtime_error before the text is looked at, so even an empty name
  // fails.
  EXPECT_EQ(message_of<std::runtime_error>([&] { valve.set_material_name(""); }),
            "CV v1 is not a pipe");
}

// is_pipe compares the type text exactly, so a lower-case type, a trailing blank and a shorter
// prefix all fail.
TEST_F(TarnoComponentTest, PipeIsTheExactType) {
  tarno_component pipe = physical("PIPE", "P", "p1");
  for (const char* type : {"pipe", "PIPE ", "PIP"}) {
    pipe.set_physcomp_type(type);
    EXPECT_FALSE(pipe.is_pipe()) << type;
  }
}

// set_angle takes radians and get_angle converts to degrees, so pi gives exactly 180.
// get_angle_rad returns the stored value unchanged.
TEST_F(TarnoComponentTest, AngleIsStoredInRadiansAndShownInDegrees) {
  tarno_component pipe = physical("PIPE", "P", "p1");
  pipe.set_angle(3.1415927F);
  EXPECT_EQ(pipe.get_angle(), 180.0F);
  EXPECT_EQ(pipe.get_angle_rad(), 3.1415927F);
  // The save writes the angle of modified items only.
  EXPECT_TRUE(pipe.is_modified());
}

// A count of 10 resizes "Head" and "Composition 3" but leaves "Head 1" at 0, and it does not mark
// the item modified. Counts of -1 and max_pipe_elements + 1 throw runtime_error and keep the
// previous 10 everywhere.
TEST_F(TarnoComponentTest, ElementCountSizesOnlyPointlessQuantities) {
  tarno_component pipe = physical("PIPE", "P", "p1");
  pipe.set_num_elements(10);
  EXPECT_EQ(pipe.get_num_elements(), 10);
  EXPECT_EQ(pipe.get_property("Head").get_number_of_elements(), 10);
  EXPECT_EQ(pipe.get_property("Composition 3").get_number_of_elements(), 10);
  EXPECT_EQ(pipe.get_property("Head 1").get_number_of_elements(), 0);
  EXPECT_FALSE(pipe.is_modified());

  EXPECT_THROW(pipe.set_num_elements(-1), std::runtime_error);
  EXPECT_THROW(pipe.set_num_elements(tarno_component::max_pipe_elements + 1), std::runtime_error);
  EXPECT_EQ(pipe.get_num_elements(), 10);
  EXPECT_EQ(pipe.get_property("Head").get_number_of_elements(), 10);
}

}  // namespace
