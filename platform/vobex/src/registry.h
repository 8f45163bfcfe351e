// The process's open files: one image per file (canonical path and the file
// there, device and inode), shared by all its descriptors, and the
// descriptors themselves, numbered without reuse.
#ifndef VOBEX_SRC_REGISTRY_H_
#define VOBEX_SRC_REGISTRY_H_

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "model.h"

namespace vobex {

struct Descriptor {
  std::shared_ptr<Image> image;
  bool writable = false;
  size_t next_group = 0;  // for vobex_next_group
};

class Registry {
 public:
  // access: 'r', 'u' or 'c' ('c' behaves as 'u').
  int open(const char* data_path, const char* def_path, char access);
  int create(const char* path);
  // Fails with VOBEX_E_DESCRIPTOR for a null pointer or a descriptor not open,
  // with VOBEX_E_DROPPED for a descriptor of a dropped image.
  Descriptor& get(const int* fd);
  Descriptor& get_writable(const int* fd);
  // Writes the image first when the descriptor may write; on a failed write the
  // descriptor stays open. Released all the same when the write is complete
  // but not durable, and without a write when the image was dropped.
  void close(const int* fd);
  void flush(const int* fd);
  // Reads the file again in place of the image's unwritten changes; when it
  // cannot be read, the changes are dropped all the same (the image is
  // dropped until it is read again) and the call fails.
  void discard(const int* fd);

 private:
  Descriptor& find(const int* fd);
  void release(const int* fd);
  int add(std::shared_ptr<Image> image, bool writable);
  // The live image of the file now at path, or null. Looks at the file
  // system only while some image of the path is alive.
  std::shared_ptr<Image> live_image(const std::string& path);
  bool any_live_image(const std::string& path);
  void forget_expired(const std::string& path);

  std::unordered_map<int, Descriptor> descriptors_;
  // Per canonical path, the images alive: an image whose file was replaced
  // lives on for its descriptors beside the image of the new file.
  std::unordered_map<std::string, std::vector<std::weak_ptr<Image>>> images_;
  int next_ = 1;
};

Registry& registry();
// Held by every entry point for its whole call.
std::mutex& library_lock();

}  // namespace vobex

#endif  // VOBEX_SRC_REGISTRY_H_
