#ifndef TARNO_TOOLS_TARNO_OUTPUTS_CLASS_TABLE_H_
#define TARNO_TOOLS_TARNO_OUTPUTS_CLASS_TABLE_H_

#include <string>

namespace tarno_outputs {

// Markdown: per class of the definitions database at definitions_path, the
// inputs its S sums, its outputs in ordinal order with their point, species
// and rows in the output file, and whether a run and the engine give them the
// same values. flow_model::flow_error or vobex_io::error for a file it cannot
// read.
std::string class_tables(const std::string& definitions_path);

// Markdown: the case-wide variables and the modes and options of every case,
// in their built-in order.
std::string case_wide_tables();

}  // namespace tarno_outputs

#endif  // TARNO_TOOLS_TARNO_OUTPUTS_CLASS_TABLE_H_
