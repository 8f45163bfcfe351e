// The in-memory image of one file: definitions (elements, cells, groups),
// attributes and the columns of values. One image serves every descriptor of
// the file in this process.
#ifndef VOBEX_SRC_MODEL_H_
#define VOBEX_SRC_MODEL_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file_io.h"

namespace vobex {

inline constexpr size_t kNameLength = 16;
inline constexpr size_t kQuantityLength = 16;
inline constexpr size_t kUnitLength = 16;
inline constexpr size_t kDescriptionLength = 64;
inline constexpr size_t kMaxCellElements = 100;
inline constexpr int kMaxDims = 5;
inline constexpr uint32_t kMaxTextWidth = 65536;
inline constexpr uint64_t kMaxCellBytes = uint64_t{1} << 30;
inline constexpr uint64_t kMaxColumnBytes = uint64_t{1} << 32;
inline constexpr uint32_t kMaxIndex = 0x7fffffff;
inline constexpr size_t kMaxAttributes = 100000;

// Written to disk: frozen.
enum class Type : uint8_t { integer = 1, real = 2, text = 3 };

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameMap = std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>>;

struct Element {
  std::string name;
  Type type = Type::integer;
  uint32_t width = 4;  // bytes per value
  std::vector<uint32_t> dims;
  std::string quantity, unit, description;
  uint64_t values_per_cell = 1;
  uint64_t cell_bytes = 4;
};

struct Cell {
  std::string name;
  std::vector<uint32_t> elements;
  NameMap slot;  // element name -> position in elements
};

using Extents = std::array<uint64_t, kMaxDims>;

// Leaves elements made without a value uninitialised (a sized construction or
// resize), so a buffer about to be read into is not zeroed first. Its vector
// fills and copies byte by byte: columns grow by memset and memcpy (column.cpp).
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Bytes = std::vector<std::byte, UninitializedAllocator<std::byte>>;

// The values of one element over the cells of one group: cells with the first
// group dimension varying fastest, each cell's values contiguous. A column is
// either still in the file (loaded false: the bytes at disk_offset, laid out
// at caps) or in data, laid out at caps (caps may exceed the group's extents).
struct Column {
  bool loaded = false;
  Bytes data;
  Extents caps{};
  bool on_disk = false;
  uint64_t disk_offset = 0;
  uint64_t disk_size = 0;
  uint64_t disk_checksum = 0;
  // Checksum of the bytes stored at checksum_extents; valid until data changes.
  bool checksum_current = false;
  uint64_t checksum = 0;
  Extents checksum_extents{};
  // A loaded column whose data starts with the disk_size bytes at disk_offset,
  // laid out alike, apart from the bytes in [changed_from, changed_to): a write
  // copies the rest from the file, which costs less than writing it from memory.
  bool matches_disk = false;
  uint64_t changed_from = 0;
  uint64_t changed_to = 0;
};

// Notes that a loaded column's bytes in [from, to) may differ from the file's.
inline void note_change(Column& column, uint64_t from, uint64_t to) {
  if (column.changed_from >= column.changed_to) {
    column.changed_from = from;
    column.changed_to = to;
    return;
  }
  column.changed_from = std::min(column.changed_from, from);
  column.changed_to = std::max(column.changed_to, to);
}

struct Attribute {
  std::string name;
  int32_t value = 0;
};

struct Group {
  std::string name;
  uint32_t cell = 0;
  std::vector<uint32_t> dims;  // declared sizes, 0 = variable
  Extents written{};           // highest index written per dimension
  std::vector<Attribute> attributes;
  NameMap attribute_index;
  std::vector<Column> columns;  // one per element of the cell, in cell order
};

struct Image {
  std::string path;  // canonical
  Fd backing;        // the file the unloaded columns are read from
  // The file at path that the image was read from or last written to; none
  // before a new file's first write. A write never replaces another file.
  std::optional<FileKey> source;
  std::vector<Element> elements;
  NameMap element_index;
  std::vector<Cell> cells;
  NameMap cell_index;
  std::vector<Group> groups;
  NameMap group_index;
  bool dirty = false;
  // Its changes were dropped unwritten when the file could not be read
  // again: nothing is left to use until it is read again.
  bool dropped = false;
  // A failed write could not remove its temporary file.
  bool stray_temporary = false;

  // Lookups fail with VOBEX_E_NOT_FOUND naming the file.
  Group& group(std::string_view name);
  const Element& element(std::string_view name) const;
  const Cell& cell(std::string_view name) const;
  uint32_t element_number(std::string_view name) const;
};

// Throws VOBEX_E_ARGUMENT unless name is 1 to 16 bytes without NUL.
void check_name(std::string_view name, const char* what);
// A pointer to a NUL-terminated name of at most 16 bytes (longer ones fail).
std::string_view name_argument(const char* name, const char* what);

// Definitions: validate everything first, then add (nothing changes on failure).
void define_element(Image& image, std::string_view name, Type type, uint32_t width,
                    const std::vector<uint32_t>& dims, std::string_view quantity,
                    std::string_view unit, std::string_view description);
void define_cell(Image& image, std::string_view name, const std::vector<std::string>& elements);
void define_group(Image& image, std::string_view name, std::string_view cell,
                  const std::vector<uint32_t>& dims);

Attribute* find_attribute(Group& group, std::string_view name);
void put_attribute(Group& group, std::string_view name, int32_t value);

}  // namespace vobex

#endif  // VOBEX_SRC_MODEL_H_
