/*
 * Fills a caller's version structure with the file and product version words the build supplies,
 * refusing a null pointer or a structure smaller than this build's.
 */
#include "tarno_engine/trn_version.h"

// The version words are given by the build (CMakeLists.txt); a build without
// them reports 0.0.0.0.
#ifndef TRN_FILE_VERSION_MS
#define TRN_FILE_VERSION_MS 0u
#endif
#ifndef TRN_FILE_VERSION_LS
#define TRN_FILE_VERSION_LS 0u
#endif
#ifndef TRN_PRODUCT_VERSION_MS
// Without product words of its own, the product version repeats the file version.
#define TRN_PRODUCT_VERSION_MS TRN_FILE_VERSION_MS
#endif
#ifndef TRN_PRODUCT_VERSION_LS
#define TRN_PRODUCT_VERSION_LS TRN_FILE_VERSION_LS
#endif

__attribute__((visibility("default"))) int TRN_GET_VERSION(struct trn_version_info* info) {
  // Returns 1 and writes nothing, so a structure smaller than this one is never written past its
  // end.
  if (info == 0 || info->struct_size < sizeof(struct trn_version_info)) {
    return 1;
  }
  info->signature = TRN_VERSION_SIGNATURE;
  // A larger caller structure has its size rewritten to the size actually filled.
  info->struct_size = sizeof(struct trn_version_info);
  info->file_version_ms = TRN_FILE_VERSION_MS;
  info->file_version_ls = TRN_FILE_VERSION_LS;
  info->product_version_ms = TRN_PRODUCT_VERSION_MS;
  info->product_version_ls = TRN_PRODUCT_VERSION_LS;
  return 0;
}
