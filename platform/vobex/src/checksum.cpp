#include "checksum.h"

#include <bit>
#include <cstring>

namespace vobex {
namespace {

static_assert(std::endian::native == std::endian::little, "the file format is little-endian");

uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

// Lane 2i + k takes word 8n + 2i + k of block n. The sums stay in registers
// for the whole piece: kept in the object they would go through memory.
void Checksum::update(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  length_ += size;
  Pair a0 = a_[0], a1 = a_[1], a2 = a_[2], a3 = a_[3];
  Pair b0 = b_[0], b1 = b_[1], b2 = b_[2], b3 = b_[3];
  auto block = [&](const unsigned char* q) {
    Pair w[4];
    std::memcpy(w, q, sizeof w);
    a0 += w[0];
    a1 += w[1];
    a2 += w[2];
    a3 += w[3];
    b0 += a0;
    b1 += a1;
    b2 += a2;
    b3 += a3;
  };
  size_t full = size - size % kBlock;
  for (size_t at = 0; at < full; at += kBlock) {
    block(p + at);
  }
  if (full != size) {
    // The tail counts as one block padded with zero bytes.
    unsigned char tail[kBlock] = {};
    std::memcpy(tail, p + full, size - full);
    block(tail);
  }
  a_[0] = a0, a_[1] = a1, a_[2] = a2, a_[3] = a3;
  b_[0] = b0, b_[1] = b1, b_[2] = b2, b_[3] = b3;
}

uint64_t Checksum::finish() const {
  uint64_t h = mix(length_ ^ 0x564f424558ULL);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 2; ++k) {
      h = mix(h ^ a_[i][k]);
      h = mix(h ^ b_[i][k]);
    }
  }
  return h;
}

uint64_t checksum(const void* data, size_t size) {
  Checksum sum;
  sum.update(data, size);
  return sum.finish();
}

}  // namespace vobex
