#ifndef TARNO_MODEL_EDIT_MARK_H_
#define TARNO_MODEL_EDIT_MARK_H_

#include <cstddef>
#include <string>
#include <unordered_map>

#include "items/tarno_property.h"
#include "model/tarno_model.h"

// The case-wide state an edit of several steps changes besides its items:
// taken before the edit, put back when a later step fails, so that the edit
// either completes or changes nothing. The items the edit made are taken out
// by the edit itself.
struct tarno_model::edit_mark {
  int next_seq_nr = 0;
  int num_phys_comps = 0;
  int num_ctrl_comps = 0;
  int num_nodes = 0;
  int num_sig_lines = 0;
  int species_count = 0;
  bool modified = false;
  std::size_t free_node_numbers = 0;
  std::size_t free_ctrl_numbers = 0;
  std::size_t free_phys_numbers = 0;
  std::size_t free_line_numbers = 0;
  std::size_t sig_line_keys = 0;
  // Marked for edits that may add control components: the first one
  // switches modes. Empty otherwise, and then nothing is put back.
  std::unordered_map<std::string, tarno_property> mode_options;
};

#endif  // TARNO_MODEL_EDIT_MARK_H_
