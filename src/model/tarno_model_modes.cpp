// Modes of a case and the calculated specifications that depend on the
// case-wide values.

#include <array>
#include <utility>

#include "model/tarno_model.h"

namespace {

constexpr const char* engineering_mode = "Engineering mode";
constexpr const char* transient_mode = "Transient mode";
constexpr const char* cavitation = "Cavitation";

}  // namespace

std::vector<float> tarno_model::get_globvar_hcs() {
  // Read in the order of the vector; the first failure ends the call.
  const float density = get_property("Density").get_scalar_float();
  const float gravity = get_property("Gravitational acceleration").get_scalar_float();
  const float time_step = get_property("Time step").get_scalar_float();
  const float bulk_modulus = get_property("Bulk modulus").get_scalar_float();
  const float transient = get_property(transient_mode).get_scalar_float();
  return {density, gravity, 0.0F, time_step, 0.0F, 0.0F, 0.0F, bulk_modulus, transient};
}

bool tarno_model::calc_values_modified() {
  // The transient flag is a value of the calculation as much as the
  // variables are: a mode switch alone changes the results.
  auto flag = mode_options.find(transient_mode);
  return glob_var_modified() || (flag != mode_options.end() && flag->second.is_modified());
}

void tarno_model::re_calculate_hcs() {
  const std::vector<float> values = get_globvar_hcs();
  check_profiles();
  // Recalculating a component changes none of the case's values.
  const bool case_values_changed = calc_values_modified();
  for (auto& [key, component] : phys_comps) {
    if (component.get_num_hcs() == 0)
      continue;
    // Disused or not: a disused pipe's values and count must be those a
    // reopen recalculates, or the case would reopen changed and read others.
    if (component.is_modified() || case_values_changed) {
      component.recalculate_hcs(values);
    }
  }
}

void tarno_model::switch_to_transient_mode() {
  // All three are found before any is set: a missing flag changes nothing.
  const std::array<std::pair<tarno_property*, float>, 3> flags = {{
      {&get_property(engineering_mode), 0.0F},
      {&get_property(transient_mode), 1.0F},
      {&get_property(cavitation), 1.0F},
  }};
  for (const auto& [flag, value] : flags) {
    flag->set_scalar(value);
  }
  modified = true;
}

void tarno_model::switch_to_engineering_mode() {
  const std::array<std::pair<tarno_property*, float>, 3> flags = {{
      {&get_property(engineering_mode), 1.0F},
      {&get_property(transient_mode), 0.0F},
      {&get_property(cavitation), 0.0F},
  }};
  for (const auto& [flag, value] : flags) {
    flag->set_scalar(value);
  }
  modified = true;
}
