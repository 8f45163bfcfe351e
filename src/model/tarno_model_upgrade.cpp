// Upgrade of old cases: items of obsolete classes are replaced by their
// successors, and a case of an older layout is rebuilt on the current
// template. The rebuild happens beside the case and is renamed into place
// only once it is saved, so an upgrade completes or leaves the case files as
// they were, with the model open on them. Once the rebuilt case is in place
// the upgrade is done; a failure to reopen it leaves the model closed, and
// only a failed sync of the case's directory after the rename makes it
// report that the case may not survive a power loss.

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "definitions/tarno_definitions.h"
#include "file_access/vobex_exception.h"
#include "model/case_file_io.h"
#include "model/case_life/upgrade_scratch.h"
#include "model/tarno_model.h"

namespace {

constexpr std::array<const char*, 12> month_names = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* backed_up_extensions[] = {"tri", "tro", "trx"};

// The field at position from, as far as the stamp holds it. The texts are
// the ones callers of this member have always seen.
std::string field(const std::string& text, std::size_t from, std::size_t count) {
  if (from > text.size()) {
    throw std::out_of_range("invalid string position");
  }
  return text.substr(from, count);
}

int number(const std::string& text, std::size_t from) {
  try {
    return std::stoi(field(text, from, from == 0 ? 4 : 2));
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("invalid stoi argument");
  } catch (const std::out_of_range& error) {
    if (std::string(error.what()) == "invalid string position") {
      throw;
    }
    throw std::out_of_range("stoi argument out of range");
  }
}

bool is_obsolete(const tarno_item& item) {
  const std::string mask = item.get_default_mask();
  return !mask.empty() && mask.front() == 'X';
}

std::string backup_path(const std::string& case_path, const std::string& extension) {
  return case_path.substr(0, case_path.size() - 4) + "_old_version." + extension;
}

std::string stamp_of(vobex_file& file) {
  return case_io::read_cell_texts(file, "TARNO", "Date_time_trf", 1).front();
}

}  // namespace

std::vector<int> tarno_model::pars_date_time(std::string text) {
  const int year = number(text, 0);
  const std::string month_text = field(text, 5, 3);
  const auto month = std::find(month_names.begin(), month_names.end(), month_text);
  const int month_number = static_cast<int>(month - month_names.begin()) + 1;
  const int day = number(text, 9);
  const int hour = number(text, 12);
  const int minute = number(text, 15);
  return {year, month_number, day, hour, minute};
}

bool tarno_model::layout_is_older() {
  // Reading is enough: the template is never changed.
  vobex_file template_file(definitions->get_directory() + "untitled.tri");
  template_file.open('r');
  std::string template_stamp;
  try {
    template_stamp = stamp_of(template_file);
  } catch (...) {
    template_file.close();
    throw;
  }
  template_file.close();
  reclaim_input_file();
  const std::vector<int> case_date = pars_date_time(stamp_of(input_file));
  const std::vector<int> template_date = pars_date_time(template_stamp);
  // As dates, year first: a later year is newer whatever its month.
  return std::lexicographical_compare(case_date.begin(), case_date.end(), template_date.begin(),
                                      template_date.end());
}

void tarno_model::upgrade_model() {
  if (!initialised) {
    throw std::runtime_error("No case is open to upgrade");
  }
  // The rebuilt case is renamed over the case: refused for a case file its
  // user may not write, before any backup is made.
  vobex_file::check_writable(input_file.get_filename());
  // The stamps are read and parsed before anything changes.
  if (layout_is_older()) {
    upgrade_tri();
  } else {
    upgrade_components();
  }
}

void tarno_model::upgrade_components() {
  replace_obsolete();
  save_model_input();
}

void tarno_model::replace_obsolete() {
  struct job {
    std::string key;
    std::string type_name;
  };
  std::vector<job> jobs;
  // By key: complete names may repeat. Items added here are not visited.
  auto collect = [&](auto& items, auto type_name_of) {
    std::vector<std::string> keys;
    for (auto& [key, item] : items) {
      if (is_obsolete(item)) {
        keys.push_back(key);
      }
    }
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      tarno_item& item = items.at(key);
      const std::string successor = item.get_convert2component();
      const std::string type_name = successor.empty() ? "" : type_name_of(successor);
      if (type_name.empty()) {
        throw std::invalid_argument(item.get_complete_name_spec() +
                                    " is obsolete and its class names no successor");
      }
      jobs.push_back({key, type_name});
    }
  };
  collect(phys_comps, [&](const std::string& key) {
    return definitions->is_phys_comp(key) ? definitions->get_phys_type_name(key) : "";
  });
  collect(ctrl_comps, [&](const std::string& key) {
    return definitions->is_ctrl_comp(key) ? definitions->get_ctrl_type_name(key) : "";
  });
  collect(nodes, [&](const std::string& key) {
    return definitions->is_node(key) ? definitions->get_node_type_name(key) : "";
  });
  // Every replacement is tried first; the first refusal stops the upgrade
  // before any item changed.
  for (bool apply : {false, true}) {
    for (const job& item : jobs) {
      if (nodes.contains(item.key)) {
        replace_node(nodes.at(item.key), item.type_name, replace_rule::upgrade, apply);
      } else {
        replace_component(*find_any_component(item.key), item.type_name, replace_rule::upgrade,
                          apply);
      }
    }
  }
}

void tarno_model::back_up_case_files(const upgrade_scratch& scratch) {
  const std::string case_path = case_location;
  for (const char* extension : backed_up_extensions) {
    const std::string source = case_path.substr(0, case_path.size() - 3) + extension;
    try {
      if (std::filesystem::exists(source)) {
        scratch.place_copy(source, backup_path(case_path, extension));
      }
    } catch (const std::exception& error) {
      throw tarno_text_exception(error.what());
    }
  }
}

void tarno_model::upgrade_tri() {
  // The file opened, not what the path names now: the rename replaces the
  // target of a link, and a relative path may lead elsewhere by now.
  const std::string case_path = case_location;
  try {
    // Removed with whatever it holds when the rebuilt case is in place or
    // the upgrade failed.
    const upgrade_scratch scratch(case_path);
    // Before any save of the upgrade: the backups keep the output and .trx
    // files that a save deletes.
    back_up_case_files(scratch);
    rebuild_in_place(case_path, scratch);
  } catch (...) {
    reopen_after_failed_upgrade();
    throw;
  }
  // The companions belong to the case that was replaced.
  remove_case_family(case_path, false);
  // The rebuilt case is the case now; what it lacks is only its entry's
  // durability, reported once the model holds the case again.
  const std::string not_durable = sync_directory_of(case_path);
  reopen_upgraded_case(case_path);
  if (!not_durable.empty()) {
    throw vobex_durability_exception("The upgrade of " + case_path + " is complete: file '" +
                                     case_path + "' is written, but " + not_durable +
                                     ": the new file may not survive a power loss");
  }
}

void tarno_model::rebuild_in_place(const std::string& case_path, const upgrade_scratch& scratch) {
  {
    tarno_model rebuilt(scratch.case_path(), bin_dir);
    rebuilt.carry_case_from(*this);
    rebuilt.replace_obsolete();
    try {
      rebuilt.save_model_input();
    } catch (const vobex_durability_exception&) {
      // The rebuilt file is complete and synced; only its entry in the
      // scratch directory may not survive, and the rename below takes it
      // out of there. The case's directory is synced after the rename.
    }
    rebuilt.close();
  }
  scratch.take_mode_of(case_path);
  // No descriptor of the replaced file may outlive the rename.
  close();
  std::filesystem::rename(scratch.case_path(), case_path);
}

void tarno_model::reopen_after_failed_upgrade() noexcept {
  // close() may have stopped at either file. The failure of the upgrade is
  // what the caller learns; a file that cannot be opened again now is opened
  // by the next use of the case.
  try {
    if (!input_file.is_open()) {
      open_input_file();
    }
    if (!output_file.is_open()) {
      open_output_file();
    }
  } catch (...) {
  }
}

void tarno_model::reopen_upgraded_case(const std::string& case_path) {
  // The upgrade is done: what fails now is the open of a complete case, and
  // the model must not hold a half-read case or a claim on it.
  // Reopened where it is; the case keeps reporting the path it was given.
  const std::string given = given_case_path;
  try {
    initialize(case_path);
    given_case_path = given;
  } catch (const std::exception& error) {
    given_case_path = given;
    abandon_case();
    const std::string text = "The upgrade of " + case_path +
                             " is complete, but reopening the upgraded case failed and the "
                             "model is closed: " +
                             error.what();
    if (dynamic_cast<const vobex_exception*>(&error) != nullptr) {
      throw vobex_exception(text);
    }
    throw std::runtime_error(text);
  } catch (...) {
    given_case_path = given;
    abandon_case();
    throw;
  }
}
