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
#include "model/case_life/case_claims.h"
#include "model/case_life/case_identity.h"
#include "model/tarno_model.h"

namespace {

// The text of the file library's own refusal, so that both read alike.
constexpr const char* replaced_text = "' was replaced on disk since it was read";

std::string replaced_message(const std::string& path) {
  return "Vobex exception on file: " + path + ", Error:file '" + case_claims::canonical_case(path) +
         replaced_text + ": the changes are kept in memory and the new file is left as it is";
}

}  // namespace

void tarno_model::refuse_replaced_case() {
  if (case_replaced.empty()) {
    case_replaced = replaced_message(input_file.get_filename());
  }
  throw vobex_exception(case_replaced);
}

void tarno_model::reclaim_case() {
  const std::string& path = input_file.get_filename();
  // Refused before the claim is taken: a refused model holds nothing.
  case_claims::check_free(path, this);
  if (!case_replaced.empty() || !case_file->still_names(path)) {
    refuse_replaced_case();
  }
  case_claims::claim(path, this);
}

void tarno_model::reclaim_input_file() {
  reclaim_case();
  const bool was_open = input_file.is_open();
  ready_input_file();
  // Replaced between the check and the open: the image is the other file's.
  if (!was_open && !case_file->still_names(input_file.get_filename())) {
    try {
      input_file.close();
    } catch (const vobex_exception&) {
      // Nothing was written through it.
    }
    refuse_replaced_case();
  }
}

void tarno_model::note_case_file() noexcept {
  case_file->take(input_file.get_filename());
}

void tarno_model::note_failed_save() noexcept {
  try {
    throw;
  } catch (const vobex_exception& error) {
    if (std::string(error.what()).find(replaced_text) != std::string::npos) {
      case_replaced = error.what();
    }
  } catch (...) {
  }
}

bool tarno_model::reread_input_file() {
  const bool another_file =
      !case_replaced.empty() || !case_file->still_names(input_file.get_filename());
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
