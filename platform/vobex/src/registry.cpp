/*
 * Keeps the process's descriptors and, per canonical path, weak pointers to the images that the
 * descriptors share. open and create make or reuse an image and add a descriptor numbered from a
 * counter. flush, close and discard write or reread the shared image in place, so every descriptor
 * of it sees the result. When rereading fails, the image is dropped: it is emptied but can still
 * be found by path and file, and get refuses it until open or discard reads it again.
 */
#include "registry.h"

#include <climits>
#include <cstring>

#include "error.h"
#include "file_io.h"
#include "format.h"
#include "temporaries.h"
#include "vobex/vobex.h"

namespace vobex {

namespace {

// Keeps only what finds the image again: its path and its file.
void drop(Image& image) {
  // The Image object is replaced in place, not the pointer, so every descriptor sharing it sees it
  // emptied; keeping source lets live_image still match the file, so that open reads it again.
  Image dropped;
  dropped.path = image.path;
  dropped.source = image.source;
  dropped.stray_temporary = image.stray_temporary;
  dropped.dropped = true;
  image = std::move(dropped);
}

void remove_stray_temporary(Image& image) {
  // The flag clears only when every abandoned temporary could be removed, so a later call tries
  // again.
  if (image.stray_temporary && remove_abandoned_temporaries(image.path)) {
    image.stray_temporary = false;
  }
}

// The file read whole before anything is replaced; a failed read drops the
// changes anyway, so that none of them can reach the file later.
void read_again(Image& image) {
  std::unique_ptr<Image> fresh;
  try {
    fresh = read_image(image.path);
  } catch (const Error& error) {
    const std::string path = image.path;
    drop(image);
    fail(error.code(), std::string(error.what()) + ": the unwritten changes of file '" + path +
                           "' are dropped, it must be read again before use");
  } catch (...) {
    drop(image);
    throw;
  }
  // The new image knows nothing of an earlier write's leftover temporary, so the flag is carried
  // over before the image is replaced in place.
  fresh->stray_temporary = image.stray_temporary;
  image = std::move(*fresh);
  remove_stray_temporary(image);
}

}  // namespace

Registry& registry() {
  static Registry r;
  return r;
}

std::mutex& library_lock() {
  static std::mutex m;
  return m;
}

int Registry::add(std::shared_ptr<Image> image, bool writable) {
  // Checked before the increment, so next_ never overflows and no number is reused.
  if (next_ == INT_MAX) {
    fail(VOBEX_E_INTERNAL, "no descriptors left in this process");
  }
  int fd = next_++;
  std::vector<std::weak_ptr<Image>>& alive = images_[image->path];
  // An image that open reuses is already listed; only a new one is added.
  bool known = false;
  for (const std::weak_ptr<Image>& weak : alive) {
    known = known || weak.lock() == image;
  }
  if (!known) {
    alive.push_back(image);
  }
  descriptors_.emplace(fd, Descriptor{std::move(image), writable, 0});
  return fd;
}

std::shared_ptr<Image> Registry::live_image(const std::string& path) {
  auto it = images_.find(path);
  if (it == images_.end()) {
    return nullptr;
  }
  FileKey now;
  if (!path_key(path, now)) {
    return nullptr;
  }
  for (const std::weak_ptr<Image>& weak : it->second) {
    std::shared_ptr<Image> image = weak.lock();
    // Only the image read from, or last written to, the file now at path matches; an image of a
    // replaced file does not.
    if (image && image->source == now) {
      return image;
    }
  }
  return nullptr;
}

// Unlike live_image, ignores which file is now at path: any image still alive blocks create.
bool Registry::any_live_image(const std::string& path) {
  auto it = images_.find(path);
  if (it == images_.end()) {
    return false;
  }
  for (const std::weak_ptr<Image>& weak : it->second) {
    if (!weak.expired()) {
      return true;
    }
  }
  return false;
}

void Registry::forget_expired(const std::string& path) {
  auto it = images_.find(path);
  if (it == images_.end()) {
    return;
  }
  std::erase_if(it->second, [](const std::weak_ptr<Image>& weak) { return weak.expired(); });
  if (it->second.empty()) {
    images_.erase(it);
  }
}

int Registry::open(const char* data_path, const char* def_path, char access) {
  if (data_path == nullptr) {
    fail(VOBEX_E_ARGUMENT, "the data file path is a null pointer");
  }
  if (access != 'r' && access != 'u' && access != 'c') {
    fail(VOBEX_E_ARGUMENT, std::string("access '") + access + "' is not 'r', 'u' or 'c'");
  }
  std::string path = canonical_path(data_path);
  // Callers pass the same path twice: that needs no second resolution.
  bool same = def_path == nullptr || *def_path == '\0' || std::strcmp(def_path, data_path) == 0;
  if (!same && canonical_path(def_path) != path) {
    fail(VOBEX_E_ARGUMENT, std::string("definition file '") + def_path +
                               "' is not the data file '" + data_path + "'");
  }
  // A file replaced since an image of it was read (renamed over, or removed
  // and copied) is another file: it gets an image of its own.
  std::shared_ptr<Image> image = live_image(path);
  if (!image) {
    image = read_image(path);
  } else if (image->dropped) {
    read_again(*image);
  }
  return add(std::move(image), access != 'r');
}

int Registry::create(const char* path) {
  if (path == nullptr) {
    fail(VOBEX_E_ARGUMENT, "the file path is a null pointer");
  }
  std::string canonical = canonical_new_path(path);
  if (any_live_image(canonical)) {
    fail(VOBEX_E_ARGUMENT, "file '" + canonical + "' is open in this process");
  }
  auto image = std::make_shared<Image>();
  image->path = canonical;
  image->dirty = true;
  // Written at once so that the file exists; if the write fails, no descriptor is added.
  write_image(*image);
  return add(std::move(image), true);
}

// Unlike get, accepts a descriptor of a dropped image, so close and discard still work for it.
Descriptor& Registry::find(const int* fd) {
  if (fd == nullptr) {
    fail(VOBEX_E_DESCRIPTOR, "the descriptor is a null pointer");
  }
  auto it = descriptors_.find(*fd);
  if (it == descriptors_.end()) {
    fail(VOBEX_E_DESCRIPTOR, "descriptor " + std::to_string(*fd) + " is not open");
  }
  return it->second;
}

Descriptor& Registry::get(const int* fd) {
  Descriptor& d = find(fd);
  if (d.image->dropped) {
    fail(VOBEX_E_DROPPED, "the unwritten changes of file '" + d.image->path +
                              "' were dropped when it could not be read again: it must be read "
                              "again before use");
  }
  return d;
}

Descriptor& Registry::get_writable(const int* fd) {
  Descriptor& d = get(fd);
  if (!d.writable) {
    fail(VOBEX_E_READ_ONLY, "file '" + d.image->path + "' is opened read-only (descriptor " +
                                std::to_string(*fd) + ")");
  }
  return d;
}

void Registry::flush(const int* fd) {
  Descriptor& d = get(fd);
  if (d.writable && d.image->dirty) {
    write_image(*d.image);
  }
}

void Registry::close(const int* fd) {
  Descriptor& d = find(fd);
  if (d.writable && d.image->dirty && !d.image->dropped) {
    try {
      write_image(*d.image);
    } catch (const Error& error) {
      // Written whole: only its durability is in doubt.
      if (error.code() == VOBEX_E_NOT_DURABLE) {
        release(fd);
      }
      // Any other failure leaves the descriptor open with the changes kept, for another close,
      // flush or discard.
      throw;
    }
  }
  release(fd);
}

void Registry::release(const int* fd) {
  auto it = descriptors_.find(*fd);
  Descriptor& d = it->second;
  if (d.writable) {
    remove_stray_temporary(*d.image);
  }
  // Copied first: erasing the descriptor may destroy the image that holds the path.
  std::string path = d.image->path;
  descriptors_.erase(it);
  forget_expired(path);
}

void Registry::discard(const int* fd) {
  Descriptor& d = find(fd);
  // A dropped image is read again for any descriptor: that writes nothing.
  if (d.image->dropped || (d.writable && d.image->dirty)) {
    read_again(*d.image);
  }
}

}  // namespace vobex
