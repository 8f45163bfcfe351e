#ifndef ZENTIK_ZENTIK_H_
#define ZENTIK_ZENTIK_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Computes the calculated specifications of one component.
//
// mode: 'T' transient or 'E' engineering (one character, mode_length 1).
// class_key: the component's class sort key, blank-padded to key_length (8)
// bytes, no terminator. spec_count n: the component's common plus
// operational input specifications; specs holds their values by slot (common
// index, or common count plus operational index), -999 where unspecified;
// columns_a / columns_b hold per slot the numeric table columns given (either
// may be null) and row_counts their rows. constant: 8. case_values: the nine
// case-wide values (density, gravitational acceleration, 0, time step, 0, 0,
// 0, bulk modulus, transient flag). results: hcs_count slots; a calculated
// value is written at its specification's index, nothing else is touched.
//
// Reads only what it is given and writes only result slots below hcs_count.
// Returns 0 when the class is known and every argument is usable, else a
// non-zero code (and writes nothing).
int calc_hcs_c(const char* mode, const char* class_key, const int* spec_count, const float* specs,
               const float* const* columns_a, const float* const* columns_b, const int* row_counts,
               const int* constant, const float* case_values, const int* hcs_count, float* results,
               size_t mode_length, size_t key_length);

#ifdef __cplusplus
}
#endif

#endif  // ZENTIK_ZENTIK_H_
