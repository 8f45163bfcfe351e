// The 64-bit checksum of the file header, the directory and every column.
#ifndef VOBEX_SRC_CHECKSUM_H_
#define VOBEX_SRC_CHECKSUM_H_

#include <cstddef>
#include <cstdint>

namespace vobex {

// Eight lanes of running sums (a += word, b += a) over little-endian 64-bit
// words, folded at the end: one pass at memory speed, and any single changed
// bit changes the result. The algorithm is part of the file format
// (docs/vobex-format.md): frozen.
class Checksum {
 public:
  // Bytes may arrive in pieces; every piece but the last must be a multiple of
  // kBlock bytes long.
  static constexpr size_t kBlock = 64;
  void update(const void* data, size_t size);
  uint64_t finish() const;

 private:
  using Pair = uint64_t __attribute__((vector_size(16)));
  Pair a_[4] = {};
  Pair b_[4] = {};
  uint64_t length_ = 0;
};

uint64_t checksum(const void* data, size_t size);

}  // namespace vobex

#endif  // VOBEX_SRC_CHECKSUM_H_
