// XXH3-64 built for AVX2 alone (the caller checks that the CPU has it).
#include "checksum.h"

#if defined(__x86_64__)
// Everything the hash header includes comes first, outside the AVX2 region, so
// that no inline function shared with other files is compiled for AVX2.
#include <assert.h>
#include <immintrin.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_AVX2
#include <xxhash.h>

namespace vobex {
uint64_t checksum_avx2(const void* data, size_t size) {
  return XXH3_64bits(data, size);
}
}  // namespace vobex

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
