#ifndef TARNO_ENGINE_TRN_VERSION_H_
#define TARNO_ENGINE_TRN_VERSION_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Marks a version block filled by the engine library ("TRNV"). Frozen: callers
// in other builds compare it.
#define TRN_VERSION_SIGNATURE 0x54524E56u

// The engine library's version, as two versions of two 32-bit words each: the
// most significant word holds major (high 16 bits) and minor (low 16 bits),
// the least significant word build (high) and revision (low).
struct trn_version_info {
  uint32_t signature;
  // Set by the caller to the size of the block it passes.
  uint32_t struct_size;
  uint32_t file_version_ms;
  uint32_t file_version_ls;
  uint32_t product_version_ms;
  uint32_t product_version_ls;
};

// Fills *info and returns 0. Returns 1 and leaves *info as it was when info is
// null or info->struct_size is smaller than the block.
int TRN_GET_VERSION(struct trn_version_info* info);

#ifdef __cplusplus
}
#endif

#endif  // TARNO_ENGINE_TRN_VERSION_H_
