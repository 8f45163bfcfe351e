#include "checksum.h"

#include <cstdint>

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

// Inputs up to this size are hashed without vectors.
constexpr size_t kShortInput = 240;

// 64-byte loads from an address off a cache line each split two lines: bytes
// just read from the file into such a buffer (a fresh large malloc block lies
// 16 bytes past a page) hash at two thirds of the speed with AVX-512 that
// AVX2's 32-byte loads keep.
bool prefer_avx2(const void* data, size_t size) {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 && size > kShortInput && reinterpret_cast<uintptr_t>(data) % 64 != 0;
}

uint64_t hash(const void* data, size_t size) {
  return prefer_avx2(data, size) ? checksum_avx2(data, size) : XXH3_64bits(data, size);
}
#else
void clear_upper_state() {}

uint64_t hash(const void* data, size_t size) {
  return XXH3_64bits(data, size);
}
#endif

}  // namespace

uint64_t checksum(const void* data, size_t size) {
  const uint64_t sum = hash(data, size);
  clear_upper_state();
  return sum;
}

}  // namespace vobex
