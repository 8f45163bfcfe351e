// The on-disk layout (docs/vobex-format.md): a 64-byte header, the directory
// right after it, then the columns back to back, no gaps: every byte of a file
// is covered by a checksum. Everything here is written to files: frozen.
#ifndef VOBEX_SRC_FORMAT_H_
#define VOBEX_SRC_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "model.h"

namespace vobex {

inline constexpr char kMagic[8] = {'V', 'O', 'B', 'E', 'X', '\r', '\n', '\x1a'};
inline constexpr uint32_t kVersion = 2;  // 2: XXH3-64 checksums
inline constexpr uint32_t kHeaderSize = 64;

// Reads and checks the header and directory of the file at path; columns stay
// in the file until used. A file that is not ours, truncated or corrupt fails
// with VOBEX_E_BAD_FILE.
std::unique_ptr<Image> read_image(const std::string& path);

// Brings a column of the file into memory, checking its checksum.
void load_column(Image& image, const Group& group, const Element& element, Column& column);

// Reads an unloaded column straight into out (disk_size bytes), checking its
// checksum on the way unless this process checked it in the same state of the
// same file before; the column stays unloaded.
void read_column_into(Image& image, const Group& group, const Element& element,
                      const Column& column, std::byte* out);

// Replaces the file on disk with the image (temporary file, fsync, rename, fsync
// of the directory) and makes the new file the image's backing. On failure the
// previous file and the image stay as they were, except when only the sync of
// the directory failed (VOBEX_E_NOT_DURABLE): the write is then complete.
void write_image(Image& image);

}  // namespace vobex

#endif  // VOBEX_SRC_FORMAT_H_
