#ifndef TARNO_TOOLS_TEMPLATE_BUILDER_TEMPLATE_VALUES_H_
#define TARNO_TOOLS_TEMPLATE_BUILDER_TEMPLATE_VALUES_H_

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/case_file_layout.h"

// The values of one element in cell 1 of a cell-1 group, in position order,
// as the file library takes them for one cell: integers or reals, or the texts
// blank-padded to the element's width and laid end to end.
struct template_value {
  const case_group_layout* group = nullptr;
  const case_element_layout* element = nullptr;
  std::vector<std::int32_t> integers;
  std::vector<float> reals;
  std::string texts;
};

// Turns the template's settings source and the definitions' unit source into
// the values of every element of every cell-1 group of the layout, group by
// group in layout order. Every such element needs a value in the settings, except the user
// unit lists, which hold the pairs of the unit group that the settings name.
// Any fault (an unknown or missing group or element, a value of the wrong
// kind, count or width, a unit key the unit table lacks) throws runtime_error
// naming the group and element; nothing is returned then.
std::vector<template_value> read_template_values(const nlohmann::ordered_json& settings,
                                                 const nlohmann::ordered_json& units);

#endif  // TARNO_TOOLS_TEMPLATE_BUILDER_TEMPLATE_VALUES_H_
