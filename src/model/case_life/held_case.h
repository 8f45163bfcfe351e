#ifndef TARNO_MODEL_CASE_LIFE_HELD_CASE_H_
#define TARNO_MODEL_CASE_LIFE_HELD_CASE_H_

#include <optional>
#include <string>

#include "model/case_life/case_digest.h"
#include "model/case_life/case_identity.h"

// Which file a model holds: the one door through which its reads, saves,
// runs, the engine's attach, the upgrade and the reloads take their case.
// It keeps the model's claim on the case within the process
// (case_claims.h), the identity of the file the model last read or wrote
// (by content, case_identity.h) and the refusal that stands once the path
// names another file. It fails closed: a file it could not note refuses
// the next reclaim, as another writer's file does, until the case is read
// again (reload_input, initialize).
class held_case {
 public:
  explicit held_case(const void* owner) : owner_(owner) {}
  ~held_case() { release(); }
  held_case(const held_case&) = delete;
  held_case& operator=(const held_case&) = delete;

  // The case path in canonical form (links and dots resolved; the file
  // need not exist): two spellings of one case name one case.
  static std::string location_of(const std::string& path);

  // runtime_error "Case is open in another TarnoModel object: <path>" when
  // another model of the process holds the case; nothing changes then.
  void check_free(const std::string& path) const;
  // check_free, then the case is this model's (a model holds one case).
  void claim(const std::string& path);
  void release() noexcept;

  // The file now at path is the one this model read or wrote. When it
  // cannot be read, the next reclaim is refused.
  void note(const std::string& path) noexcept;
  // The file now at path as note would take it, for a read that keeps it only
  // once the read is whole (keep_note): taken before the read, so that
  // another writer's save in between refuses the next reclaim.
  // vobex_exception naming the path when it cannot be read; nothing changes.
  case_identity take_note(const std::string& path) const;
  void keep_note(const case_identity& taken) noexcept { noted_ = taken; }
  // The claim again, only while path names the file noted (or nothing):
  // else vobex_exception, the refusal stands and nothing is claimed. True
  // when another file with the noted content stands there (a copy renamed
  // over it): an image held open of the old file must be read again.
  bool reclaim(const std::string& path);
  // False when path names another content than the one noted, or when
  // none was noted; vobex_exception when it cannot be looked at.
  bool names_noted(const std::string& path) const;

  // A refusal that a failed save met in the file library ("replaced on
  // disk") stands as if the model had found it.
  void keep_refusal(const std::string& text) noexcept;
  bool refused() const { return !refusal_.empty(); }
  [[noreturn]] void refuse(const std::string& path);
  // The case was read again.
  void forget_refusal() noexcept { refusal_.clear(); }

  // A computation program writes the case while the model has it closed:
  // only its own writes (its status group) are the model's. Taken before
  // the program starts, over the file noted; vobex_exception when the
  // path names another one or it cannot be read.
  struct program_run {
    std::uint64_t digest = 0;
    std::optional<case_digest::group_digests> groups;
  };
  program_run start_run(const std::string& path);
  // After the program: the file it left is noted when only its own groups
  // changed. Another writer's file refuses the run's results and every later
  // reclaim with "replaced on disk"; a file that cannot be read refuses them
  // too (vobex_exception naming it).
  void end_run(const program_run& run, const std::string& path);

 private:
  [[noreturn]] void refuse_untold(const std::string& path, const std::string& why);

  const void* owner_;
  case_identity noted_;
  std::string refusal_;
};

#endif  // TARNO_MODEL_CASE_LIFE_HELD_CASE_H_
