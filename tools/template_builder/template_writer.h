#ifndef TARNO_TOOLS_TEMPLATE_BUILDER_TEMPLATE_WRITER_H_
#define TARNO_TOOLS_TEMPLATE_BUILDER_TEMPLATE_WRITER_H_

#include <span>
#include <string>
#include <vector>

#include "template_values.h"

// Creates (or replaces) the file at path with the definitions of the case file
// layout: every element once, one cell and one group per layout group. Then
// fills cell 1 of the cell-1 groups with values, sets every count attribute to
// 0 (the item and record groups stay without cells) and closes the file.
// Throws runtime_error with the file library's error text; the file at path
// is then incomplete and the caller discards it.
//
// layout: the groups to lay out, the case file layout by default. Another
// layout (a copy with other widths, as an older installation wrote) takes each
// value by group and element name; texts are re-padded to its widths, and a
// value its layout lacks, or a text wider than its element, is refused.
void write_template_case(const std::string& path, const std::vector<template_value>& values,
                         std::span<const case_group_layout> layout = case_file_groups());

#endif  // TARNO_TOOLS_TEMPLATE_BUILDER_TEMPLATE_WRITER_H_
