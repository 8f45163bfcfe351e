#ifndef TARNO_TESTS_PLATFORM_PROGRAMS_OUTPUT_KINDS_CASE_H_
#define TARNO_TESTS_PLATFORM_PROGRAMS_OUTPUT_KINDS_CASE_H_

#include "model/tarno_model.h"

namespace output_test {

// One item of each output kind into a new case: a pipe of three elements, a
// control valve, a fixed head, two multi-species tanks, a node and a PID
// controller.
inline void add_every_output_kind(tarno_model& model) {
  model.add_component("Pipe", {0.0F, 0.0F}).set_num_elements(3);
  model.add_component("Control valve", {1.0F, 0.0F});
  model.add_component("Fixed head", {2.0F, 0.0F});
  model.add_component("Multi species supplier tank", {3.0F, 0.0F});
  model.add_component("Multi species supplier tank", {4.0F, 0.0F});
  model.add_node("Hydraulic node", {5.0F, 0.0F});
  model.add_component("PID controller", {6.0F, 0.0F});
}

}  // namespace output_test

#endif  // TARNO_TESTS_PLATFORM_PROGRAMS_OUTPUT_KINDS_CASE_H_
