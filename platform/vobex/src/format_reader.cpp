/*
 * Parses a vobex file into an Image. read_image opens the file, reads the 64-byte header and
 * usually the whole directory in one read, and checks both checksums. It then walks the directory
 * through a bounded Cursor in a fixed order: elements, then cells, then groups, each group with
 * its extents, attributes and column records. Cells name elements by number and groups name cells,
 * so each part is read after the ones it refers to. Definitions go through the same define_*
 * functions that build new images, and their errors become corruption errors naming the path.
 * Column bytes stay in the file until load_column or read_column_into fetches them, checking the
 * column's sum unless VerifiedColumns already holds the same key.
 */
#include <cstring>
#include <string_view>

#include "checksum.h"
#include "column.h"
#include "error.h"
#include "format.h"
#include "verified_columns.h"
#include "vobex/vobex.h"

namespace vobex {
namespace {

// Every failure found in the directory ends here with VOBEX_E_BAD_FILE; it never returns, so
// callers need no value after it.
[[noreturn]] void corrupt(const std::string& path, const std::string& why) {
  fail(VOBEX_E_BAD_FILE, "file '" + path + "' is corrupt: " + why);
}

// Plain equality in normal builds; a VOBEX_FUZZING build lets every comparison pass.
bool checksum_matches(uint64_t expected, uint64_t actual) {
#ifdef VOBEX_FUZZING
  // The fuzzer cannot forge checksums; let it reach the checks behind them.
  (void)expected;
  (void)actual;
  return true;
#else
  return expected == actual;
#endif
}

// memcpy reads unaligned bytes in the host's byte order, the same way format_writer.cpp stores
// them.
uint64_t load_u64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t load_u32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bounded reading of the directory: every read checks the bytes left first.
class Cursor {
 public:
  // path_ is kept by reference, so the string passed in must outlive the cursor.
  Cursor(const std::string& path, const unsigned char* data, size_t size)
      : path_(path), p_(data), end_(data + size) {}

  size_t left() const { return static_cast<size_t>(end_ - p_); }
  uint8_t u8() { return *take(1); }
  uint32_t u32() { return load_u32(take(4)); }
  uint64_t u64() { return load_u64(take(8)); }

  // One length byte, then that many bytes. The limit is checked before take, so a quantity whose
  // length byte is 70 against a limit of 64 fails as "quantity of 70 characters" without reading
  // its bytes.
  std::string text(size_t longest, const char* what) {
    size_t length = u8();
    if (length > longest) {
      corrupt(path_, std::string(what) + " of " + std::to_string(length) + " characters");
    }
    const unsigned char* p = take(length);
    return std::string(reinterpret_cast<const char*>(p), length);
  }

  // Also rejects empty names and embedded NULs, the same rules check_name applies to new
  // definitions.
  std::string name(const char* what) {
    std::string n = text(kNameLength, what);
    if (n.empty() || n.find('\0') != std::string::npos) {
      corrupt(path_, std::string("bad ") + what + " name " + quoted(n));
    }
    return n;
  }

  // A count of records of at least record_bytes each: larger than the bytes
  // left means a damaged count, caught before anything is allocated.
  uint32_t count(size_t record_bytes, const char* what) {
    // Dividing the bytes left avoids an overflowing product: 10 records of 11 bytes with 100 bytes
    // left gives 100 / 11 = 9, below 10, so the count fails.
    uint32_t n = u32();
    if (n > left() / record_bytes) {
      corrupt(path_,
              std::string("count of ") + what + " " + std::to_string(n) + " exceeds the directory");
    }
    return n;
  }

 private:
  // The only place the position moves; a read past end_ fails instead.
  const unsigned char* take(size_t n) {
    if (n > left()) {
      corrupt(path_, "the directory ends early");
    }
    const unsigned char* p = p_;
    p_ += n;
    return p;
  }

  const std::string& path_;
  const unsigned char* p_;
  const unsigned char* end_;
};

// A dimension count of zero passes here; define_element and define_group decide whether it is
// allowed.
std::vector<uint32_t> read_dims(Cursor& in, const std::string& path, const char* what) {
  uint8_t n = in.u8();
  if (n > kMaxDims) {
    corrupt(path, std::string(what) + " with " + std::to_string(n) + " dimensions");
  }
  std::vector<uint32_t> dims(n);
  for (uint32_t& d : dims) {
    d = in.u32();
  }
  return dims;
}

void read_elements(Cursor& in, Image& image) {
  // 11 bytes is the smallest element record: a one-character name (2), type (1), width (4),
  // dimension count (1) and three empty texts (3).
  uint32_t n = in.count(11, "elements");
  for (uint32_t i = 0; i < n; ++i) {
    std::string name = in.name("element");
    uint8_t type = in.u8();
    uint32_t width = in.u32();
    std::vector<uint32_t> dims = read_dims(in, image.path, "element");
    std::string quantity = in.text(kQuantityLength, "quantity");
    std::string unit = in.text(kUnitLength, "unit");
    std::string description = in.text(kDescriptionLength, "description");
    // Only types 1 to 3 exist, and only type 3 may carry a width other than 4.
    if (type < 1 || type > 3 || (type != 3 && width != 4)) {
      corrupt(image.path, "element " + quoted(name) + " has type " + std::to_string(type) +
                              " and width " + std::to_string(width));
    }
    // define_element checks the rest (duplicate names, dimension limits, text lengths); its error
    // becomes a corruption message.
    try {
      define_element(image, name, static_cast<Type>(type), width, dims, quantity, unit,
                     description);
    } catch (const Error& e) {
      corrupt(image.path, e.what());
    }
  }
}

void read_cells(Cursor& in, Image& image) {
  // 7 bytes: a one-character name (2), the element count (1) and one element number (4).
  uint32_t n = in.count(7, "cells");
  for (uint32_t i = 0; i < n; ++i) {
    std::string name = in.name("cell");
    uint8_t count = in.u8();
    std::vector<std::string> names;
    for (uint8_t k = 0; k < count; ++k) {
      // Elements are named by their position in the order read; they are turned back into names
      // because define_cell takes names.
      uint32_t e = in.u32();
      if (e >= image.elements.size()) {
        corrupt(image.path, "cell " + quoted(name) + " names element " + std::to_string(e));
      }
      names.push_back(image.elements[e].name);
    }
    try {
      define_cell(image, name, names);
    } catch (const Error& e) {
      corrupt(image.path, e.what());
    }
  }
}

void read_extents(Cursor& in, Image& image, Group& group) {
  // Either every extent is zero (an empty group) or none is: extents {3, 0} fail as an empty
  // dimension.
  bool any_zero = false, all_zero = true;
  for (size_t d = 0; d < group.dims.size(); ++d) {
    uint32_t extent = in.u32();
    // A dimension of 0 sets no cap but kMaxIndex; a fixed one caps the extent at its size.
    bool fixed = group.dims[d] != 0;
    if (extent > kMaxIndex || (fixed && extent > group.dims[d])) {
      corrupt(image.path, "group " + quoted(group.name) + " has extent " + std::to_string(extent) +
                              " in dimension " + std::to_string(d + 1));
    }
    group.written[d] = extent;
    any_zero = any_zero || extent == 0;
    all_zero = all_zero && extent == 0;
  }
  if (any_zero && !all_zero) {
    corrupt(image.path, "group " + quoted(group.name) + " has an empty dimension");
  }
}

void read_attributes(Cursor& in, Image& image, Group& group) {
  // 6 bytes: a one-character name (2) and the value (4).
  uint32_t n = in.count(6, "attributes");
  for (uint32_t i = 0; i < n; ++i) {
    std::string name = in.name("attribute");
    auto value = static_cast<int32_t>(in.u32());
    // put_attribute would silently overwrite a repeated name, so repeats and an overfull group are
    // caught here as corruption.
    if (find_attribute(group, name) != nullptr || group.attributes.size() >= kMaxAttributes) {
      corrupt(image.path, "group " + quoted(group.name) + " repeats attribute " + quoted(name));
    }
    put_attribute(group, name, value);
  }
}

// Columns follow each other without gaps in group and cell order; next is where
// the next one must start.
void read_columns(Cursor& in, Image& image, Group& group, uint64_t& next, uint64_t file_size) {
  // One record per element of the cell, in cell order: offset, size and checksum.
  const Cell& cell = image.cells[group.cell];
  for (size_t k = 0; k < group.columns.size(); ++k) {
    const Element& element = image.elements[cell.elements[k]];
    Column& c = group.columns[k];
    c.disk_offset = in.u64();
    c.disk_size = in.u64();
    c.disk_checksum = in.u64();
    // The size must equal what the written extents need; an empty column records offset 0, any
    // other must start exactly at next.
    uint64_t expected = column_bytes(group, element, group.written);
    uint64_t offset = c.disk_size == 0 ? 0 : next;
    // next never exceeds file_size, so the subtraction cannot wrap: with a 1000-byte file and next
    // at 900, a 150-byte column fails.
    if (c.disk_size != expected || c.disk_offset != offset || c.disk_size > file_size - next) {
      corrupt(image.path, "column of element " + quoted(element.name) + " in group " +
                              quoted(group.name) + " lies outside the file or has a wrong size");
    }
    next += c.disk_size;
    // An empty column has nothing to fetch and counts as loaded.
    c.loaded = c.disk_size == 0;
    c.on_disk = !c.loaded;
    c.caps = group.written;
    // The recorded sum is taken as current for the written extents, so a later write of an
    // untouched column reuses it instead of summing again.
    c.checksum_current = true;
    c.checksum = c.disk_checksum;
    c.checksum_extents = group.written;
  }
}

void read_groups(Cursor& in, Image& image, uint64_t data_start, uint64_t file_size) {
  uint64_t next = data_start;
  // 19 bytes: a one-character name (2), cell number (4), dimension count (1), one dimension (4),
  // one extent (4) and the attribute count (4).
  uint32_t n = in.count(19, "groups");
  for (uint32_t i = 0; i < n; ++i) {
    std::string name = in.name("group");
    uint32_t cell = in.u32();
    std::vector<uint32_t> dims = read_dims(in, image.path, "group");
    if (cell >= image.cells.size()) {
      corrupt(image.path, "group " + quoted(name) + " names cell " + std::to_string(cell));
    }
    try {
      define_group(image, name, image.cells[cell].name, dims);
    } catch (const Error& e) {
      corrupt(image.path, e.what());
    }
    // define_group has just appended this group.
    Group& group = image.groups.back();
    read_extents(in, image, group);
    read_attributes(in, image, group);
    read_columns(in, image, group, next, file_size);
  }
  // The columns must end exactly where the file does, so no byte lies outside a checksum.
  if (next != file_size) {
    corrupt(image.path, "the columns end at byte " + std::to_string(next) + ", the file at " +
                            std::to_string(file_size));
  }
}

struct Header {
  uint64_t file_size, directory_offset, directory_size, directory_checksum;
};

// h holds the first min(size, kHeaderSize) bytes of the file.
Header read_header(const unsigned char* h, const std::string& path, uint64_t size) {
  // Offsets in the header: 8 version, 12 header size, 16 file size, 24 directory offset, 32
  // directory size, 40 directory checksum, 56 the checksum of the first 56 bytes.
  if (size == 0) {
    fail(VOBEX_E_BAD_FILE, "file '" + path + "' is empty, not a vobex file");
  }
  if (size < sizeof kMagic || std::memcmp(h, kMagic, sizeof kMagic) != 0) {
    fail(VOBEX_E_BAD_FILE, "file '" + path + "' is not a vobex file");
  }
  if (size < kHeaderSize) {
    fail(VOBEX_E_BAD_FILE, "file '" + path + "' is truncated: " + std::to_string(size) +
                               " bytes, less than its header");
  }
  uint32_t version = load_u32(h + 8);
  auto wrong_version = [&] {
    fail(VOBEX_E_BAD_FILE, "file '" + path + "' has format version " + std::to_string(version) +
                               ", this library reads version " + std::to_string(kVersion));
  };
  // A header of another version sums differently: name the version, not a mismatch.
  if (version != kVersion && load_u32(h + 12) == kHeaderSize) {
    wrong_version();
  }
  if (!checksum_matches(load_u64(h + 56), checksum(h, 56))) {
    corrupt(path, "header checksum mismatch");
  }
  if (version != kVersion || load_u32(h + 12) != kHeaderSize) {
    wrong_version();
  }
  Header header{load_u64(h + 16), load_u64(h + 24), load_u64(h + 32), load_u64(h + 40)};
  // A recorded size above the real one means lost bytes; below it means extra bytes appended.
  if (header.file_size > size) {
    fail(VOBEX_E_BAD_FILE, "file '" + path + "' is truncated: " + std::to_string(size) + " of " +
                               std::to_string(header.file_size) + " bytes");
  }
  if (header.file_size < size) {
    corrupt(path, std::to_string(size - header.file_size) + " bytes past its end");
  }
  // The directory must start right after the header; size is at least kHeaderSize here, so the
  // subtraction cannot wrap.
  if (header.directory_offset != kHeaderSize || header.directory_size > size - kHeaderSize) {
    corrupt(path, "the directory lies outside the file");
  }
  return header;
}

}  // namespace

std::unique_ptr<Image> read_image(const std::string& path) {
  auto image = std::make_unique<Image>();
  image->path = path;
  image->backing = open_read_only(path);
  FileIdentity identity = regular_file_identity(image->backing, path);
  image->source = key_of(identity);
  uint64_t size = identity.size;
  // One read brings the header and, in most files, the whole directory.
  constexpr uint64_t kFirstRead = uint64_t{1} << 14;
  uint64_t got = std::min(size, kFirstRead);
  // The buffer is never smaller than the header, so header offsets stay inside it even for a short
  // file: a 10-byte file reads 10 bytes into 64 zeroed ones.
  std::vector<unsigned char> start(std::max<uint64_t>(got, kHeaderSize));
  read_at(image->backing, path, start.data(), got, 0);
  Header header = read_header(start.data(), path, size);
  const unsigned char* directory = start.data() + header.directory_offset;
  std::vector<unsigned char> rest;
  // A directory that does not fit is read again whole from its offset: 64 + 20000 > 16384, so
  // 20000 bytes are read from byte 64.
  if (header.directory_offset + header.directory_size > got) {
    rest.resize(header.directory_size);
    read_at(image->backing, path, rest.data(), rest.size(), header.directory_offset);
    directory = rest.data();
  }
  if (!checksum_matches(header.directory_checksum, checksum(directory, header.directory_size))) {
    corrupt(path, "directory checksum mismatch");
  }
  Cursor in(path, directory, header.directory_size);
  read_elements(in, *image);
  read_cells(in, *image);
  read_groups(in, *image, header.directory_offset + header.directory_size, size);
  if (in.left() != 0) {
    corrupt(path, std::to_string(in.left()) + " stray bytes after the directory");
  }
  // The define_* calls set dirty; the image as read matches its file.
  image->dirty = false;
  return image;
}

void load_column(Image& image, const Group& group, const Element& element, Column& column) {
  // Filled in a fresh buffer and swapped in only after the sum passes, so a failed read leaves the
  // column's data as it was.
  Bytes data(column.disk_size);  // the read fills every byte
  read_column_into(image, group, element, column, data.data());
  column.data.swap(data);
  column.loaded = true;
  // An empty changed range lets the writer copy this column's bytes from the file again.
  column.matches_disk = true;
  column.changed_from = column.changed_to = 0;
}

void read_column_into(Image& image, const Group& group, const Element& element,
                      const Column& column, std::byte* out) {
  // The clock first: any change to the file after it shows in the identity.
  FileTime checked_from = coarse_now();
  ColumnKey key{file_identity(image.backing, image.path), column.disk_offset, column.disk_size,
                column.disk_checksum};
  VerifiedColumns& verified = VerifiedColumns::process();
  // A key already verified skips the sum: the same file state and the same column bytes were
  // checked before.
  if (verified.contains(key)) {
    read_at(image.backing, image.path, out, column.disk_size, column.disk_offset);
    return;
  }
  // One read, then the sum: the bytes the kernel copies do not stay in cache
  // for a piece-by-piece sum, and every further read costs a system call.
  read_at(image.backing, image.path, out, column.disk_size, column.disk_offset);
  // Computed once and used both for the check and for deciding whether to record the key.
  uint64_t actual = checksum(out, column.disk_size);
  if (!checksum_matches(column.disk_checksum, actual)) {
    corrupt(image.path, "checksum mismatch in the column of element " + quoted(element.name) +
                            " in group " + quoted(group.name));
  }
  if (actual == column.disk_checksum) {  // not merely let through by a fuzzing build
    verified.add(key, checked_from);
  }
}

}  // namespace vobex
