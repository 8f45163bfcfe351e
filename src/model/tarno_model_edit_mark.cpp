// Putting a case back where an edit of several steps began.

#include "model/edit_mark.h"

#include <vector>

namespace {

// Lists only grow during an edit.
template <typename T>
void truncate(std::vector<T>& list, std::size_t size) {
  if (list.size() > size) {
    list.resize(size);
  }
}

}  // namespace

tarno_model::edit_mark tarno_model::mark_edit(bool with_modes) const {
  edit_mark mark;
  mark.next_seq_nr = next_seq_nr;
  mark.num_phys_comps = num_phys_comps;
  mark.num_ctrl_comps = num_ctrl_comps;
  mark.num_nodes = num_nodes;
  mark.num_sig_lines = num_sig_lines;
  mark.species_count = species_count;
  mark.modified = modified;
  mark.free_node_numbers = free_node_numbers.size();
  mark.free_ctrl_numbers = free_ctrl_numbers.size();
  mark.free_phys_numbers = free_phys_numbers.size();
  mark.free_line_numbers = free_line_numbers.size();
  mark.sig_line_keys = sig_line_keys.size();
  if (with_modes) {
    mark.mode_options = mode_options;
  }
  return mark;
}

void tarno_model::restore_mark(const edit_mark& mark) {
  next_seq_nr = mark.next_seq_nr;
  num_phys_comps = mark.num_phys_comps;
  num_ctrl_comps = mark.num_ctrl_comps;
  num_nodes = mark.num_nodes;
  num_sig_lines = mark.num_sig_lines;
  species_count = mark.species_count;
  modified = mark.modified;
  // Numbers of items the edit made and took out again name no cell of the
  // case file: the next save must not free their cells.
  truncate(free_node_numbers, mark.free_node_numbers);
  truncate(free_ctrl_numbers, mark.free_ctrl_numbers);
  truncate(free_phys_numbers, mark.free_phys_numbers);
  truncate(free_line_numbers, mark.free_line_numbers);
  truncate(sig_line_keys, mark.sig_line_keys);
  // In place: references to the modes stay valid.
  for (const auto& [name, flag] : mark.mode_options) {
    mode_options[name] = flag;
  }
}
