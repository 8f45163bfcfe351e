#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "items/tarno_component.h"
#include "zentik/zentik.h"

namespace {

// The case-wide calculation vector the calculation library reads: density,
// gravitational acceleration, 0, time step, 0, 0, 0, bulk modulus, transient.
constexpr std::size_t case_value_count = 9;
// Passed as argument 8 of calc_hcs_c; frozen by the library's interface.
constexpr int library_constant = 8;
constexpr float unspecified = -999.0F;

bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

// The inputs of one call, indexed by specification slot (offset + index).
struct hcs_inputs {
  explicit hcs_inputs(int n)
      : count(n),
        specs(static_cast<std::size_t>(n), 0.0F),
        columns_a(static_cast<std::size_t>(n), nullptr),
        columns_b(static_cast<std::size_t>(n), nullptr),
        rows(static_cast<std::size_t>(n), 0) {}

  // Duplicate or hidden descriptions can give indexes past the n slots the
  // library is told of: such inputs are left out.
  bool in_range(int slot) const { return slot >= 0 && slot < count; }

  int count;
  std::vector<float> specs;
  std::vector<const float*> columns_a;
  std::vector<const float*> columns_b;
  std::vector<int> rows;
};

void add_table_columns(tarno_property& property, int offset, hcs_inputs& inputs) {
  tarno_table& table = property.get_table();
  for (const std::string& description : table.get_descriptions()) {
    const tarno_table_data* column = table.get_table_data(description);
    if (column->float_data.empty() || column->table_type == 'S') {
      continue;
    }
    const int slot = offset + column->index;
    if (!inputs.in_range(slot)) {
      continue;
    }
    const auto at = static_cast<std::size_t>(slot);
    const bool second_column = column->table_type == 'T' && column->column_number == 1;
    const bool shared = inputs.columns_a[at] != nullptr || inputs.columns_b[at] != nullptr;
    (second_column ? inputs.columns_b : inputs.columns_a)[at] = column->float_data.data();
    // Columns sharing a slot are read to the same row count: the shortest.
    const int rows = static_cast<int>(column->float_data.size());
    inputs.rows[at] = shared ? std::min(inputs.rows[at], rows) : rows;
  }
}

std::array<char, 8> class_key_buffer(const std::string& key) {
  // Blank-padded, as the definitions file stores its 8-character keys.
  std::array<char, 8> buffer;
  buffer.fill(' ');
  std::copy_n(key.begin(), std::min(key.size(), buffer.size()), buffer.begin());
  return buffer;
}

}  // namespace

void tarno_component::recalculate_hcs(const std::vector<float>& case_values, bool mark_changes) {
  if (case_values.size() < case_value_count) {
    throw std::invalid_argument("recalculate_hcs needs " + std::to_string(case_value_count) +
                                " case-wide values, got " + std::to_string(case_values.size()));
  }
  hcs_inputs inputs(std::max(num_common_specs + num_oper_specs, 0));
  fill_profile_table();

  std::vector<tarno_property*> calculated;
  int result_slots = std::max(num_hcs, 0);
  for (auto& [description, property] : properties) {
    if (property.get_property_type() == HCS) {
      calculated.push_back(&property);
      result_slots = std::max(result_slots, property.get_index() + 1);
      continue;
    }
    if (property.get_property_type() != HIS || description == "Action table") {
      continue;
    }
    const int offset = property.get_property_spec_code() == 'C' ? 0 : num_common_specs;
    if (is_table_field(property.get_property_spec_inp_fld())) {
      add_table_columns(property, offset, inputs);
      continue;
    }
    const int slot = offset + property.get_index();
    if (inputs.in_range(slot)) {
      inputs.specs[static_cast<std::size_t>(slot)] =
          property.get_spec_status() ? property.get_scalar_float() : unspecified;
    }
  }
  if (calculated.empty()) {
    return;
  }

  // One result slot per calculated index, so the library's writes at a
  // property's index always land inside the buffer.
  result_slots = std::max(result_slots, static_cast<int>(calculated.size()));
  std::vector<float> results(static_cast<std::size_t>(result_slots), 0.0F);
  const std::array<char, 8> key_text = class_key_buffer(class_sort_key);
  const char mode = case_values.back() == 1.0F ? 'T' : 'E';
  calc_hcs_c(&mode, key_text.data(), &inputs.count, inputs.specs.data(), inputs.columns_a.data(),
             inputs.columns_b.data(), inputs.rows.data(), &library_constant, case_values.data(),
             &result_slots, results.data(), 1, key_text.size());

  for (tarno_property* property : calculated) {
    const int index = property->get_index();
    if (index >= 0 && index < result_slots && results[static_cast<std::size_t>(index)] > 0.0F) {
      const float result = results[static_cast<std::size_t>(index)];
      if (mark_changes) {
        property->set_scalar(result);
      } else {
        property->load_scalar(result);
      }
    }
  }
  // Converted only when it is a count the element lists can hold.
  const float count = get_property("Pipe element count").get_scalar_float();
  if (std::isfinite(count) && count >= 0.0F && count <= static_cast<float>(max_pipe_elements)) {
    set_num_elements(static_cast<int>(count));
  }
}
