#ifndef TARNO_ENGINE_TRN_JOURNAL_H_
#define TARNO_ENGINE_TRN_JOURNAL_H_

#include <string>

// The test hooks as the entry points see them.
namespace trn_journal {

bool enabled();
void record(const char* entry, std::string arguments, int result);
// The code of a failure asked for this entry (consumed), or 0.
int take_failure(const char* entry);

}  // namespace trn_journal

#endif  // TARNO_ENGINE_TRN_JOURNAL_H_
