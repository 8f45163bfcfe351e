// Dropping the unwritten changes of an image: a caller whose series of writes
// failed part-way returns the image to the file on disk, so that nothing of
// the series reaches the file when the descriptor is flushed or closed, even
// when the file cannot be read again.
#include "api_support.h"

using namespace vobex;

VOBEX_EXPORT int vobex_discard_changes(const int* fd) {
  return guarded([&] { registry().discard(fd); }, false);
}
