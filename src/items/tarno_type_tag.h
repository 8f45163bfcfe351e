#ifndef TARNO_ITEMS_TARNO_TYPE_TAG_H_
#define TARNO_ITEMS_TARNO_TYPE_TAG_H_

#include <cstdint>
#include <string_view>

// Type tag of a class: the 64-bit FNV-1a hash of the bytes of its identity
// text, in order. Tags are handed to scripts (trn_get_hash), so the constants
// and the byte order must never change.
constexpr std::uint64_t tarno_type_tag(std::string_view identity) noexcept {
  constexpr std::uint64_t offset_basis = 14695981039346656037ULL;
  constexpr std::uint64_t prime = 1099511628211ULL;
  std::uint64_t hash = offset_basis;
  for (char c : identity) {
    hash ^= static_cast<std::uint64_t>(static_cast<unsigned char>(c));
    hash *= prime;
  }
  return hash;
}

#endif  // TARNO_ITEMS_TARNO_TYPE_TAG_H_
