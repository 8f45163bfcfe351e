// A model coming back to its case: after close the case may be held by
// another model of the process, and another model or process may have saved
// it meanwhile (a new file renamed over the path). Writing this model's items
// against that file would put its keys beside the other's and drop the
// other's items, so the model takes the case again only while the path names
// the file it last read or wrote.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "file_access/vobex_exception.h"
#include "model/case_file_io.h"
#include "model/case_life/held_case.h"
#include "model/tarno_model.h"

void tarno_model::refuse_replaced_case() {
  held->refuse(input_file.get_filename());
}

bool tarno_model::reclaim_case() {
  return held->reclaim(input_file.get_filename());
}

void tarno_model::reclaim_input_file() {
  const bool copied = reclaim_case();
  // A copy of the same bytes renamed over the path is the file read, but the
  // open image is of the old inode, which the file library's write refuses.
  if (copied && input_file.is_open()) {
    input_file.close();
  }
  const bool was_open = input_file.is_open();
  ready_input_file();
  // Replaced between the check and the open: the image is the other file's.
  if (!was_open && !held->names_noted(input_file.get_filename())) {
    try {
      input_file.close();
    } catch (const vobex_exception&) {
      // Nothing was written through it.
    }
    refuse_replaced_case();
  }
}

void tarno_model::note_case_file() noexcept {
  held->note(input_file.get_filename());
}

void tarno_model::note_failed_save() noexcept {
  try {
    throw;
  } catch (const vobex_exception& error) {
    held->keep_refusal(error.what());
  } catch (...) {
  }
}

bool tarno_model::reread_input_file() {
  const bool another_file = held->refused() || !held->names_noted(input_file.get_filename());
  // An open image of a file replaced since is that file's: the one now at the
  // path is read instead, dropping whatever the old image held unwritten.
  if (input_file.is_open() && another_file) {
    input_file.discard_changes();
    input_file.close();
    input_image_lost = false;
  }
  ready_input_file();
  return another_file;
}

namespace {

template <typename Items>
void refuse_stored_new_keys(vobex_file& file, const Items& items, const char* group,
                            const char* element) {
  const bool any_new = std::any_of(items.begin(), items.end(),
                                   [](const auto& entry) { return entry.second.is_new(); });
  if (!any_new) {
    return;
  }
  const std::vector<std::string> stored =
      case_io::read_texts(file, group, element, case_io::cell_count(file, group));
  const std::unordered_set<std::string> keys(stored.begin(), stored.end());
  for (const auto& [key, item] : items) {
    if (item.is_new() && keys.count(key) != 0) {
      throw std::runtime_error(item.get_complete_name_spec() + " has the key " + key +
                               " that another save stored in " + file.get_filename() +
                               " since this model read it");
    }
  }
}

}  // namespace

void tarno_model::refuse_keys_stored_by_another() {
  // Items made before the case was read again took keys from the counter of
  // the file they were made on; the file read since may hold them already.
  refuse_stored_new_keys(input_file, phys_comps, "H_COMPONENTS", "H_comp_key");
  refuse_stored_new_keys(input_file, nodes, "H_NODES", "H_node_key");
  refuse_stored_new_keys(input_file, ctrl_comps, "C_COMPONENTS", "C_comp_key");
  refuse_stored_new_keys(input_file, sig_lines, "SIGNAL_LINES", "Sig_line_key");
}
