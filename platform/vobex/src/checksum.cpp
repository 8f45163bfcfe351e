#include "checksum.h"

#include <new>

// On x86-64 the library picks the widest vector unit at run time; the result
// is the same on every machine.
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#else
#include <xxhash.h>
#endif

namespace vobex {

void Checksum::Free::operator()(XXH3_state_s* state) const {
  XXH3_freeState(state);
}

Checksum::Checksum() : state_(XXH3_createState()) {
  if (!state_) {
    throw std::bad_alloc();
  }
  XXH3_64bits_reset(state_.get());
}

Checksum::~Checksum() = default;

void Checksum::update(const void* data, size_t size) {
  XXH3_64bits_update(state_.get(), data, size);
}

uint64_t Checksum::finish() const {
  return XXH3_64bits_digest(state_.get());
}

uint64_t checksum(const void* data, size_t size) {
  return XXH3_64bits(data, size);
}

}  // namespace vobex
