// The template builder's reading of its sources: the real sources give every
// cell-1 element its values; a faulty source is refused with a message naming
// the group and element.
#include "template_values.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using json = nlohmann::ordered_json;

// Paths are relative to the source tree. Text that is not valid JSON makes parse throw.
json read_source(const std::string& relative) {
  std::ifstream in(std::string(TARNO_SOURCE_DIR) + relative);
  return json::parse(in);
}

// Both sources are read once and shared by every test; a test that changes one works on its own
// copy.
const json settings = read_source("catalogue/template/case_settings.json");
const json units = read_source("catalogue/definitions/units.json");

// Throwing here makes a missing element fail the test instead of reading past the list.
const template_value& value_of(const std::vector<template_value>& values,
                               std::string_view element) {
  for (const template_value& value : values) {
    if (value.element->name == element) {
      return value;
    }
  }
  throw std::runtime_error("no value for " + std::string(element));
}

TEST(TemplateValues, EveryCellOneElementGetsAllItsValues) {
  const auto values = read_template_values(settings, units);
  std::size_t expected = 0;
  // Only elements of dimension-1 groups get values, one value for each such element.
  for (const case_group_layout& group : case_file_groups()) {
    expected += group.dimension == 1 ? group.elements.size() : 0;
  }
  ASSERT_EQ(values.size(), expected);
  for (const template_value& value : values) {
    const auto count = static_cast<std::size_t>(value.element->count);
    // Each integer or real counts once, while text counts once for every width characters; an
    // element with count 2 and width 8 needs 16 characters.
    EXPECT_EQ(value.integers.size() + value.reals.size() +
                  value.texts.size() / static_cast<std::size_t>(value.element->width),
              count)
        << value.element->name;
  }
}

TEST(TemplateValues, SingleValueGoesToTheLastPosition) {
  const auto values = read_template_values(settings, units);
  // A single value 0.01 given for a list of four goes to the last place, and the places before it
  // stay 0.
  EXPECT_EQ(value_of(values, "Time_step").reals, (std::vector<float>{0, 0, 0, 0.01F}));
  EXPECT_EQ(value_of(values, "Case").texts, "TarnoAPI");
  EXPECT_EQ(value_of(values, "Tarno_version").texts,
            std::string(static_cast<std::size_t>(case_version_width), ' '));
  const std::string& names = value_of(values, "User_unit_descr").texts;
  // Each user unit takes 16 characters, and the first one is "m" padded with 15 spaces.
  EXPECT_EQ(names.size(), 16u * case_user_units);
  EXPECT_EQ(names.substr(0, 16), std::string("m") + std::string(15, ' '));
}

struct faulty_source {
  const char* what;
  const char* pointer;  // the member of the settings to change
  json replacement;     // null: remove the member
  const char* message;
};

TEST(TemplateValues, FaultySettingsAreRefused) {
  // Each case names the member it changes, the value that replaces it (null removes the member)
  // and a piece of the message the reader must give.
  const faulty_source cases[] = {
      {"missing element", "/groups/CALC_CONTR_DATA/Time_step", nullptr,
       "CALC_CONTR_DATA: \"Time_step\" is missing"},
      {"missing group", "/groups/STATUS", nullptr, "\"STATUS\" is missing"},
      {"unknown element", "/groups/STATUS/Status_steady", 0, "STATUS/Status_steady: not an"},
      {"unknown group", "/groups/STATUS2", json::object(), "STATUS2: not a cell-1 group"},
      {"item group", "/groups/H_NODES", json::object(), "H_NODES: not a cell-1 group"},
      {"user units given", "/groups/CASE_INFORMATION/User_unit_dims", json::array(),
       "filled from the unit group"},
      {"text too wide", "/groups/CASE_INFORMATION/Case", "TarnoAPI2",
       "CASE_INFORMATION/Case: \"TarnoAPI2\" does not fit a text of width 8"},
      {"real for an integer", "/groups/CALC_CONTR_DATA/Output_increment", 10.5,
       "Output_increment: an integer is needed"},
      {"text for a real", "/groups/CALC_CONTR_DATA/Time_step", "0.01",
       "Time_step: a number is needed"},
      {"integer overflow", "/groups/CASE_INFORMATION/Next_seq_nr", 3000000000u,
       "does not fit a 32-bit integer"},
      {"real overflow", "/groups/CALC_CONTR_DATA/End_time", 1e39, "does not fit a 4-byte real"},
      {"short list", "/groups/CALC_CONTR_DATA/Gravitat_accel", json::array({1.0, 2.0}),
       "a list of 4 values is needed, not 2"},
      {"bad bit", "/groups/CASE_INFORMATION/View_mask", json{{"bits", {31}}},
       "a bit number must be"},
      {"unknown unit group", "/user_unit_group", "UNIT_GROUP_XX", "\"UNIT_GROUP_XX\" is missing"},
  };
  for (const faulty_source& c : cases) {
    SCOPED_TRACE(c.what);
    json changed = settings;
    const json::json_pointer pointer(c.pointer);
    if (c.replacement.is_null()) {
      // To erase, the pointer's last token is removed from its parent object. Otherwise the
      // assignment below adds the member or overwrites it.
      changed[pointer.parent_pointer()].erase(pointer.back());
    } else {
      changed[pointer] = c.replacement;
    }
    try {
      read_template_values(changed, units);
      // Reached only when the changed settings were accepted without an exception.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      // Only a substring is required, so the message may carry more context around it.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(TemplateValues, UnitKeyMissingFromTheUnitTableIsRefused) {
  json changed = units;
  // The user unit group now points at a key that the unit table lacks.
  changed["unit_groups"]["UNIT_GROUP_USER"]["height"] = "HGT_NONE";
  try {
    read_template_values(settings, changed);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no unit of key HGT_NONE"), std::string::npos)
        << error.what();
  }
}

}  // namespace
