// Saving the case input: the steps of a save in their order. The output file
// goes first (its results no longer match the input), then the case-wide
// settings, the cells of deleted items, new items and the input of every
// item, the key counter and the version record; the input file is flushed so
// that the case is on disk, and only then are the flags cleared and a stale
// companion file removed. A save that fails anywhere leaves the file as it
// was (its writes are dropped from the image) and memory as it was.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "model/case_file_io.h"
#include "model/case_life/run_output.h"
#include "model/tarno_model.h"
#include "model/tarno_model_save_state.h"

namespace {

const std::string free_key = "Free";

}  // namespace

void tarno_model::save_model_input() {
  // Refused before anything changes: the stored counter is one ahead.
  if (initialised && next_seq_nr == INT_MAX) {
    throw std::overflow_error("Next_seq_nr of " + input_file.get_filename() + " is " +
                              std::to_string(next_seq_nr) +
                              ": no key number is left to store, the case cannot be saved");
  }
  // Before the output goes: a profile the save cannot use, a case this model
  // may no longer take, and a case file its user may not write (the
  // directory alone would let the save replace it) keep it. The state is
  // taken first, so that the checks look only at what the save writes: a
  // profile or a key nothing changed since the last read or save is as it was.
  std::optional<save_state> taken;
  if (initialised) {
    taken.emplace(capture_save_state());
    check_profiles(taken->touched_phys);
    reclaim_input_file();
    vobex_file::check_writable(input_file.get_filename());
    // Every new item of the four kinds is among the items the state keeps.
    const auto& kept = taken->items;
    if (std::any_of(kept.begin(), kept.end(), [](const auto& item) { return item.is_new; })) {
      refuse_keys_stored_by_another();
    }
  }
  if (output_file.is_open()) {
    output_file.close();
  }
  // An output that stays (another user's in a shared sticky directory) would
  // pass for the results of the input saved now: the save stops first.
  run_output::remove_outputs(output_file.get_filename());
  // Gone with the file it was about.
  output_error.clear();
  if (!initialised) {
    return;
  }
  save_state& before = *taken;
  bool structural = false;
  std::optional<vobex_durability_exception> not_durable;
  try {
    struct under_way {
      tarno_model& model;
      under_way(tarno_model& m, save_state& state) : model(m) { model.saving = &state; }
      ~under_way() { model.saving = nullptr; }
      under_way(const under_way&) = delete;
      under_way& operator=(const under_way&) = delete;
    } journal(*this, before);
    structural = write_case_input(before);
    input_file.flush_all();
  } catch (const vobex_durability_exception& error) {
    // The new file is in place: the case is saved, and memory must say so,
    // or the next save would place the new items a second time.
    not_durable = error;
  } catch (...) {
    note_failed_save();
    restore_save_state(before);
    throw;
  }
  // Only a save that reached the disk clears the flags and makes the
  // companion file stale.
  note_case_file();
  saved_counter = std::max(saved_counter, next_seq_nr);
  reset_saved_flags(before);
  if (structural) {
    const std::string path = input_file.get_filename();
    std::remove((path.substr(0, path.size() - 3) + "trx").c_str());
  }
  if (not_durable) {
    throw *not_durable;
  }
}

bool tarno_model::write_case_input(save_state& state) {
  case_io::write_text(input_file, "CASE_INFORMATION", "Case", 1, "TarnoAPI");
  recalculate_touched_hcs(state);
  note_unstored_counts(state);
  save_unit_system();
  save_mode_and_options();
  save_glob_vars();

  bool structural = free_deleted_cells();
  if (save_new_phys_comp(state.touched_phys)) {
    structural = true;
  }
  save_phys_comp_input(state);
  for (auto& [key, component] : ctrl_comps) {
    if (component.is_new()) {
      save_new_ctrl_comp(component);
      structural = true;
    }
    save_ctrl_comp_input(component);
    component.set_new(false);
  }
  const std::unordered_set<std::string> placed = save_new_node(state.touched_nodes);
  for (auto* entry : state.touched_nodes) {
    save_node_input(entry->second, placed.contains(entry->first));
  }
  if (!nodes.empty()) {
    structural = true;
  }
  for (auto& [key, line] : sig_lines) {
    if (line.is_new()) {
      save_new_sig_line(line);
      structural = true;
    }
    save_sig_line_input(line);
  }
  // The counter in memory stays; a reopened case continues above it.
  case_io::write_int(input_file, "CASE_INFORMATION", "Next_seq_nr", 1, next_seq_nr + 1);
  std::string version;
  GetFileVersion("TarnoEngine_native64.dll", version);
  case_io::write_text(input_file, "TARNO", "Tarno_version", 1, version);
  return structural;
}

void tarno_model::recalculate_touched_hcs(save_state& state) {
  if (calc_values_modified()) {
    // Every component is recalculated; what that changed is touched too.
    // The counts it changed are found in the same walk.
    re_calculate_hcs();
    state.touched_phys.clear();
    state.phys_modified.clear();
    state.untouched_unstored_counts.clear();
    for (auto& entry : phys_comps) {
      if (save_state::touched(entry.second)) {
        state.touched_phys.push_back(&entry);
        state.phys_modified.push_back(entry.second.is_modified());
      } else if (!entry.second.is_num_elements_stored()) {
        state.untouched_unstored_counts.push_back(&entry.second);
      }
    }
    return;
  }
  const std::vector<float> values = get_globvar_hcs();
  state.profile_filled.assign(state.touched_phys.size(), false);
  for (std::size_t i = 0; i < state.touched_phys.size(); ++i) {
    tarno_component& component = state.touched_phys[i]->second;
    // A modified component is recalculated even when disused.
    if (component.get_num_hcs() != 0 && state.phys_modified[i]) {
      component.recalculate_hcs(values);
      state.profile_filled[i] = true;
    }
  }
}

void tarno_model::note_unstored_counts(save_state& state) {
  // A count changes without a flag that a save looks at: case-wide values
  // recalculate it, and so does a reopen of a file stored with another. The
  // untouched components were compared by the walk that listed them (the
  // state's, or the case-wide recalculation's); new ones are written whole.
  state.unstored_counts = state.untouched_unstored_counts;
  for (auto* entry : state.touched_phys) {
    tarno_component& component = entry->second;
    if (!component.is_num_elements_stored() && !component.is_new()) {
      state.unstored_counts.push_back(&component);
    }
  }
}

void tarno_model::reset_saved_flags(const save_state& state) {
  // As reset_modified, for the items the save looked at: the others have
  // nothing to clear.
  modified = false;
  for (auto* entry : state.touched_phys) {
    entry->second.reset_modified();
    entry->second.set_stored_num_elements(entry->second.get_num_elements());
  }
  for (tarno_component* component : state.unstored_counts) {
    component->set_stored_num_elements(component->get_num_elements());
  }
  for (auto& [key, component] : ctrl_comps) {
    component.reset_modified();
  }
  for (auto* entry : state.touched_nodes) {
    entry->second.reset_modified();
  }
  for (auto& [description, variable] : glob_vars) {
    variable.set_modified(false);
  }
}

bool tarno_model::free_deleted_cells() {
  bool structural = false;
  free_deleted(free_node_numbers, 'N', "H_NODES", "H_node_key", structural);
  int count = num_nodes;
  input_file.set_int_attribute("H_NODES", "N_group", count);

  // Deleted components and lines count as a change even when they never
  // reached the file.
  structural = structural || !free_phys_numbers.empty() || !free_ctrl_numbers.empty() ||
               !free_line_numbers.empty();
  bool ignored = false;
  free_deleted(free_phys_numbers, 'H', "H_COMPONENTS", "H_comp_key", ignored);
  count = num_phys_comps;
  for (const char* group : {"H_COMPONENTS", "H_COM_SPEC_VAL", "H_OPE_SPEC_VAL"}) {
    input_file.set_int_attribute(group, "N_group", count);
  }
  free_deleted(free_ctrl_numbers, 'C', "C_COMPONENTS", "C_comp_key", ignored);
  count = num_ctrl_comps;
  input_file.set_int_attribute("C_COMPONENTS", "N_group", count);
  free_deleted(free_line_numbers, 'S', "SIGNAL_LINES", "Sig_line_key", ignored);
  return structural;
}

void tarno_model::free_deleted(std::vector<int>& numbers, char letter, const char* group,
                               const char* key_element, bool& structural) {
  if (numbers.empty()) {
    return;
  }
  const int cells = case_io::cell_count(input_file, group);
  const auto keys = case_io::read_texts(input_file, group, key_element, cells);
  for (int number : numbers) {
    // An item added and deleted again before any save has no cell; its key
    // may stand in a file another model saved meanwhile, for that model's
    // item, which is not this one's to free.
    if (number > saved_counter) {
      continue;
    }
    const int position = get_key_index_array(keys, letter + format_sequence_number(number));
    if (position >= 0) {
      case_io::write_text(input_file, group, key_element, position + 1, free_key);
      structural = true;
    }
  }
  numbers.clear();
}
