// The checksum picks a build of the hash by the buffer's place and size; every
// pick must give the sum the library's own entry point gives.
#include "checksum.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <vector>

namespace vobex {
namespace {

std::vector<unsigned char> pattern(size_t size) {
  std::vector<unsigned char> bytes(size);
  uint32_t x = 12345;
  for (unsigned char& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(x >> 24);
  }
  return bytes;
}

TEST(VobexChecksumTest, EveryBuildAndPlaceGivesTheLibrarySum) {
  // Around the hash's own size steps (16, 128, 240 bytes, 1 KiB blocks) and a
  // column-sized input, at every distance past a cache line for short ones.
  const size_t sizes[] = {0, 1, 16, 17, 56, 128, 129, 240, 241, 1024, 1025, 4103, (1 << 20) + 13};
  std::vector<unsigned char> bytes = pattern((1 << 20) + 256);
  auto* line = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(bytes.data()) + 63) &
                                                ~uintptr_t{63});
#if defined(__x86_64__)
  const bool avx2 = __builtin_cpu_supports("avx2");
#else
  const bool avx2 = false;
#endif
  for (size_t size : sizes) {
    for (size_t offset = 0; offset<64; offset += size> 4096 ? 16 : 1) {
      const unsigned char* p = line + offset;
      const uint64_t expected = XXH3_64bits(p, size);
      EXPECT_EQ(checksum(p, size), expected) << size << " bytes at +" << offset;
      if (avx2) {
        EXPECT_EQ(checksum_avx2(p, size), expected) << size << " bytes at +" << offset;
      }
    }
  }
}

}  // namespace
}  // namespace vobex
