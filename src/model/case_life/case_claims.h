#ifndef TARNO_MODEL_CASE_LIFE_CASE_CLAIMS_H_
#define TARNO_MODEL_CASE_LIFE_CASE_CLAIMS_H_

#include <string>

// The cases that the live models of this process hold. Two models on one case
// would share the file library's image of it while each hands out keys from
// its own counter, so that the second save reuses the first one's keys: a case
// is held by one model at a time, from its open until its close.
namespace case_claims {

// The case path in canonical form (links and dots resolved; the file itself
// need not exist), so that two spellings of one case name one claim.
std::string canonical_case(const std::string& case_path);

// runtime_error "Case is open in another TarnoModel object: <case path>" when
// another owner holds the case; nothing changes then.
void check_free(const std::string& case_path, const void* owner);
// check_free, then the case is held by owner (an owner holds one case).
void claim(const std::string& case_path, const void* owner);
// Whatever owner holds is free again.
void release(const void* owner) noexcept;

}  // namespace case_claims

#endif  // TARNO_MODEL_CASE_LIFE_CASE_CLAIMS_H_
