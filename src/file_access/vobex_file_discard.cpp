#include "file_access/vobex_file.h"

#include "vobex/vobex.h"

void vobex_file::flush_all() {
  if (!open_) {
    return;
  }
  // The library writes the whole image on either flush; a second call could
  // fail after the first had already written the file.
  check(vobex_flush_data(&descriptor_));
}

void vobex_file::discard_changes() {
  if (!open_) {
    return;
  }
  check(vobex_discard_changes(&descriptor_));
}
