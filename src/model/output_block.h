#ifndef TARNO_MODEL_OUTPUT_BLOCK_H_
#define TARNO_MODEL_OUTPUT_BLOCK_H_

#include <cstddef>
#include <vector>

// Result arrays of one output postfix, read from the output file, with one
// entry per output value (row). Series kinds: row r of value holds output
// value r at each output time, and the four extreme fields hold row r's
// extremes and their times. Scalar kinds: first holds each row's value; value
// and the extreme fields stay empty. Properties link into these vectors, so a
// block must not be changed while properties are bound to it. Only the series
// rows are vectors of their own (a series link names one); every one-value
// field is one flat vector per block.
struct output_block {
  std::size_t rows = 0;
  std::vector<std::vector<float>> value;
  std::vector<float> first;
  std::vector<float> value_max;
  std::vector<float> value_min;
  std::vector<float> time_of_max;
  std::vector<float> time_of_min;
};

#endif  // TARNO_MODEL_OUTPUT_BLOCK_H_
