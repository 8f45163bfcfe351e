/*
 * Holds one process-wide set of test hooks: a switch for call journaling, the journaled calls, and
 * one queued failure code per entry name. Entry points check enabled() before record() and use
 * take_failure(), while the exported trn_test_ functions let a test switch the journal, read or
 * clear it, and queue or clear failures.
 */
#include "trn_journal.h"

#include <unordered_map>
#include <vector>

#include "tarno_engine/trn_test_hook.h"

#define TRN_EXPORT __attribute__((visibility("default")))

namespace {

struct hooks {
  bool journal_on = false;
  std::vector<trn_call> calls;
  std::unordered_map<std::string, int> failures;
};

hooks& the_hooks() {
  static hooks instance;
  return instance;
}

}  // namespace

namespace trn_journal {

bool enabled() {
  return the_hooks().journal_on;
}

void record(const char* entry, std::string arguments, int result) {
  the_hooks().calls.push_back({entry, std::move(arguments), result});
}

int take_failure(const char* entry) {
  auto& failures = the_hooks().failures;
  // A quick exit for the usual case where no failure is queued.
  if (failures.empty()) {
    return 0;
  }
  const auto found = failures.find(entry);
  if (found == failures.end()) {
    return 0;
  }
  const int code = found->second;
  // Erasing makes the failure fire only once; the next call for the same entry sees 0.
  failures.erase(found);
  return code;
}

}  // namespace trn_journal

TRN_EXPORT void trn_test_journal_enable(bool on) {
  the_hooks().journal_on = on;
}

TRN_EXPORT std::vector<trn_call> trn_test_journal() {
  return the_hooks().calls;
}

TRN_EXPORT void trn_test_clear_journal() {
  the_hooks().calls.clear();
}

TRN_EXPORT void trn_test_fail_once(const std::string& entry, int code) {
  // A code of 0 is stored as 1 because take_failure returns 0 to mean none queued; queuing the
  // same entry again replaces its code.
  the_hooks().failures[entry] = code == 0 ? 1 : code;
}

TRN_EXPORT void trn_test_clear_failures() {
  the_hooks().failures.clear();
}
