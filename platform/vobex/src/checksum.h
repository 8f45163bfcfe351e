// The 64-bit checksum of the file header, the directory and every column.
#ifndef VOBEX_SRC_CHECKSUM_H_
#define VOBEX_SRC_CHECKSUM_H_

#include <cstddef>
#include <cstdint>

namespace vobex {

// XXH3-64 with seed 0 (libxxhash): one pass at memory speed. The algorithm is
// part of the file format (docs/vobex-format.md): frozen.
uint64_t checksum(const void* data, size_t size);

// The same sum from the AVX2 build of the hash; only for x86-64 CPUs with AVX2.
uint64_t checksum_avx2(const void* data, size_t size);

}  // namespace vobex

#endif  // VOBEX_SRC_CHECKSUM_H_
