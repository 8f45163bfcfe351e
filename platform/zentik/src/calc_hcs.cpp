/*
 * Computes the wave speed and the pipe element count for one component of a known class and writes
 * each into its result slot. calc_hcs_c records the call, checks the required pointers and looks
 * the class up by its key. It then derives the speed from the mode and specified speed, or from
 * the case's bulk modulus and density, and the length from the length input or the profile column.
 * A result whose inputs are missing or not positive stays unwritten, and the exit is recorded on
 * every path.
 */
#include <cmath>
#include <optional>
#include <string_view>

#include "zentik/zentik.h"
#include "zentik/zentik_classes.h"
#include "zentik_recorder.h"

// Deterministic stand-in formulas (docs/zentik.md), single precision:
//   wave speed a = specified wave speed when "Wave speed mode" is 2 and it
//                  is above 0, else sqrt(bulk modulus / density);
//   element count = max(1, round(L / (a * time step))).
// An input that is missing or not above 0 leaves its result unwritten.

namespace {

constexpr float unspecified = -999.0F;
constexpr float specified_mode = 2.0F;

enum return_code : int { ok = 0, bad_argument = 1, unknown_class = 2 };

struct call_inputs {
  int n;
  const float* specs;
  const float* const* columns_a;
  const int* rows;
  const float* case_values;
};

// Gives no value for a slot outside 0 to n-1, a null specs, -999 or a value that is not finite.
std::optional<float> spec(const call_inputs& in, int slot) {
  if (slot < 0 || slot >= in.n || in.specs == nullptr) {
    return std::nullopt;
  }
  const float value = in.specs[slot];
  if (value == unspecified || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<float> positive(std::optional<float> value) {
  return value && *value > 0.0F ? value : std::nullopt;
}

// The length, or the last distance along the profile when no length is set.
std::optional<float> pipe_length(const call_inputs& in, const zentik_layout& layout) {
  if (auto length = positive(spec(in, layout.length))) {
    return length;
  }
  const int slot = layout.profile;
  if (slot < 0 || slot >= in.n || in.columns_a == nullptr || in.rows == nullptr ||
      in.columns_a[slot] == nullptr || in.rows[slot] <= 0) {
    return std::nullopt;
  }
  // The profile's last distance sits in row rows[slot]; with 5 rows it is element 4 of the column.
  return positive(in.columns_a[slot][in.rows[slot] - 1]);
}

std::optional<float> wave_speed(const call_inputs& in, const zentik_layout& layout) {
  // An absent mode compares unequal to 2 and falls through to the computed speed; mode 2 with no
  // positive specified speed gives no speed, not the computed one.
  if (spec(in, layout.wave_speed_mode) == specified_mode) {
    return positive(spec(in, layout.specified_wave_speed));
  }
  const float density = in.case_values[0];
  const float bulk_modulus = in.case_values[7];
  // The form !(x > 0) also rejects NaN. Density 1000 and bulk modulus 2.2e9 give sqrt(2.2e6),
  // about 1483.
  if (!(density > 0.0F) || !(bulk_modulus > 0.0F)) {
    return std::nullopt;
  }
  return positive(std::sqrt(bulk_modulus / density));
}

std::optional<float> element_count(std::optional<float> length, std::optional<float> speed,
                                   float time_step) {
  if (!length || !speed || !(time_step > 0.0F)) {
    return std::nullopt;
  }
  // L 1000, a 1000 and time step 0.1 give 10; L 10 gives 0.1, which rounds to 0 and is raised to
  // 1. A product that underflows makes the quotient infinite, and that count is dropped.
  const float count = std::max(1.0F, std::round(*length / (*speed * time_step)));
  return std::isfinite(count) ? std::optional<float>(count) : std::nullopt;
}

void put(float* results, int hcs_count, int slot, std::optional<float> value) {
  if (value && slot >= 0 && slot < hcs_count) {
    results[slot] = *value;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int calc_hcs_c(
    const char* mode, const char* class_key, const int* spec_count, const float* specs,
    const float* const* columns_a, const float* const* columns_b, const int* row_counts,
    const int* constant, const float* case_values, const int* hcs_count, float* results,
    size_t mode_length, size_t key_length) {
  zentik_record_entry(mode, class_key, spec_count, specs, columns_a, columns_b, row_counts,
                      constant, case_values, hcs_count, results, mode_length, key_length);
  int code = ok;
  const zentik_layout* layout = nullptr;
  // specs, columns_a and row_counts may be null, since spec and pipe_length handle that case.
  if (class_key == nullptr || spec_count == nullptr || *spec_count < 0 || case_values == nullptr ||
      hcs_count == nullptr || results == nullptr) {
    code = bad_argument;
  } else if ((layout = zentik_find_layout(std::string_view(class_key, key_length))) == nullptr) {
    code = unknown_class;
  } else {
    const call_inputs in{*spec_count, specs, columns_a, row_counts, case_values};
    const std::optional<float> speed = wave_speed(in, *layout);
    const std::optional<float> length = pipe_length(in, *layout);
    put(results, *hcs_count, layout->wave_speed, speed);
    put(results, *hcs_count, layout->element_count, element_count(length, speed, case_values[3]));
  }
  zentik_record_exit(results, code);
  return code;
}
