/*
 * Keeps one process-wide record of the latest library call for tests. zentik_record_entry counts
 * every call and, once zentik_reset_recorder has switched recording on, copies its arguments;
 * zentik_record_exit then adds the results and return code to that same record. Exit sizes its
 * copy by the hcs_count that entry stored, so it must follow its own call's entry. Each entry
 * replaces the record, so only the latest call survives.
 */
#include "zentik_recorder.h"

namespace {

// Number of case values copied at every entry; no argument gives this count.
constexpr int case_value_count = 9;

// One process-wide record; the library has no threads of its own and the
// tests that read it call from one thread.
zentik_call last_call;
int call_count = 0;
// Calls are copied only once a test has reset the recorder: a process that
// never asks (the library's real callers, a case's open) pays for counting.
bool recording = false;

template <typename T>
std::vector<T> copy_of(const T* values, int count) {
  // A null pointer or a count of zero or less gives an empty vector.
  if (values == nullptr || count <= 0) {
    return {};
  }
  return std::vector<T>(values, values + count);
}

// Gives one inner vector per slot, sized by rows[slot]. With no row array every inner vector is
// empty; with no column array there are no slots. Example: count 2, rows {3, 0} gives sizes 3 and
// 0.
std::vector<std::vector<float>> column_values(const float* const* columns, const int* rows,
                                              int count) {
  std::vector<std::vector<float>> values;
  if (columns == nullptr || count <= 0) {
    return values;
  }
  for (int slot = 0; slot < count; ++slot) {
    const int n = rows != nullptr ? rows[slot] : 0;
    values.push_back(copy_of(columns[slot], n));
  }
  return values;
}

}  // namespace

void zentik_record_entry(const char* mode, const char* class_key, const int* spec_count,
                         const float* specs, const float* const* columns_a,
                         const float* const* columns_b, const int* row_counts, const int* constant,
                         const float* case_values, const int* hcs_count, const float* results,
                         std::size_t mode_length, std::size_t key_length) {
  ++call_count;
  if (!recording) {
    return;
  }
  zentik_call call;
  // Only the first character of mode is kept.
  call.mode = mode != nullptr ? *mode : '\0';
  if (class_key != nullptr) {
    // The length comes from key_length, not from a terminator, so any trailing padding is kept as
    // passed.
    call.class_key.assign(class_key, key_length);
  }
  call.spec_count = spec_count != nullptr ? *spec_count : 0;
  const int n = call.spec_count;
  call.specs = copy_of(specs, n);
  call.columns_a = copy_of(columns_a, n);
  call.columns_b = copy_of(columns_b, n);
  call.column_a_values = column_values(columns_a, row_counts, n);
  call.column_b_values = column_values(columns_b, row_counts, n);
  call.row_counts = copy_of(row_counts, n);
  call.constant = constant != nullptr ? *constant : 0;
  call.case_values = copy_of(case_values, case_value_count);
  call.hcs_count = hcs_count != nullptr ? *hcs_count : 0;
  // Results are sized by hcs_count, not by spec_count.
  call.results_on_entry = copy_of(results, call.hcs_count);
  call.mode_length = mode_length;
  call.key_length = key_length;
  // Moving replaces the previous record whole, so fields of an earlier call cannot leak into this
  // one.
  last_call = std::move(call);
}

void zentik_record_exit(const float* results, int return_code) {
  if (!recording) {
    return;
  }
  last_call.results_written = copy_of(results, last_call.hcs_count);
  last_call.return_code = return_code;
}

int zentik_call_count() {
  return call_count;
}

zentik_call zentik_last_call() {
  return last_call;
}

// Nothing in this file sets recording back to false, so copying stays on after the first reset.
void zentik_reset_recorder() {
  last_call = zentik_call{};
  call_count = 0;
  recording = true;
}
