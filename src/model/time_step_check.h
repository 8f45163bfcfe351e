#ifndef TARNO_MODEL_TIME_STEP_CHECK_H_
#define TARNO_MODEL_TIME_STEP_CHECK_H_

#include <string>

class tarno_model;

// The case-wide "Time step" that a transient computation advances its clock
// by. One that is not positive and finite never reaches the end time (a
// script's loop over the engine's steps would not end), so the runs and the
// engine's attach refuse it and validation reports it.
namespace time_step_check {

inline constexpr const char* variable = "Time step";

// Positive and finite.
bool usable(float time_step);

// runtime_error "Time step must be positive and finite: " + the value (in
// its shortest form: "0", "-0.01", "nan", "inf") when the case's time step is
// not usable; the errors of the lookup when the case has none or it has no
// value. Changes nothing.
void require_usable(tarno_model& model);

}  // namespace time_step_check

#endif  // TARNO_MODEL_TIME_STEP_CHECK_H_
