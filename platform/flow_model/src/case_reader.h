#ifndef FLOW_MODEL_CASE_READER_H_
#define FLOW_MODEL_CASE_READER_H_

#include <string>
#include <vector>

#include <vobex/vobex_handle.h>
#include "flow_model/saved_items.h"

// The records of a case file that the flow model reads, cell by cell, with
// freed cells left out.
namespace flow_model {

struct item_record {
  saved_item saved;
  // The 36 values and statuses of each specification record: for physical
  // components the operational one first, then the common one.
  std::vector<float> values, common_values;
  std::vector<bool> given, common_given;
};

struct case_records {
  std::vector<item_record> physical, control, nodes;
  // The case-wide variables that hold numbers: description and value.
  std::vector<std::pair<std::string, double>> general;
};

case_records read_case_records(const vobex_io::handle& file);
saved_items read_saved_items(const vobex_io::handle& file);

}  // namespace flow_model

#endif  // FLOW_MODEL_CASE_READER_H_
