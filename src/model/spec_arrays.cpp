/*
 * Reads and writes the specification arrays of the case file through case_io. spec_arrays carries
 * one item's values, keys, statuses and optional visibilities for a single cell. spec_table loads
 * a whole group once: values stay one flat vector, keys are kept only where non-empty with
 * per-cell offsets, and statuses shrink to given flags. Every spec_table lookup goes through at(),
 * which maps a 1-based cell and a position to a flat slot or throws out_of_range.
 */
#include "model/spec_arrays.h"

#include <algorithm>
#include <stdexcept>

#include "model/case_file_io.h"
#include "model/case_file_layout.h"

namespace {

constexpr std::size_t positions = case_spec_positions;

std::string element(std::string_view stem, std::string_view suffix) {
  return std::string(stem) + std::string(suffix);
}

}  // namespace

spec_arrays::spec_arrays(bool with_visibility)
    : values(positions, 0.0F),
      keys(positions),
      statuses(positions),
      visibilities(with_visibility ? positions : 0, 0) {}

spec_arrays spec_arrays::read(vobex_file& file, std::string_view group, std::string_view suffix,
                              int cell, bool with_visibility) {
  spec_arrays arrays(with_visibility);
  arrays.values = case_io::read_cell_reals(file, group, element("Spec_numval_", suffix), cell);
  arrays.keys = case_io::read_cell_texts(file, group, element("Spec_chrval_", suffix), cell);
  arrays.statuses = case_io::read_cell_texts(file, group, element("Spec_status_", suffix), cell);
  // Left out, visibilities stay empty, and that emptiness is what makes write skip the
  // Spec_isvisb_ element.
  if (with_visibility) {
    arrays.visibilities =
        case_io::read_cell_ints(file, group, element("Spec_isvisb_", suffix), cell);
  }
  return arrays;
}

void spec_arrays::write(vobex_file& file, std::string_view group, std::string_view suffix,
                        int cell) const {
  // Every text is checked before the first write: a refused array writes
  // nothing of the item.
  for (const std::string& key : keys) {
    if (!case_io::text_fits(group, element("Spec_chrval_", suffix), key)) {
      throw std::runtime_error("write_string_elements(): error during strncpy_s");
    }
  }
  case_io::write_reals(file, group, element("Spec_numval_", suffix), cell, values);
  case_io::write_texts(file, group, element("Spec_chrval_", suffix), cell, keys);
  case_io::write_texts(file, group, element("Spec_status_", suffix), cell, statuses);
  if (!visibilities.empty()) {
    case_io::write_ints(file, group, element("Spec_isvisb_", suffix), cell, visibilities);
  }
}

spec_table::spec_table(vobex_file& file, std::string_view group, std::string_view suffix, int cells)
    : key_element_(std::string(group) + "/" + element("Spec_chrval_", suffix)),
      cells_(cells > 0 ? cells : 0),
      values_(case_io::read_reals(file, group, element("Spec_numval_", suffix), cells_)) {
  // Each text element is read whole (a partial read would make the file
  // library keep the element's column) into one buffer, and only the keys
  // that are there are kept as strings.
  const text_cells keys =
      case_io::read_text_cells(file, group, element("Spec_chrval_", suffix), cells_);
  // cell_keys_ gets one offset per cell plus a closing one, so cell c's keys run from cell_keys_[c
  // - 1] to cell_keys_[c]; a new offset is pushed at each slot that starts a cell.
  cell_keys_.reserve(static_cast<std::size_t>(cells_) + 1);
  for (std::size_t slot = 0; slot < keys.size(); ++slot) {
    if (slot % positions == 0) {
      cell_keys_.push_back(keys_.size());
    }
    if (std::string_view key = keys[slot]; !key.empty()) {
      keys_.emplace_back(slot, std::string(key));
    }
  }
  // A short element gives its missing cells no keys.
  cell_keys_.resize(static_cast<std::size_t>(cells_) + 1, keys_.size());
  const text_cells statuses =
      case_io::read_text_cells(file, group, element("Spec_status_", suffix), cells_);
  given_.resize(statuses.size());
  for (std::size_t slot = 0; slot < statuses.size(); ++slot) {
    // Only a status of exactly "H" counts as given; any other text, the empty one included, is
    // stored as 0.
    given_[slot] = statuses[slot] == "H" ? 1 : 0;
  }
}

const std::string& spec_table::key(int cell, int position) const {
  static const std::string none;
  // at() runs first, so a cell outside 1 to cells() throws before it is used to index cell_keys_.
  const std::size_t slot = at(cell, position);
  const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(cell_keys_[cell - 1]);
  const auto last = keys_.begin() + static_cast<std::ptrdiff_t>(cell_keys_[cell]);
  auto found = std::find_if(first, last, [slot](const auto& entry) { return entry.first == slot; });
  // The static empty string lets a missing key be returned by reference just like the stored ones.
  return found != last ? found->second : none;
}

std::string spec_table::key_place(int cell, int position) const {
  return key_element_ + ", cell " + std::to_string(cell) + ", position " + std::to_string(position);
}

std::size_t spec_table::at(int cell, int position) const {
  if (cell < 1 || cell > cells_ || position < 0 || position >= static_cast<int>(positions)) {
    throw std::out_of_range("Specification cell " + std::to_string(cell) + " position " +
                            std::to_string(position) + " is outside the group");
  }
  // Slots are cell-major: cell 2, position 4 gives 1 * 36 + 4 = 40.
  return static_cast<std::size_t>(cell - 1) * positions + static_cast<std::size_t>(position);
}

void check_spec_position(int position, const std::string& owner, const std::string& description) {
  // Unlike at(), this throws runtime_error naming the owner and the description, not out_of_range.
  if (position < 0 || position >= static_cast<int>(positions)) {
    throw std::runtime_error("Specification position " + std::to_string(position) + " of " +
                             description + " of " + owner + " is outside 0 to " +
                             std::to_string(positions - 1));
  }
}
