// A new, empty case made from the template case of the bin directory.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "definitions/mode_option_definitions.h"
#include "definitions/tarno_definitions.h"
#include "model/case_file_layout.h"
#include "model/case_life/held_case.h"
#include "model/case_life/template_copy.h"
#include "model/tarno_model.h"

namespace {

// The files of a case family, by the extension that replaces the case path's
// last three characters.
constexpr const char* family_extensions[] = {"tri", "tps", "tro", "trx", "trd",
                                             "wmf", "_um", "_sm", "__I", "__R"};

bool directory_exists(const std::string& case_path) {
  const std::size_t slash = case_path.rfind('/');
  // A path without a directory part counts as not existing.
  return slash != std::string::npos && vobex_file::file_exists(case_path.substr(0, slash + 1));
}

}  // namespace

void tarno_model::remove_case_family(const std::string& case_path, bool with_input) {
  const std::string base = case_path.substr(0, case_path.size() - 3);
  for (const char* extension : family_extensions) {
    if (with_input || std::string_view(extension) != "tri") {
      std::remove((base + extension).c_str());
    }
  }
}

std::string tarno_model::check_new_case(const std::string& case_path) {
  check_case_path(case_path);
  // Another model's case is not deleted under it, nor a case file its user
  // made read-only, which every other write refuses too.
  held->check_free(case_path);
  vobex_file::check_writable(case_path);
  // Checked before anything is deleted: a refused new case keeps the old one.
  const std::string template_path = definitions->get_directory() + "untitled.tri";
  if (!vobex_file::file_exists(template_path)) {
    throw std::invalid_argument("Untitled.tri doesn't exist in Tarno bin directory: " +
                                template_path);
  }
  if (!directory_exists(case_path)) {
    throw std::invalid_argument("Directory of case file doesn't exist: " + case_path);
  }
  return template_path;
}

void tarno_model::new_tarno_case(std::string case_path) {
  const std::string template_path = check_new_case(case_path);
  close();
  remove_case_family(case_path, true);
  if (!template_copy::copy_to_new_file(template_path, case_path)) {
    // An entry the removal could not take away, or one made since.
    throw tarno_text_exception("Cannot copy the template " + template_path + " to " + case_path +
                               ": " + std::strerror(EEXIST));
  }
  finish_new_case(case_path);
}

bool tarno_model::new_case_at_missing_path(const std::string& case_path) {
  const std::string template_path = check_new_case(case_path);
  close();
  // Made only where nothing stands: a case that appeared since the lookup is
  // opened as it is, never replaced.
  if (!template_copy::copy_to_new_file(template_path, case_path)) {
    return false;
  }
  // The path is this model's new case now: whatever companions are left
  // belong to a case that is gone, and its output is no run of this one.
  remove_case_family(case_path, false);
  finish_new_case(case_path);
  return true;
}

void tarno_model::finish_new_case(const std::string& case_path) {
  const tarno_property::unit_selection user_units = definitions->get_unit_group("UNIT_GROUP_USER");
  // initialize starts from a clean model: items, indexes and settings go.
  initialize(case_path);

  write_user_units(user_units);
  // The modes read from the template give way to the defaults of a new case.
  retire_properties(mode_options);
  mode_options = mode_option_definitions().get_default_properties();
  get_globvar_data();
  next_seq_nr = 0;
  new_case = true;
}
