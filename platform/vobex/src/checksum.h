// The 64-bit checksum of the file header, the directory and every column.
#ifndef VOBEX_SRC_CHECKSUM_H_
#define VOBEX_SRC_CHECKSUM_H_

#include <cstddef>
#include <cstdint>
#include <memory>

struct XXH3_state_s;

namespace vobex {

// XXH3-64 with seed 0 (libxxhash): one pass at memory speed. The algorithm is
// part of the file format (docs/vobex-format.md): frozen.
class Checksum {
 public:
  // Throws std::bad_alloc when the hash state cannot be had.
  Checksum();
  ~Checksum();
  Checksum(const Checksum&) = delete;
  Checksum& operator=(const Checksum&) = delete;

  // Bytes may arrive in pieces of any length.
  void update(const void* data, size_t size);
  uint64_t finish() const;

 private:
  struct Free {
    void operator()(XXH3_state_s* state) const;
  };
  std::unique_ptr<XXH3_state_s, Free> state_;
};

uint64_t checksum(const void* data, size_t size);

}  // namespace vobex

#endif  // VOBEX_SRC_CHECKSUM_H_
