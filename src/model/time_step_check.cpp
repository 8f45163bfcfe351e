/*
 * Rejects a time step that is zero, negative, infinite or NaN, naming the offending value in the
 * error.
 */
#include "model/time_step_check.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "model/tarno_model.h"

namespace time_step_check {

namespace {

std::string shortest(float value) {
  char text[32];
  // Without a format, to_chars writes the shortest text that reads back to the same float, which
  // fits in 32 bytes.
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

}  // namespace

bool usable(float time_step) {
  return std::isfinite(time_step) && time_step > 0.0F;
}

void require_usable(tarno_model& model) {
  const float value = model.get_property(variable).get_scalar_float();
  if (!usable(value)) {
    throw std::runtime_error(std::string(variable) +
                             " must be positive and finite: " + shortest(value));
  }
}

}  // namespace time_step_check
