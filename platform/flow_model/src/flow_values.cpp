/*
 * Computes the simple flow model's values. Inputs give their saved value, element counts give the
 * item's count, and outputs give a formula of summed inputs, ordinal, point, species and time
 * step.
 */
#include "flow_model/flow_values.h"

#include <algorithm>
#include <cmath>

namespace flow_model {

double output_value(double input_sum, int ordinal, int point, int species, long step) {
  // Sum 10, ordinal 3, point 2, species 0 and step 5 give 10 + 3 + 0.2 + 0.005 = 13.205.
  return input_sum + ordinal + 0.1 * point + 0.01 * species + 0.001 * static_cast<double>(step);
}

long step_at(const case_times& times, double time) {
  // A non-positive or NaN time step, or a non-finite time, gives step 0.
  if (!(times.delta_t > 0.0) || !std::isfinite(time)) {
    return 0;
  }
  // Start 0, step 0.5 and time 1.26 give 2.52, rounded to 3.
  return std::lround((time - times.start) / times.delta_t);
}

double time_rounding(double start, double end, double increment) {
  const double quotient = (end - start) / increment;
  const double rounding = 0x1p-22 * ((std::fabs(start) + std::fabs(end)) / increment + quotient);
  return std::clamp(rounding, 1e-6, 0.5);
}

int value_count(const item& of, int q) {
  // Along a pipe there is one value per element point: elements + 1.
  return of.at(q).along ? of.elements + 1 : 1;
}

double value_at(const item& of, int q, int point, double time, const case_times& times) {
  const quantity& wanted = of.at(q);
  switch (wanted.kind) {
    case quantity_kind::input:
      return of.saved_value(q);
    case quantity_kind::element_count:
      return of.elements;
    case quantity_kind::output:
      break;
  }
  // Along-pipe quantities take the caller's point; the others take their own.
  const int at = wanted.along ? point : wanted.point;
  return output_value(of.saved_input_sum(), wanted.ordinal, at, wanted.species,
                      step_at(times, time));
}

}  // namespace flow_model
