#ifndef TARNO_MODEL_OUTPUT_BLOCK_H_
#define TARNO_MODEL_OUTPUT_BLOCK_H_

#include <vector>

// Result arrays of one output postfix, read from the output file. Row r of
// value holds output value r at each output time; the extreme fields hold one
// value per row (empty for scalar quantities). Properties link into these
// rows, so a block must not be changed while properties are bound to it.
struct output_block {
  std::vector<std::vector<float>> value;
  std::vector<std::vector<float>> value_max;
  std::vector<std::vector<float>> value_min;
  std::vector<std::vector<float>> time_of_max;
  std::vector<std::vector<float>> time_of_min;
};

#endif  // TARNO_MODEL_OUTPUT_BLOCK_H_
