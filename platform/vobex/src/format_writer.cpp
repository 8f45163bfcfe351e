#include <cstring>

#include "checksum.h"
#include "column.h"
#include "error.h"
#include "format.h"
#include "temporaries.h"
#include "vobex/vobex.h"

namespace vobex {
namespace {

class Encoder {
 public:
  void u8(uint8_t v) { bytes_.push_back(static_cast<unsigned char>(v)); }
  void u32(uint32_t v) { raw(&v, sizeof v); }
  void u64(uint64_t v) { raw(&v, sizeof v); }
  void text(const std::string& s) {
    u8(static_cast<uint8_t>(s.size()));  // every text is at most 64 bytes
    raw(s.data(), s.size());
  }
  void dims(const std::vector<uint32_t>& dims) {
    u8(static_cast<uint8_t>(dims.size()));
    for (uint32_t d : dims) {
      u32(d);
    }
  }
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  void raw(const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
  }
  std::vector<unsigned char> bytes_;
};

// Where one column goes in the new file and where its bytes come from.
struct Placement {
  Column* column;
  std::span<const std::byte> memory;  // empty with from_disk: copy from the old file
  bool from_disk = false;
  uint64_t size = 0;
  uint64_t offset = 0;
  uint64_t checksum = 0;
  // A loaded column's leading and trailing bytes copied from the old file.
  uint64_t disk_before = 0;
  uint64_t disk_after = 0;
};

// Below this a piece is not worth a copy of its own.
constexpr uint64_t kMinDiskPiece = uint64_t{1} << 16;

// Splits a loaded column that still matches the old file around its changed
// bytes; the memory view must be the column's own data, laid out as stored.
void split_around_changes(Placement& p, const Column& c) {
  if (!c.matches_disk || !c.on_disk || c.disk_size != p.size || p.memory.data() != c.data.data()) {
    return;
  }
  uint64_t from = c.changed_from, to = c.changed_to;
  if (from >= to) {
    from = to = p.size;  // unchanged: all of it from the file
  }
  to = std::min(to, p.size);
  from = std::min(from, to);
  p.disk_before = from >= kMinDiskPiece ? from : 0;
  p.disk_after = p.size - to >= kMinDiskPiece ? p.size - to : 0;
  if (p.disk_before == p.size) {
    p.disk_after = 0;
  }
}

// Decides the source of every column, loading those whose layout in the old file
// no longer matches the group, and computes checksums of changed ones.
std::vector<Placement> place_columns(Image& image, std::vector<std::vector<std::byte>>& scratch) {
  std::vector<Placement> out;
  for (Group& group : image.groups) {
    const Cell& cell = image.cells[group.cell];
    for (size_t k = 0; k < group.columns.size(); ++k) {
      const Element& element = image.elements[cell.elements[k]];
      Column& c = group.columns[k];
      Placement p{&c, {}, false, column_bytes(group, element, group.written), 0, 0};
      if (!c.loaded && c.caps != group.written) {
        load_column(image, group, element, c);
      }
      if (!c.loaded) {
        p.from_disk = true;
        p.checksum = c.disk_checksum;
      } else {
        scratch.emplace_back();
        p.memory = stored_bytes(c, group, element, scratch.back());
        if (!c.checksum_current || c.checksum_extents != group.written) {
          c.checksum = checksum(p.memory.data(), p.memory.size());
          c.checksum_current = true;
          c.checksum_extents = group.written;
        }
        p.checksum = c.checksum;
        split_around_changes(p, c);
      }
      out.push_back(p);
    }
  }
  return out;
}

std::vector<unsigned char> directory(const Image& image, const std::vector<Placement>& placed) {
  Encoder e;
  e.u32(static_cast<uint32_t>(image.elements.size()));
  for (const Element& el : image.elements) {
    e.text(el.name);
    e.u8(static_cast<uint8_t>(el.type));
    e.u32(el.width);
    e.dims(el.dims);
    e.text(el.quantity);
    e.text(el.unit);
    e.text(el.description);
  }
  e.u32(static_cast<uint32_t>(image.cells.size()));
  for (const Cell& c : image.cells) {
    e.text(c.name);
    e.u8(static_cast<uint8_t>(c.elements.size()));
    for (uint32_t n : c.elements) {
      e.u32(n);
    }
  }
  e.u32(static_cast<uint32_t>(image.groups.size()));
  size_t next = 0;
  for (const Group& g : image.groups) {
    e.text(g.name);
    e.u32(g.cell);
    e.dims(g.dims);
    for (size_t d = 0; d < g.dims.size(); ++d) {
      e.u32(static_cast<uint32_t>(g.written[d]));
    }
    e.u32(static_cast<uint32_t>(g.attributes.size()));
    for (const Attribute& a : g.attributes) {
      e.text(a.name);
      e.u32(static_cast<uint32_t>(a.value));
    }
    for (size_t k = 0; k < g.columns.size(); ++k, ++next) {
      e.u64(placed[next].offset);
      e.u64(placed[next].size);
      e.u64(placed[next].checksum);
    }
  }
  return std::move(e.bytes());
}

// Header and directory as one buffer; column offsets are fixed first since
// the directory records them and its own size does not depend on them.
std::vector<unsigned char> head(const Image& image, std::vector<Placement>& placed,
                                uint64_t& file_size) {
  size_t directory_size = directory(image, placed).size();
  file_size = kHeaderSize + directory_size;
  for (Placement& p : placed) {
    if (p.size > 0) {
      p.offset = file_size;
      file_size += p.size;
    }
  }
  std::vector<unsigned char> dir = directory(image, placed);
  std::vector<unsigned char> h(kHeaderSize, 0);
  std::memcpy(h.data(), kMagic, sizeof kMagic);
  uint32_t version = kVersion, header_size = kHeaderSize;
  uint64_t dir_offset = kHeaderSize, dir_size = dir.size(),
           dir_sum = checksum(dir.data(), dir.size());
  std::memcpy(h.data() + 8, &version, 4);
  std::memcpy(h.data() + 12, &header_size, 4);
  std::memcpy(h.data() + 16, &file_size, 8);
  std::memcpy(h.data() + 24, &dir_offset, 8);
  std::memcpy(h.data() + 32, &dir_size, 8);
  std::memcpy(h.data() + 40, &dir_sum, 8);
  uint64_t head_sum = checksum(h.data(), 56);
  std::memcpy(h.data() + 56, &head_sum, 8);
  h.insert(h.end(), dir.begin(), dir.end());
  return h;
}

std::vector<Segment> segments(const Image& image, const std::vector<unsigned char>& start,
                              const std::vector<Placement>& placed) {
  std::vector<Segment> out;
  out.push_back({start.data(), start.size(), nullptr, 0});
  for (const Placement& p : placed) {
    if (p.size == 0) {
      continue;
    }
    if (p.from_disk) {
      out.push_back({nullptr, static_cast<size_t>(p.size), &image.backing, p.column->disk_offset});
      continue;
    }
    const uint64_t before = p.disk_before, middle = p.size - p.disk_before - p.disk_after;
    if (before > 0) {
      out.push_back({nullptr, static_cast<size_t>(before), &image.backing, p.column->disk_offset});
    }
    if (middle > 0) {
      out.push_back({p.memory.data() + before, static_cast<size_t>(middle), nullptr, 0});
    }
    if (p.disk_after > 0) {
      out.push_back({nullptr, static_cast<size_t>(p.disk_after), &image.backing,
                     p.column->disk_offset + before + middle});
    }
  }
  return out;
}

// Checked last before the rename, so that only a replacement within the
// rename's own moment can slip through.
void check_still_source(const Image& image) {
  FileKey now;
  // A file removed since is written anew: nothing is lost by that.
  if (image.source && path_key(image.path, now) && now != *image.source) {
    fail(VOBEX_E_REPLACED, "file '" + image.path +
                               "' was replaced on disk since it was read: the changes are kept "
                               "in memory and the new file is left as it is");
  }
}

}  // namespace

void write_image(Image& image) {
  std::vector<std::vector<std::byte>> scratch;
  scratch.reserve(1024);
  std::vector<Placement> placed = place_columns(image, scratch);
  uint64_t file_size = 0;
  std::vector<unsigned char> start = head(image, placed, file_size);
  std::vector<Segment> parts = segments(image, start, placed);

  // Refused before anything of the directory changes.
  check_writable(image.path);
  // Writes killed before their rename left their temporaries here, and so
  // did failed writes that could not remove theirs.
  if (remove_abandoned_temporaries(image.path)) {
    image.stray_temporary = false;
  }
  std::string temporary;
  Fd fd = create_temporary_beside(image.path, temporary);
  FileKey written{};
  try {
    copy_mode(fd, image.path);
    write_segments(fd, temporary, parts.data(), parts.size());
    sync_file(fd, temporary);
    written = file_key(fd, temporary);
    check_still_source(image);
    rename_file(temporary, image.path);
  } catch (...) {
    if (!remove_file(temporary)) {
      image.stray_temporary = true;
    }
    throw;
  }
  image.source = written;
  // The rename is done: from here the new file is the file, whatever follows.
  for (const Placement& p : placed) {
    Column& c = *p.column;
    c.on_disk = p.size > 0;
    c.disk_offset = p.offset;
    c.disk_size = p.size;
    c.disk_checksum = p.checksum;
    // Written from its own data: data and file agree again.
    c.matches_disk = c.on_disk && !p.from_disk && p.memory.data() == c.data.data();
    c.changed_from = c.changed_to = 0;
  }
  image.backing = std::move(fd);
  image.dirty = false;
  try {
    sync_directory_of(image.path);
  } catch (const Error& error) {
    // Not a failed write: the file is the new one and the image says so.
    fail(VOBEX_E_NOT_DURABLE, "file '" + image.path + "' is written, but " + error.what() +
                                  ": the new file may not survive a power loss");
  }
}

}  // namespace vobex
