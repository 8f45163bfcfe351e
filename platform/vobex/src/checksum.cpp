#include "checksum.h"

#include <new>

// On x86-64 the library picks the widest vector unit at run time; the result
// is the same on every machine.
#if defined(__x86_64__)
#include <immintrin.h>
#include <xxh_x86dispatch.h>
#else
#include <xxhash.h>
#endif

namespace vobex {
namespace {

#if defined(__x86_64__)
__attribute__((target("avx"))) void zero_upper_avx() {
  _mm256_zeroupper();
}

// The wide variants leave the upper vector halves dirty, and every later SSE
// copy (the small reads of the library and of its callers) pays a transition
// for it; vzeroupper ends that, but only exists where AVX does.
void clear_upper_state() {
  static const bool has_avx = __builtin_cpu_supports("avx");
  if (has_avx) {
    zero_upper_avx();
  }
}
#else
void clear_upper_state() {}
#endif

}  // namespace

void Checksum::Free::operator()(XXH3_state_s* state) const {
  XXH3_freeState(state);
}

Checksum::Checksum() : state_(XXH3_createState()) {
  if (!state_) {
    throw std::bad_alloc();
  }
  XXH3_64bits_reset(state_.get());
  clear_upper_state();
}

Checksum::~Checksum() = default;

void Checksum::update(const void* data, size_t size) {
  XXH3_64bits_update(state_.get(), data, size);
  clear_upper_state();
}

uint64_t Checksum::finish() const {
  const uint64_t sum = XXH3_64bits_digest(state_.get());
  clear_upper_state();
  return sum;
}

uint64_t checksum(const void* data, size_t size) {
  const uint64_t sum = XXH3_64bits(data, size);
  clear_upper_state();
  return sum;
}

}  // namespace vobex
