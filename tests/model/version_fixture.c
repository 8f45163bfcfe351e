/* Engine library stand-ins of known versions for the version record tests:
   the build compiles this file once per fixture with its own definitions. */
#include "tarno_engine/trn_version.h"

#ifndef FIXTURE_SIGNATURE
#define FIXTURE_SIGNATURE TRN_VERSION_SIGNATURE
#endif
#ifndef FIXTURE_RESULT
#define FIXTURE_RESULT 0
#endif
#ifndef FIXTURE_FILE_MS
#define FIXTURE_FILE_MS 0u
#define FIXTURE_FILE_LS 0u
#define FIXTURE_PRODUCT_MS 0u
#endif

#ifdef FIXTURE_NO_QUERY
__attribute__((visibility("default"))) int fixture_without_version_query(void) {
  return 0;
}
#else
__attribute__((visibility("default"))) int TRN_GET_VERSION(struct trn_version_info* info) {
  if (FIXTURE_RESULT != 0) {
    return FIXTURE_RESULT;
  }
  info->signature = FIXTURE_SIGNATURE;
  info->file_version_ms = FIXTURE_FILE_MS;
  info->file_version_ls = FIXTURE_FILE_LS;
  info->product_version_ms = FIXTURE_PRODUCT_MS;
  info->product_version_ls = 0u;
  return 0;
}
#endif
