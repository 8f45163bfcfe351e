// Dropping the unwritten changes of an image: a caller whose series of writes
// failed part-way returns the image to the file on disk, so that nothing of
// the series reaches the file when the descriptor is flushed or closed.
#include "api_support.h"
#include "format.h"

using namespace vobex;

VOBEX_EXPORT int vobex_discard_changes(const int* fd) {
  return guarded(
      [&] {
        Descriptor& d = registry().get(fd);
        if (!d.writable || !d.image->dirty) {
          return;
        }
        // Read whole before anything is replaced: a failed read keeps the image.
        std::unique_ptr<Image> fresh = read_image(d.image->path);
        *d.image = std::move(*fresh);
      },
      false);
}
