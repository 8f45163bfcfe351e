// Case-wide settings of the case file: the unit group, and the modes and
// options stored as the bits of CASE_INFORMATION/View_mask. The case-wide
// calculation variables are in tarno_model_globvars.cpp.

#include <cstdint>

#include "definitions/mode_option_definitions.h"
#include "definitions/tarno_definitions.h"
#include "model/case_file_layout.h"
#include "model/tarno_model.h"

namespace {

// Bits 0 to 27 carry the modes and options.
constexpr int view_bits = 28;

constexpr std::uint32_t all_view_bits = (1U << view_bits) - 1U;

bool is_plain_mask(int stored) {
  return stored >= 0 && static_cast<std::uint32_t>(stored) <= all_view_bits;
}

// The flags of a stored mask: a negative mask sets none, one of 2^28 or more
// sets all 28 bits.
std::uint32_t decode_view_mask(int stored) {
  if (stored < 0) {
    return 0;
  }
  return is_plain_mask(stored) ? static_cast<std::uint32_t>(stored) : all_view_bits;
}

tarno_property mode_property(const mode_option& row, bool on) {
  tarno_property flag;
  flag.set_index(row.bit);
  flag.set_group_index(row.bit);
  flag.set_tro_postfix("MAO");
  flag.settype();
  // A flag has no dimension: it reads as it is.
  flag.set_unit_factor(1.0F);
  flag.set_scalar(on ? 1.0F : 0.0F);
  // As read from the file: nothing to save.
  flag.set_modified(false);
  return flag;
}

}  // namespace

void tarno_model::read_general_items() {
  // The unit group is taken whole before the model changes.
  tarno_property::unit_table units = definitions->get_unit_table();
  std::vector<std::string> group(1);
  input_file.get_string_element("CASE_INFORMATION", "Unit_group", 1, 1, 1,
                                find_case_element("CASE_INFORMATION", "Unit_group")->width, group);
  tarno_property::unit_table previous = std::move(possible_units);
  possible_units = std::move(units);
  try {
    if (group[0] == "UNIT_GROUP_USER") {
      take_user_units(false);
    } else {
      take_unit_group(group[0], false);
    }
  } catch (...) {
    possible_units = std::move(previous);
    throw;
  }
  get_globvar_data();
  read_mode_and_options();
}

void tarno_model::read_mode_and_options() {
  std::vector<int> stored(1);
  input_file.get_int_element("CASE_INFORMATION", "View_mask", 1, 1, 1, stored);
  const std::uint32_t bits = decode_view_mask(stored[0]);

  std::uint32_t named = 0;
  std::unordered_map<std::string, tarno_property> flags;
  for (const mode_option& row : mode_option_definitions().get_mode_options()) {
    const std::uint32_t bit = 1U << row.bit;
    named |= bit;
    flags.emplace(row.name, mode_property(row, (bits & bit) != 0));
  }
  // Assigned in place: references handed out to the flags stay valid.
  for (auto& [name, flag] : flags) {
    mode_options[name] = std::move(flag);
  }
  // Only a mask of the 28 bits keeps its unnamed bits: the bits that a
  // negative or too large mask decodes to were never stored.
  unnamed_view_bits = is_plain_mask(stored[0]) ? static_cast<int>(bits & ~named) : 0;
}

int tarno_model::get_view_mask() const {
  std::uint32_t mask = 0;
  for (const mode_option& row : mode_option_definitions().get_mode_options()) {
    auto flag = mode_options.find(row.name);
    if (flag == mode_options.end() || !flag->second.get_spec_status()) {
      continue;
    }
    if (flag->second.get_scalar_float() == 1.0F) {
      // Modulo 32 without the sign of a negative index.
      mask |= 1U << (static_cast<std::uint32_t>(flag->second.get_group_index()) % 32U);
    }
  }
  return static_cast<int>(mask);
}

void tarno_model::save_mode_and_options() {
  const int mask = get_view_mask() | unnamed_view_bits;
  input_file.write_int_elements("CASE_INFORMATION", "View_mask", 1, 1, 1, {mask});
  for (auto& [name, flag] : mode_options) {
    flag.set_modified(false);
  }
}

bool tarno_model::settings_modified() const {
  for (const auto& [description, variable] : glob_vars) {
    if (variable.is_modified())
      return true;
  }
  for (const auto& [name, flag] : mode_options) {
    if (flag.is_modified())
      return true;
  }
  return false;
}
