#include "file_access/vobex_file.h"

#include "vobex/vobex.h"

void vobex_file::discard_changes() {
  if (!open_) {
    return;
  }
  check(vobex_discard_changes(&descriptor_));
}
