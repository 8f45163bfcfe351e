// The file a model holds, and the refusals that protect another writer's.
#include "model/case_life/held_case.h"

#include <cerrno>
#include <cstring>

#include "file_access/vobex_exception.h"
#include "model/case_life/case_claims.h"

namespace {

// The text of the file library's own refusal, so that both read alike.
constexpr const char* replaced_text = "' was replaced on disk since it was read";

// The canonical path fills the slot where the library's text names the file, so both refusals read
// alike.
std::string replaced_message(const std::string& path) {
  return "Vobex exception on file: " + path + ", Error:file '" + case_claims::canonical_case(path) +
         replaced_text + ": the changes are kept in memory and the new file is left as it is";
}

// The groups a computation program writes into the case (docs/programs.md).
bool program_group(const std::string& group) {
  return group == "STATUS";
}

// A std::map iterates in key order, so walking both maps side by side pairs equal names. For
// example, {A:1, STATUS:5} against {A:1, STATUS:9} gives true; {A:2, STATUS:5} gives false; an
// added or dropped group changes the size, which gives false.
bool only_program_groups_differ(const case_digest::group_digests& before,
                                const case_digest::group_digests& after) {
  if (before.size() != after.size()) {
    return false;
  }
  for (auto old = before.begin(), now = after.begin(); old != before.end(); ++old, ++now) {
    if (old->first != now->first || (old->second != now->second && !program_group(old->first))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string held_case::location_of(const std::string& path) {
  return case_claims::canonical_case(path);
}

void held_case::check_free(const std::string& path) const {
  case_claims::check_free(path, owner_);
}

void held_case::claim(const std::string& path) {
  case_claims::claim(path, owner_);
}

void held_case::release() noexcept {
  case_claims::release(owner_);
}

void held_case::note(const std::string& path) noexcept {
  noted_.take(path);
}

case_identity held_case::take_note(const std::string& path) const {
  case_identity taken;
  if (!taken.take(path)) {
    throw vobex_exception("Error: cannot tell which file " + path + " is: " + taken.failure());
  }
  return taken;
}

bool held_case::reclaim(const std::string& path) {
  // Refused before the claim is taken: a refused model holds nothing.
  check_free(path);
  // A standing refusal is thrown again even if the file now matches; only forget_refusal lifts it.
  if (refused()) {
    refuse(path);
  }
  if (!noted_.taken()) {
    refuse_untold(path, noted_.failure());
  }
  // Both absent and moved pass and get claimed. Only moved returns true, so the caller reads
  // again.
  const case_identity::match match = noted_.look(path);
  if (match == case_identity::match::other) {
    refuse(path);
  }
  claim(path);
  return match == case_identity::match::moved;
}

bool held_case::names_noted(const std::string& path) const {
  return noted_.taken() && noted_.look(path) != case_identity::match::other;
}

void held_case::keep_refusal(const std::string& text) noexcept {
  // Only failures carrying the library's replaced text become a refusal; other save errors leave
  // the model unrefused.
  if (std::string(text).find(replaced_text) != std::string::npos) {
    refusal_ = text;
  }
}

void held_case::refuse(const std::string& path) {
  // The first refusal's text is kept, so every later refusal repeats it, even for another path.
  if (refusal_.empty()) {
    refusal_ = replaced_message(path);
  }
  throw vobex_exception(refusal_);
}

void held_case::refuse_untold(const std::string& path, const std::string& why) {
  throw vobex_exception("Error: which file " + path +
                        " holds could not be told when this model last read or wrote it (" + why +
                        "): another writer's save would pass unseen, so the changes are kept in "
                        "memory and the file is left as it is; reload_input or initialize reads "
                        "the case again");
}

held_case::program_run held_case::start_run(const std::string& path) {
  // The groups are read now so that end_run can tell the program's own changes from another
  // writer's.
  const std::optional<case_look> look = look_at_case(path, true);
  if (!look) {
    throw vobex_exception("Error: cannot read " + path +
                          " before the run: " + std::strerror(errno));
  }
  if (!noted_.taken()) {
    refuse_untold(path, noted_.failure());
  }
  // Only the digest counts here: another inode with the noted content, such as a copy renamed in,
  // starts the run.
  if (look->digest != noted_.digest()) {
    refuse(path);
  }
  return {look->digest, look->groups};
}

void held_case::end_run(const program_run& run, const std::string& path) {
  const std::optional<case_look> look = look_at_case(path, true);
  if (!look) {
    const std::string why = std::strerror(errno);
    // errno is still the one from look_at_case, because strerror does not change it.
    if (errno == ENOENT || errno == ENOTDIR) {
      // Its reopen reports that; nothing another wrote is there.
      return;
    }
    // The note is lost before throwing, so every later reclaim is refused until the case is read
    // again.
    noted_.lose("it could not be read after a run: " + why);
    refuse_untold(path, noted_.failure());
  }
  // When either side has no groups (the file is not of the library's layout), only an unchanged
  // digest counts as the program's own.
  const bool own =
      look->digest == run.digest ||
      (run.groups && look->groups && only_program_groups_differ(*run.groups, *look->groups));
  if (!own) {
    refuse(path);
  }
  note(path);
}
