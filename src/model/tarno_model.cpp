#include "model/tarno_model.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "file_access/path_checks.h"
#include "items/tarno_object_names.h"
#include "items/tarno_type_tag.h"
#include "model/case_destruction.h"
#include "model/case_life/held_case.h"
#include "model/case_life/run_leftovers.h"
#include "model/case_life/upgrade_scratch.h"
#include "model/keyword_list.h"
#include "model/unit_factors.h"

std::string_view tarno_model::_object_name = tarno_object_names::model;

namespace {

constexpr std::string_view case_extension = ".tri";

bool ends_with_case_extension(const std::string& path) {
  return path.size() >= case_extension.size() &&
         path.compare(path.size() - case_extension.size(), case_extension.size(), case_extension) ==
             0;
}

std::string with_trailing_slash(const std::string& directory) {
  if (!directory.empty() && directory.back() == '/') {
    return directory;
  }
  return directory + "/";
}

// The bin directory as it is found at the open, as the case is: absolute,
// its links resolved, with its trailing '/'. The definitions are read from
// it then, and the runs and the engine must find the programs beside them
// whatever the working directory becomes.
std::string locate_bin_directory(const std::string& directory) {
  std::error_code error;
  std::filesystem::path located = std::filesystem::weakly_canonical(directory, error);
  if (error) {
    located = std::filesystem::absolute(directory, error).lexically_normal();
  }
  if (error) {
    return directory;
  }
  return with_trailing_slash(located.string());
}

// A file whose close could not write it is released without its unwritten
// changes: nobody is left to write them, and the file library would keep its
// descriptor and image of the file for as long as the process lives.
void release_unwritten(vobex_file& file) noexcept {
  try {
    if (file.is_open()) {
      file.discard_changes();
    }
  } catch (...) {
    // Dropped all the same: the close below writes nothing.
  }
  try {
    if (file.is_open()) {
      file.close();
    }
  } catch (...) {
  }
}

}  // namespace

tarno_model::tarno_model(const std::string& case_path, const std::string& bin_directory)
    : type_tag(tarno_type_tag(_object_name)), held(std::make_unique<held_case>(this)) {
  check_case_path(case_path);
  path_checks::refuse_nul(bin_directory, "Bin directory");
  const std::string given_bin_dir = with_trailing_slash(bin_directory);
  bin_dir = locate_bin_directory(given_bin_dir);
  if (!vobex_file::file_exists(bin_dir + "tarnodef.dat")) {
    throw std::invalid_argument("Not a valid Tarno bin directory,  tarnodef.dat not found: " +
                                given_bin_dir + "tarnodef.dat");
  }
  definitions = &tarno_definitions::get_instance();
  try {
    definitions->load(bin_dir);
  } catch (const std::runtime_error& error) {
    // The case can still be opened; item creation reports what is missing.
    std::cout << error.what();
  }
  try {
    initialize(case_path);
  } catch (...) {
    // No destructor runs for a failed construction: release the files here.
    close_quietly();
    held->release();
    throw;
  }
}

tarno_model::~tarno_model() {
  // A holder of this case (the engine) must not look it up once it is gone.
  case_destruction::notify(*this);
  close_quietly();
  held->release();
}

void tarno_model::close_quietly() noexcept {
  // Every property goes with the model: walking them to drop their result
  // links would cost a third of an open.
  try {
    close_files();
  } catch (...) {
    // close_files() stops at a failed input file; the output file still wants its
    // descriptor released.
    release_unwritten(input_file);
    try {
      if (output_file.is_open()) {
        output_file.close();
      }
    } catch (...) {
      release_unwritten(output_file);
    }
  }
}

void tarno_model::abandon_case() noexcept {
  close_quietly();
  try {
    clear_case();
  } catch (...) {
    // Only a file that refused to close twice keeps its items here.
  }
  held->release();
}

void tarno_model::check_case_path(const std::string& case_path) {
  path_checks::refuse_nul(case_path, "Case path");
  if (!ends_with_case_extension(case_path)) {
    throw std::invalid_argument("Case path must end in .tri: " + case_path);
  }
  // A FIFO would hold the open for ever, a new case would delete whatever
  // entry stands at the path, and a path the system cannot look up would pass
  // for a missing case and be made anew.
  if (const std::string why = path_checks::unusable_entry(case_path); !why.empty()) {
    throw std::invalid_argument("Case path " + why + ": " + case_path);
  }
}

std::string tarno_model::locate_case(const std::string& case_path) {
  // Fixed once: a relative path would follow the working directory, and a
  // link would be replaced by the upgrade's rename instead of its target.
  std::string location = held_case::location_of(case_path);
  if (!ends_with_case_extension(location)) {
    throw std::invalid_argument("Case file must end in .tri: " + case_path + " is " + location);
  }
  return location;
}

void tarno_model::initialize(std::string case_path) {
  check_case_path(case_path);
  // Only a case that is not there is made anew: a lookup that fails throws,
  // and a case that appears meanwhile is opened below.
  if (!vobex_file::file_exists(case_path) && new_case_at_missing_path(case_path)) {
    return;
  }
  // Refused before anything is forgotten: the model keeps the case it holds.
  held->check_free(case_path);
  const std::string location = locate_case(case_path);
  // A second load must not add to the first: close its files and forget its
  // items, indexes, settings and results.
  clear_case();
  given_case_path = case_path;
  case_location = location;
  const std::string output_path = location.substr(0, location.size() - 3) + "tro";
  node_type_names.insert(node_type_names.end(), {"Hydraulic node", "Heat node", "Zoutlek node"});
  input_file = vobex_file(location);
  output_file = vobex_file(output_path);
  open_input_file();
  note_case_file();
  held->forget_refusal();

  std::vector<int> counter(1);
  input_file.get_int_element("CASE_INFORMATION", "Next_seq_nr", 1, 1, 1, counter);
  next_seq_nr = counter[0];
  max_species = definitions->get_max_species();

  read_physical_comp();
  read_nodes();
  read_control_comp();
  read_signal_lines();
  // A file may hold keys beyond its stored counter: those are stored too.
  saved_counter = std::max(next_seq_nr, highest_item_number());
  // The pass ends with every flag clear; the results touch none.
  read_input_pass();
  open_output_file();
  initialised = true;
}

int tarno_model::highest_item_number() const {
  int highest = 0;
  const auto take = [&highest](const auto& items) {
    for (const auto& entry : items) {
      highest = std::max(highest, entry.second.get_key());
    }
  };
  take(phys_comps);
  take(nodes);
  take(ctrl_comps);
  take(sig_lines);
  return highest;
}

void tarno_model::clear_case() {
  close();
  initialised = false;
  modified = false;
  num_phys_comps = num_ctrl_comps = num_nodes = num_sig_lines = 0;
  next_seq_nr = 0;
  // Name indexes first: they point into the item maps.
  phys_comp_names.clear();
  node_names.clear();
  ctrl_comp_names.clear();
  sig_line_names.clear();
  // Results are linked from properties of the items; both go together.
  output_cache.clear();
  retire_items(sig_lines);
  retire_items(ctrl_comps);
  retire_items(phys_comps);
  retire_items(nodes);
  retire_properties(glob_vars);
  retire_properties(mode_options);
  sig_line_keys.clear();
  // Numbers of deleted items name cells of the old case's file.
  free_node_numbers.clear();
  free_ctrl_numbers.clear();
  free_phys_numbers.clear();
  free_line_numbers.clear();
  possible_units.clear();
  case_units.clear();
  unit_group.clear();
  table_cell_count = numcolumn_cell_count = charcolumn_cell_count = 0;
  output_indices.clear();
  output_times.clear();
  num_timesteps = 0;
  // The new items hold no messages yet.
  steady_messages_pending = unsteady_messages_pending = true;
  species_count = 0;
  species_stride = 0;
  indexed_species = 0;
  indexed_species_stride = 0;
}

void tarno_model::open_input_file() {
  held->claim(input_file.get_filename());
  // An upgrade killed part-way left its scratch copy of the case beside it.
  remove_abandoned_upgrades(input_file.get_filename());
  // So did a run or its program killed part-way, beside the output.
  remove_abandoned_run_files(output_file.get_filename());
  input_file.open('u');
}

void tarno_model::ready_input_file() {
  if (!input_file.is_open()) {
    open_input_file();
  }
  if (input_image_lost) {
    input_file.discard_changes();
    input_image_lost = false;
  }
}

void tarno_model::open_output_file() {
  output_error.clear();
  // The input is the user's work, the output is derived from it: a damaged
  // output file, or one that cannot be looked up, must not lock the user out
  // of the case (nor pass for a case without results).
  try {
    if (!vobex_file::file_exists(output_file.get_filename())) {
      return;
    }
    output_file.open('u');
    if (output_file.get_int_attribute("OUTPUT_TIME", "N_timesteps") > 0) {
      reload_component_indices();
      load_run_messages();
    }
  } catch (const std::exception& error) {
    output_error = dynamic_cast<const vobex_exception*>(&error) != nullptr
                       ? error.what()
                       : "Output file " + output_file.get_filename() + ": " + error.what();
    output_indices.clear();
    try {
      if (output_file.is_open()) {
        output_file.close();
      }
    } catch (const vobex_exception&) {
      // Opened read-only in effect: nothing was written through it.
    }
  }
}

void tarno_model::require_output_file() const {
  if (!output_error.empty()) {
    throw vobex_exception(output_error);
  }
}

void tarno_model::read_input_pass() {
  tables_indexed = numcolumns_indexed = charcolumns_indexed = false;
  table_meta.clear();
  load_table();
  read_general_items();
  unit_factors factors(possible_units, case_units);
  read_phys_node_input(factors);
  read_phys_component_input(factors);
  read_ctrl_component_input(factors);
  reset_modified();
}

void tarno_model::close() {
  close_files();
  // Bound properties point into the cache.
  drop_results();
  held->release();
}

void tarno_model::close_files() {
  if (input_file.is_open()) {
    input_file.close();
  }
  // A lost image is released unwritten by the close; the next open reads
  // the file afresh.
  input_image_lost = false;
  if (output_file.is_open()) {
    output_file.close();
  }
  tables_indexed = numcolumns_indexed = charcolumns_indexed = false;
  table_meta.clear();
}

bool tarno_model::is_modified() {
  if (modified) {
    return true;
  }
  // A count recalculated from case-wide values, stored only by the next save,
  // must reach the file before a program or the engine reads it.
  for (auto& [key, component] : phys_comps) {
    if (!component.is_num_elements_stored() || component.is_modified())
      return true;
  }
  for (auto& [key, component] : ctrl_comps) {
    if (component.is_modified())
      return true;
  }
  for (auto& [key, node] : nodes) {
    if (node.is_modified())
      return true;
  }
  for (auto& [key, line] : sig_lines) {
    if (line.is_modified())
      return true;
  }
  // A case-wide variable or mode edited through its property must reach the
  // file before a run computes with the stored settings.
  return settings_modified();
}

std::vector<std::string> tarno_model::get_possible_phys_comp_type() {
  return definitions->get_possible_phys_comp_type();
}

std::vector<std::string> tarno_model::get_possible_ctrl_comp_type() {
  return definitions->get_possible_ctrl_comp_type();
}

std::vector<std::string> tarno_model::get_possible_node_type() {
  return definitions->get_possible_node_type();
}

std::string tarno_model::keywords2_list(std::vector<std::string> keywords) {
  return ::keywords2_list(keywords);
}

std::vector<std::string> tarno_model::split_keyword_list(std::string text) {
  return ::split_keyword_list(text);
}

std::string tarno_model::format_sequence_number(int number) {
  std::string digits(7, '0');
  // Widened first: the magnitude of the smallest int does not fit an int.
  long long rest = std::llabs(static_cast<long long>(number));
  int position = 7;
  while (rest != 0 && position > 0) {
    digits[--position] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  if (number < 0 && position > 0) {
    digits[0] = '-';
  }
  return digits;
}

int tarno_model::get_key_index_array(std::vector<std::string> keys, std::string key) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}
