#ifndef ZENTIK_ZENTIK_TEST_HOOK_H_
#define ZENTIK_ZENTIK_TEST_HOOK_H_

#include <cstddef>
#include <string>
#include <vector>

// What the last calc_hcs_c call was given, copied at entry (for tests of the
// calling side). Arrays are copied over the counts the call itself gave;
// columns over their row counts. A null argument leaves its entry empty.
struct zentik_call {
  char mode = '\0';
  std::string class_key;  // key_length bytes as passed
  int spec_count = 0;
  std::vector<float> specs;
  std::vector<const float*> columns_a;
  std::vector<const float*> columns_b;
  std::vector<std::vector<float>> column_a_values;
  std::vector<std::vector<float>> column_b_values;
  std::vector<int> row_counts;
  int constant = 0;
  std::vector<float> case_values;  // the nine values read
  int hcs_count = 0;
  std::vector<float> results_on_entry;
  std::vector<float> results_written;  // the results buffer after the call
  std::size_t mode_length = 0;
  std::size_t key_length = 0;
  int return_code = 0;
};

// Number of calls since the library was loaded or the recorder was reset.
__attribute__((visibility("default"))) int zentik_call_count();
// The last call since the recorder was first reset; a default record when
// there was none.
__attribute__((visibility("default"))) zentik_call zentik_last_call();
// Forgets the calls so far and records those that follow.
__attribute__((visibility("default"))) void zentik_reset_recorder();

#endif  // ZENTIK_ZENTIK_TEST_HOOK_H_
