/*
 * Looks up elements, cells and groups by name and defines them, each definition checked in full
 * before anything is appended. Each definition goes into both the image's vector and its
 * name-to-index map, so lookups and stored numbers agree. Cells store element numbers and groups
 * store a cell number, so elements must be defined before the cells naming them, and cells before
 * their groups. The define_* functions mark the image dirty; put_attribute does not.
 * format_reader.cpp builds images through these same functions, so a file's directory meets the
 * same rules as new definitions.
 */
#include "model.h"

#include <cstring>

#include "error.h"
#include "vobex/vobex.h"

namespace vobex {
namespace {

// Appended to lookup and duplicate errors so they name the file.
std::string in_file(const Image& image) {
  return " in file '" + image.path + "'";
}

void check_text(std::string_view text, size_t longest, const char* what) {
  if (text.size() > longest) {
    fail(VOBEX_E_ARGUMENT, std::string(what) + " " + quoted(text) + " is longer than " +
                               std::to_string(longest) + " characters");
  }
}

// Empty dims give 1: one value per cell.
uint64_t values_of(const std::vector<uint32_t>& dims) {
  uint64_t values = 1;
  for (uint32_t d : dims) {
    values *= d;  // dims are checked against limits first, no overflow
  }
  return values;
}

}  // namespace

Group& Image::group(std::string_view name) {
  auto it = group_index.find(name);
  if (it == group_index.end()) {
    fail(VOBEX_E_NOT_FOUND, "group " + quoted(name) + " does not exist" + in_file(*this));
  }
  return groups[it->second];
}

uint32_t Image::element_number(std::string_view name) const {
  auto it = element_index.find(name);
  if (it == element_index.end()) {
    fail(VOBEX_E_NOT_FOUND, "element " + quoted(name) + " does not exist" + in_file(*this));
  }
  return it->second;
}

const Element& Image::element(std::string_view name) const {
  return elements[element_number(name)];
}

const Cell& Image::cell(std::string_view name) const {
  auto it = cell_index.find(name);
  if (it == cell_index.end()) {
    fail(VOBEX_E_NOT_FOUND, "cell " + quoted(name) + " does not exist" + in_file(*this));
  }
  return cells[it->second];
}

// The message states the range as 1 to 16, the value of kNameLength it assumes.
void check_name(std::string_view name, const char* what) {
  if (name.empty() || name.size() > kNameLength || name.find('\0') != std::string_view::npos) {
    fail(VOBEX_E_ARGUMENT,
         std::string(what) + " name " + quoted(name) + " is not 1 to 16 characters long");
  }
}

// Reads at most kNameLength + 1 bytes, so a long string is never scanned to its end.
std::string_view name_argument(const char* name, const char* what) {
  if (name == nullptr) {
    fail(VOBEX_E_ARGUMENT, std::string(what) + " name is a null pointer");
  }
  // Names longer than 16 cannot exist; keep the view short for the message.
  size_t length = strnlen(name, kNameLength + 1);
  // A name this long cannot have been defined, so it is reported as not found rather than as a bad
  // argument.
  if (length > kNameLength) {
    fail(VOBEX_E_NOT_FOUND, std::string(what) + " name " +
                                quoted(std::string_view(name, kNameLength)) +
                                "... is longer than 16 characters");
  }
  return std::string_view(name, length);
}

void define_element(Image& image, std::string_view name, Type type, uint32_t width,
                    const std::vector<uint32_t>& dims, std::string_view quantity,
                    std::string_view unit, std::string_view description) {
  check_name(name, "element");
  if (image.element_index.count(name) != 0) {
    fail(VOBEX_E_EXISTS, "element " + quoted(name) + " is already defined" + in_file(image));
  }
  if (type == Type::text && (width < 1 || width > kMaxTextWidth)) {
    fail(VOBEX_E_ARGUMENT, "text element " + quoted(name) + " needs a width of 1 to " +
                               std::to_string(kMaxTextWidth) + ", not " + std::to_string(width));
  }
  if (dims.size() > static_cast<size_t>(kMaxDims)) {
    fail(VOBEX_E_ARGUMENT, "element " + quoted(name) + " has more than 5 value dimensions");
  }
  // Text values take width bytes, all others 4: a text of width 8 with dims {10} gives 10 values
  // and 80 bytes per cell.
  uint64_t value_size = type == Type::text ? width : 4;
  uint64_t values = 1;
  for (uint32_t d : dims) {
    // values stays at most kMaxCellBytes / value_size, so the product cannot overflow.
    if (d < 1 || d > kMaxCellBytes || values * d > kMaxCellBytes / value_size) {
      fail(VOBEX_E_ARGUMENT, "element " + quoted(name) + " has a bad value dimension " +
                                 std::to_string(d) + " (or more than 1 GiB per cell)");
    }
    values *= d;
  }
  check_text(quantity, kQuantityLength, "quantity");
  check_text(unit, kUnitLength, "unit");
  check_text(description, kDescriptionLength, "description");
  Element e;
  e.name = name;
  e.type = type;
  // Non-text elements store 4 whatever width was passed.
  e.width = static_cast<uint32_t>(value_size);
  e.dims = dims;
  e.quantity = quantity;
  e.unit = unit;
  e.description = description;
  e.values_per_cell = values_of(dims);
  e.cell_bytes = e.values_per_cell * value_size;
  image.element_index.emplace(e.name, static_cast<uint32_t>(image.elements.size()));
  image.elements.push_back(std::move(e));
  image.dirty = true;
}

void define_cell(Image& image, std::string_view name, const std::vector<std::string>& elements) {
  check_name(name, "cell");
  if (image.cell_index.count(name) != 0) {
    fail(VOBEX_E_EXISTS, "cell " + quoted(name) + " is already defined" + in_file(image));
  }
  if (elements.empty() || elements.size() > kMaxCellElements) {
    fail(VOBEX_E_ARGUMENT, "cell " + quoted(name) + " needs 1 to 100 elements, not " +
                               std::to_string(elements.size()));
  }
  Cell cell;
  cell.name = name;
  for (const std::string& element : elements) {
    uint32_t number = image.element_number(element);
    // slot maps each element name to its position in the cell; a name given twice fails.
    if (!cell.slot.emplace(element, static_cast<uint32_t>(cell.elements.size())).second) {
      fail(VOBEX_E_ARGUMENT,
           "cell " + quoted(name) + " names element " + quoted(element) + " twice");
    }
    cell.elements.push_back(number);
  }
  image.cell_index.emplace(cell.name, static_cast<uint32_t>(image.cells.size()));
  image.cells.push_back(std::move(cell));
  image.dirty = true;
}

void define_group(Image& image, std::string_view name, std::string_view cell,
                  const std::vector<uint32_t>& dims) {
  check_name(name, "group");
  if (image.group_index.count(name) != 0) {
    fail(VOBEX_E_EXISTS, "group " + quoted(name) + " is already defined" + in_file(image));
  }
  auto cell_it = image.cell_index.find(cell);
  if (cell_it == image.cell_index.end()) {
    fail(VOBEX_E_NOT_FOUND, "cell " + quoted(cell) + " does not exist" + in_file(image));
  }
  if (dims.empty() || dims.size() > static_cast<size_t>(kMaxDims)) {
    fail(VOBEX_E_ARGUMENT, "group " + quoted(name) + " needs 1 to 5 dimensions");
  }
  for (uint32_t d : dims) {
    if (d > kMaxIndex) {
      fail(VOBEX_E_ARGUMENT, "group " + quoted(name) + " has a dimension above 2147483647");
    }
  }
  Group g;
  g.name = name;
  g.cell = cell_it->second;
  g.dims = dims;
  g.columns.resize(image.cells[g.cell].elements.size());
  for (Column& c : g.columns) {
    // The reader overwrites this in read_columns for columns held in the file.
    c.loaded = true;  // a new group has nothing in the file
  }
  image.group_index.emplace(g.name, static_cast<uint32_t>(image.groups.size()));
  image.groups.push_back(std::move(g));
  image.dirty = true;
}

Attribute* find_attribute(Group& group, std::string_view name) {
  auto it = group.attribute_index.find(name);
  return it == group.attribute_index.end() ? nullptr : &group.attributes[it->second];
}

void put_attribute(Group& group, std::string_view name, int32_t value) {
  // Replacing an existing value skips the name check and the attribute limit.
  if (Attribute* a = find_attribute(group, name)) {
    a->value = value;
    return;
  }
  check_name(name, "attribute");
  if (group.attributes.size() >= kMaxAttributes) {
    fail(VOBEX_E_ARGUMENT, "group " + quoted(group.name) + " has too many attributes");
  }
  group.attribute_index.emplace(std::string(name), static_cast<uint32_t>(group.attributes.size()));
  group.attributes.push_back({std::string(name), value});
}

}  // namespace vobex
