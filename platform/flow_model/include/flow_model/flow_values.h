#ifndef FLOW_MODEL_FLOW_VALUES_H_
#define FLOW_MODEL_FLOW_VALUES_H_

#include "flow_model/flow_case.h"

// The model's values. An output of an item at step n (0 at the start time,
// the steady state; step n lies at start + n * time step) is
//   S + q + 0.1 * p + 0.01 * k + 0.001 * n
// with S the sum of the item's inputs in force that have a value, q the
// quantity's ordinal, p its connection point, or its element point 1 to
// element count + 1 along a pipe (0 for neither), and k its species number
// (0 for none). Inputs are their values; an element count is the count.
namespace flow_model {

double output_value(double input_sum, int ordinal, int point, int species, long step);

// The step of a time: round((time - start) / time step), 0 without a time step.
long step_at(const case_times& times, double time);

// How many increments a time reached by whole increments from start may miss
// end by only through the rounding of the case's times: they are 32-bit
// floats, each within half a unit in the last place of the value meant, so
// the quotient (end - start) / increment may miss a whole number by up to
// about 2^-24 of (|start| + |end|) / increment + the quotient. Taken as 2^-22
// of that, at least 1e-6 and at most half an increment (where the floats no
// longer tell the times apart). increment > 0.
double time_rounding(double start, double end, double increment);

// One value of quantity q of an item with its saved inputs at a time. point:
// the element point for an output along a pipe (1 to element count + 1),
// ignored otherwise. NaN for an input without a value.
double value_at(const item& of, int q, int point, double time, const case_times& times);

// Number of values of a quantity: element count + 1 along a pipe, else 1.
int value_count(const item& of, int q);

}  // namespace flow_model

#endif  // FLOW_MODEL_FLOW_VALUES_H_
