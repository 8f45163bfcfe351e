/*
 * Declares the two hooks a call runs around its computation, feeding the record the test hook
 * reads.
 */
#ifndef ZENTIK_SRC_ZENTIK_RECORDER_H_
#define ZENTIK_SRC_ZENTIK_RECORDER_H_

#include <cstddef>

#include "zentik/zentik_test_hook.h"

// Records one call's arguments before it computes and its results after.
void zentik_record_entry(const char* mode, const char* class_key, const int* spec_count,
                         const float* specs, const float* const* columns_a,
                         const float* const* columns_b, const int* row_counts, const int* constant,
                         const float* case_values, const int* hcs_count, const float* results,
                         std::size_t mode_length, std::size_t key_length);
// Fills the record made by the latest entry, copying as many results as that entry's hcs_count.
void zentik_record_exit(const float* results, int return_code);

#endif  // ZENTIK_SRC_ZENTIK_RECORDER_H_
