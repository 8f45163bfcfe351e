#ifndef TARNO_ENGINE_TRN_TEST_HOOK_H_
#define TARNO_ENGINE_TRN_TEST_HOOK_H_

#include <string>
#include <vector>

// Test-only exports of the engine library; the scripting library never calls
// them. Process-wide and not guarded, like the engine itself.

// One call of an entry: its name ("TRN_LOAD_DATA"), its arguments as text
// joined by ", " (texts as passed, numbers in shortest form) and its result.
struct trn_call {
  std::string entry;
  std::string arguments;
  int result = 0;
};

// The journal records calls only while enabled (off at load).
void trn_test_journal_enable(bool on);
std::vector<trn_call> trn_test_journal();
void trn_test_clear_journal();
// The next call of that entry returns code (non-zero) and changes nothing.
void trn_test_fail_once(const std::string& entry, int code);
// Forgets a pending failure.
void trn_test_clear_failures();
// The engine's state by name ("idle", "main init", "loaded", "steady data",
// "steady init", "steady done", "steady final", "unsteady", "unsteady final").
std::string trn_test_state();

#endif  // TARNO_ENGINE_TRN_TEST_HOOK_H_
